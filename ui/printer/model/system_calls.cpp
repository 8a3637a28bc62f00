#include "model/system_calls.h"

#include <atomic>
#include <mutex>

#include "platform/processes.h"
#include "platform/resources.h"
#include "platform/spooler.h"

namespace {

std::mutex gLock;
ModelSystemCalls gCalls = DefaultSystemCalls();
std::atomic<HMODULE> gPluginModule{nullptr};

} // namespace

ModelSystemCalls DefaultSystemCalls() {
    return ModelSystemCalls{GetPrinterDataW,    SetPrinterDataW, GetPrinterW, GetUserNameW,
                            GetModuleFileNameW, LoadLibraryExW,  FreeLibrary, LoadStringW};
}

ModelSystemCalls SystemCalls() {
    std::lock_guard<std::mutex> hold(gLock);
    return gCalls;
}

void SetSystemCalls(const ModelSystemCalls& calls) {
    std::lock_guard<std::mutex> hold(gLock);
    gCalls = calls;
}

void ResetSystemCalls() { SetSystemCalls(DefaultSystemCalls()); }

void SetPluginModule(HMODULE module) { gPluginModule = module; }
HMODULE PluginModule() { return gPluginModule; }
