#include "setup_wizard/control_texts.h"

#include "platform/resources.h"
#include "platform/window.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/setup_config.h"

void SetControlTexts(const ControlText* table, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const WCHAR* stored = nullptr;
        if (LoadStringW(LangResourceModule(), table[i].stringId, reinterpret_cast<LPWSTR>(&stored), 0) <= 0) {
            SetWindowTextW(table[i].control, u"Load String Error!");
            continue;
        }
        WCHAR text[kConfigTextChars] = {};
        LoadLangString(table[i].stringId, text);
        SetWindowTextW(table[i].control, text);
    }
}
