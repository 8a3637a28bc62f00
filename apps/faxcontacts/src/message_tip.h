// The modal message window of FaxContacts: a text and a caption from the
// string table, with OK alone or OK and Cancel.
#pragma once

#include "platform/win_types.h"

inline constexpr int kTipNone = 0;   // closed with Esc
inline constexpr int kTipOk = 1;
inline constexpr int kTipCancel = 2;

int ShowMessageTip(UINT textId, UINT captionId, BOOL withCancel);
