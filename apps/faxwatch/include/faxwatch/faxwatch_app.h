// The fax monitor: one window, always on top, whose caption is the fax
// printer's name and whose text is a string of the printer's fax language
// library chosen by id on the command line. A newer monitor of the same
// printer closes the older one.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

inline constexpr char16_t kMonitorMutex[] = u"QV_ZERUV_MON_MUTEXT";
// Marks monitor windows, so that a new monitor closes only those.
inline constexpr char16_t kMonitorWindowMark[] = u"FaxWatchMonitor";
inline constexpr char16_t kMonitorLogTag[] = u"FaxWatch";
inline constexpr char16_t kMissingMessage[] = u"Err String!";
inline constexpr int kMessageChars = 260;

struct FaxWatchDialog {
    std::u16string m_strMessage;
    std::u16string m_strTitle;
    HICON m_hIcon = nullptr;
};

// Splits the command line as the system does; false when it cannot.
bool ParseFaxWatchCommandLine(LPCWSTR commandLine, std::vector<std::u16string>& arguments);
// An argument without the hyphen before it: its first character dropped
// (an empty argument stays empty).
std::u16string ArgumentValue(const std::u16string& argument);
// The message id of an argument's value: its leading decimal number, 0 when
// there is none.
int MessageIdOf(const std::u16string& value);

// The open monitor window of a printer in any process of the machine, or null.
HWND FindMonitorWindow(const std::u16string& printerName);
// Runs the program on its command line; FALSE always, as the program ends
// when it returns.
BOOL RunFaxWatch(HINSTANCE instance, LPCWSTR commandLine);
// The monitor's dialog, modal; its end result.
INT_PTR RunFaxWatchDialog(HINSTANCE instance, FaxWatchDialog& dialog);
// Ends what a run left for the process's lifetime (the single-instance mutex).
void ResetFaxWatchState();
