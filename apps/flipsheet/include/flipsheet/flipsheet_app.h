// The guide program's start: an open guide is raised instead of a second
// one; else the guide of the driver's language runs until it is closed.
#pragma once

#include <string>

#include "platform/win_types.h"

inline constexpr char16_t kGuideWindowClass[] = u"Flipsheet";
inline constexpr std::size_t kKeyPathChars = 128;

// The argument text of a command line: what follows the program's name
// (quoted or not) and the blanks behind it.
std::u16string ArgumentText(std::u16string_view commandLine);
// "Flipsheet": the dialog class under the name both guide templates give.
void RegisterGuideClass(HINSTANCE instance);
// The open guide of any process of the machine, or null.
HWND FindOpenGuide();
// Runs the program with its argument text, the printer driver's name; FALSE
// always, as the program ends when it returns.
BOOL RunFlipsheet(HINSTANCE instance, const std::u16string& driverName);
