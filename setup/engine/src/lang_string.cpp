#include "setup_engine/lang_string.h"

#include <string>

#include "engine_state.h"
#include "platform/format.h"
#include "platform/resources.h"
#include "text_replace.h"

void SetLangResourceModule(HMODULE module) { EngineState().langModule = module; }

HMODULE LangResourceModule() { return EngineState().langModule; }

void LoadLangString(UINT id, WCHAR* buffer, std::size_t chars) {
    // Length 0 asks for the library's own copy, so no text is cut before
    // the heading goes in.
    const WCHAR* stored = nullptr;
    int length = LoadStringW(LangResourceModule(), id, reinterpret_cast<LPWSTR>(&stored), 0);
    if (length <= 0 || stored == nullptr)
        return;
    std::u16string text(stored, static_cast<std::size_t>(length));
    ReplaceAll(text, u"%Text%", HeadingText());
    platform::CopyTruncated(text, buffer, chars);
}
