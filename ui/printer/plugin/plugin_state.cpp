#include "plugin/plugin_state.h"

#include <mutex>

#include "cfgfile/settings_store.h"
#include "model/language.h"
#include "model/system_calls.h"

namespace {

std::mutex gLibraryLock;
HMODULE gLanguageLibrary = nullptr;

} // namespace

HMODULE GlobalLanguageLibrary() {
    std::lock_guard<std::mutex> hold(gLibraryLock);
    if (gLanguageLibrary == nullptr) {
        HMODULE library = nullptr;
        if (LoadLanguageLibrary(library) == 0) {
            gLanguageLibrary = library;
        }
    }
    return gLanguageLibrary;
}

void FreeGlobalLanguageLibrary() {
    std::lock_guard<std::mutex> hold(gLibraryLock);
    if (gLanguageLibrary != nullptr) {
        SystemCalls().freeLibrary(gLanguageLibrary);
        gLanguageLibrary = nullptr;
    }
}

void InstallPluginSeams() { printprops::InstallCustomPaperLookup(); }
