// The installer's message boxes. The engine hands each box to a presenter:
// the installer program sets one that shows it over its windows; until one
// is set, and in tests that set none, the box goes to the debugger output
// and is answered IDOK.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dialogs.h"
#include "platform/win_types.h"

using MessagePresenter = std::function<int(std::u16string_view text, std::u16string_view caption, UINT style)>;

// Null puts the default back.
void SetMessagePresenter(MessagePresenter presenter);
int SetupMessageBox(std::u16string_view text, std::u16string_view caption, UINT style);
// MB_RTLREADING | MB_RIGHT for exactly "Arabic" and "Hebrew" (a longer name
// that merely begins with one of them does not count), else 0.
UINT RightToLeftStyle(std::u16string_view languageName);
// The application's caption: the installer's heading text.
std::u16string_view ApplicationCaption();
