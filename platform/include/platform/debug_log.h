// Debugger output: every OutputDebugString line of every process of the
// machine lands in <machine root>/debug.log (UTF-8), where tests read it.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace platform {

// The whole debug log of the current machine; empty when nothing was written.
std::string ReadDebugLog();

} // namespace platform

void OutputDebugStringA(LPCSTR text); // text in the ANSI code page
void OutputDebugStringW(LPCWSTR text);
