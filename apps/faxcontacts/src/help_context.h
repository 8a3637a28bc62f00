// Help pages by control: the context id HTML Help opens for the control that
// asked for help, and the fallback of each window.
#pragma once

#include <string>

inline constexpr int kHelpMainWindow = 400;
inline constexpr int kHelpCoverSettings = 500;
inline constexpr int kHelpEntryDialog = 6005;
inline constexpr int kHelpGroupDialogs = 6012;
inline constexpr int kHelpTransferWindow = 400;

// The first table pair of `controlId`, else `fallback`.
int HelpContextForControl(int controlId, int fallback);

// Answers a help request: opens `g_strHelpFile` at `context` for `owner`.
// Always TRUE: a missing file is HTML Help's to show.
int ShowHelpContext(void* owner, int context);
