/*
 * Shows setup messages through a presenter that can be replaced. Without one, the message goes to
 * the debug output as "caption: text" and IDOK is returned as though the user had confirmed it.
 */
#include "setup_engine/message_box.h"

#include <string>

#include "platform/debug_log.h"
#include "setup_engine/setup_config.h"

namespace {
// The function-local static exists from the first call, so a presenter can be set or read at any
// point, even during start-up.
MessagePresenter& Presenter() {
    static MessagePresenter presenter;
    return presenter;
}
} // namespace

void SetMessagePresenter(MessagePresenter presenter) { Presenter() = std::move(presenter); }

int SetupMessageBox(std::u16string_view text, std::u16string_view caption, UINT style) {
    if (Presenter())
        return Presenter()(text, caption, style);
    std::u16string line = std::u16string(caption) + u": " + std::u16string(text) + u"\n";
    OutputDebugStringW(line.c_str());
    return IDOK;
}

std::u16string_view ApplicationCaption() { return HeadingText(); }

// Only Arabic and Hebrew get right-to-left reading and right alignment. The name must match
// exactly, as LanguageNameOf spells it.
UINT RightToLeftStyle(std::u16string_view languageName) {
    return languageName == u"Arabic" || languageName == u"Hebrew" ? MB_RTLREADING | MB_RIGHT : 0u;
}
