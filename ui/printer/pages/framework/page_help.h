// Help of the pages and dialogs: context topics of the language's help file
// in the printer driver directory.
#pragma once

#include <span>

#include "platform/win_types.h"

// Opens `topic` of the help file; returns 1.
int ShowHelp(HWND window, DWORD topic);

struct HelpTopic {
    int controlId;
    DWORD topic;
};
// The topic of a control in a page's table; 0 when it has none.
DWORD HelpTopicOf(std::span<const HelpTopic> table, int controlId);
// WM_HELP: opens the topic of the control the help was asked for; a control
// without an entry gives no help. Returns TRUE when help was shown.
BOOL ShowControlHelp(HWND window, LPARAM helpInfo, std::span<const HelpTopic> table);
