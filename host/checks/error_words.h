// The Windows error codes the host programs meet, in words, so a message
// says what went wrong and not only a number.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace zeruv_host {

// "the disk is full (error 112)"; "error N" for a code without words (a
// setup error in hexadecimal, "error 0xE0000100").
std::string ErrorWords(DWORD code);

} // namespace zeruv_host
