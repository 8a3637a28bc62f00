// The guide window: background, title, steps, the three-frame animation
// and the close button. Two templates share one procedure: dialog 102 reads
// from left to right, dialog 142 from right to left.
#pragma once

#include "platform/dialogs.h"

// Posted to the guide's thread, it closes the guide.
inline constexpr UINT kCloseGuideMessage = WM_USER + 120;
// The window property that marks an open guide, and its value.
inline constexpr char16_t kGuideProperty[] = u"Duplex";
inline constexpr ULONG_PTR kGuidePropertyValue = 100;
inline constexpr UINT_PTR kAnimationTimer = 1;
inline constexpr UINT kAnimationPeriodMs = 1000;

struct GuideDialog {
    bool rightToLeft = false;
    HICON m_hIcon = nullptr;
    HBRUSH m_brTitle = nullptr;
    HBRUSH m_brStep = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

// The guide, modeless; null when its template cannot be built.
HWND CreateGuideDialog(HINSTANCE instance, GuideDialog& guide);
// What the guide's message loop does before dispatching: the close message
// ends the guide. True when the message was taken.
bool PreTranslateGuideMessage(GuideDialog& guide, HWND dialog, const MSG& msg);
// Shows the guide and runs its loop until it ends; its end result, or -1
// when it could not be made.
INT_PTR RunGuideModal(HINSTANCE instance, bool rightToLeft);
// Releases what the guide made (its brushes).
void ReleaseGuide(GuideDialog& guide);
