// The guide's process-wide values: the language library it took its texts
// from, the animation counter, its command line (the printer driver's name)
// and the folder of its own program file. Tests reset them.
#pragma once

#include <string>

#include "platform/win_types.h"

struct FlipsheetState {
    HMODULE g_hLangLib = nullptr;
    UINT g_nFrame = 1;
    std::u16string commandLine;
    std::u16string programFolder; // ends in a backslash
};

FlipsheetState& Flipsheet();
// Frees the language library and starts the values afresh; an empty
// `programFolder` is taken from the program's own file.
void ResetFlipsheetState(std::u16string commandLine, std::u16string programFolder = {});
