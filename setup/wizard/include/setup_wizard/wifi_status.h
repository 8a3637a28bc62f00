// What the install pages ask about the computer's own wireless side before
// they offer a wireless installation.
#pragma once

#include <string>

// The profile name of the first wireless interface that is connected; empty
// when none is, or when the wireless client library or one of its calls is
// missing.
std::u16string GetConnectedWlanProfile();

// 1 when the computer has a network adapter of type 71 (IEEE 802.11), else 0.
int HasWirelessAdapter();
