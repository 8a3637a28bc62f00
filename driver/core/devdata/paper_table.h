// The rendering drivers' paper table: 26 papers and an end row with id -1,
// the same in both builds.
#pragma once

#include "platform/win_types.h"

struct PAPERINFO {
    SHORT id;          // DMPAPER value
    LONG width;        // tenths of a millimetre
    LONG height;       // tenths of a millimetre
    SHORT margin;      // millimetres lost on each side of the printable area
    SHORT deviceCode;  // the device's paper code
    DWORD extra[2];    // reserved, copied into the device record
    DWORD manualFeed;  // 1: must be fed by hand
    DWORD unused;
};

inline constexpr int kPaperTableRows = 26;
// kPaperTableRows rows followed by the end row.
extern const PAPERINFO PaperTable[kPaperTableRows + 1];

// Index of the first row whose id equals paperId (as 16-bit values), or -1.
int GetPaperArrayIndex(SHORT paperId, const PAPERINFO* table);
