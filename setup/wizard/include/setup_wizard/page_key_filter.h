// The key filter every installer page and frame shares: a key-down of Enter,
// Escape or Space, any message whose lParam is exactly 0x2000, and key-down
// and key-up messages of the virtual keys in the page's set are discarded.
// Only key messages are matched against the set: typed characters, timers
// and notifications that happen to carry the same number pass.
#pragma once

#include <span>

#include "platform/window.h"

// Licence dialog, finish page, search page, refresh box, install and
// uninstall pages, ask-Wi-Fi page, the uninstall frame and the install frame.
inline constexpr WPARAM kCommonKeySet[] = {3, 32, 45, 109, 115};
inline constexpr WPARAM kMainPageKeySet[] = {3, 32, 37, 38, 39, 40, 45, 80, 109, 115};
inline constexpr WPARAM kUsbOnlyKeySet[] = {3, 32, 37, 38, 39, 40, 45, 109, 115};
inline constexpr WPARAM kNetListKeySet[] = {3, 32, 37, 38, 39, 40};
inline constexpr WPARAM kUninstallListKeySet[] = {3, 32, 38, 40, 45, 109, 115};

// TRUE when the filter discards the message.
BOOL IsFilteredPageMessage(const MSG& msg, std::span<const WPARAM> keySet);
