#include "app_resources.h"

#include "platform/libraries.h"
#include "platform/resources.h"

namespace {

HMODULE g_resourceModule = nullptr;

} // namespace

HMODULE GetFaxResourceModule() { return g_resourceModule ? g_resourceModule : GetModuleHandleW(nullptr); }

void SetFaxResourceModule(HMODULE module) { g_resourceModule = module; }

std::u16string LoadFaxString(UINT id) {
    WCHAR text[1024] = {};
    int n = LoadStringW(GetFaxResourceModule(), id, text, 1024);
    return n > 0 ? std::u16string(text, static_cast<std::size_t>(n)) : std::u16string();
}
