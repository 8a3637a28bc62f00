/*
 * Holds the plug-in's module handle in an atomic; the fallback text lookups read whichever module
 * was last stored.
 */
#include "plugin_instance.h"

#include <atomic>

#include "platform/libraries.h"

namespace {

std::atomic<HINSTANCE> g_instance{nullptr};

} // namespace

HINSTANCE FaxPropsInstance() {
    HINSTANCE instance = g_instance.load();
    return instance != nullptr ? instance : GetModuleHandleW(nullptr);
}

void SetFaxPropsInstance(HINSTANCE instance) { g_instance.store(instance); }
