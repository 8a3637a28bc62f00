#include "app_resources.h"

#include <map>

#include "platform/libraries.h"
#include "platform/resources.h"

namespace {

HMODULE g_resourceModule = nullptr;
// Strings already read from the current module: the model asks for the
// ungrouped name on every membership change.
std::map<UINT, std::u16string> g_strings;

} // namespace

HMODULE GetFaxResourceModule() { return g_resourceModule ? g_resourceModule : GetModuleHandleW(nullptr); }

void SetFaxResourceModule(HMODULE module) {
    g_resourceModule = module;
    g_strings.clear();
}

std::u16string LoadFaxString(UINT id) {
    if (auto it = g_strings.find(id); it != g_strings.end())
        return it->second;
    WCHAR text[1024] = {};
    int n = LoadStringW(GetFaxResourceModule(), id, text, 1024);
    return g_strings[id] = n > 0 ? std::u16string(text, static_cast<std::size_t>(n)) : std::u16string();
}
