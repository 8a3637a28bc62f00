// Process-wide state of the plug-in (one set per process that loaded it):
// the driver name of the last UI context created and the two flags the chosen
// language sets. Several property sheets of one process may run at once, so
// every access takes the lock.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::size_t kMaxDriverNameChars = 255;

// Cut to 255 characters.
void SetDriverName(std::u16string_view name);
std::u16string DriverName();

// Set by the language choice and never cleared (except by tests).
void SetRightToLeft();
bool IsRightToLeft();
void SetDecimalComma();
bool IsDecimalComma();

// Back to a freshly loaded plug-in: no driver name, no flags, the built-in
// watermark rows unlocalised.
void ResetProcessStateForTests();
