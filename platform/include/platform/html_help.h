// Help files: nothing is shown; each call is recorded among the shell's
// requests (ShellRequests) with the verb "HtmlHelp", the help file, and as
// parameters the command and its data ("15 1234", "0 topic.htm").
#pragma once

#include "platform/win_types.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003
#define HH_HELP_CONTEXT 0x000F
#define HH_CLOSE_ALL 0x0012

// A window handle standing for the help viewer, null for HH_CLOSE_ALL and
// for a call without a file.
HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
