// Operations on 8-bit gray images (0 black, 255 white, one byte per pixel,
// lines top to bottom with nothing between them). None keeps a reference to
// the buffers it is given.
#pragma once

#include <platform/win_types.h>

BOOL ReverseImage(BYTE* image, LONG w, LONG h);
BOOL MirrorImage(BYTE* image, LONG w, LONG h);
BOOL InvertImage(BYTE* image, DWORD n);
BOOL CenterLines(const BYTE* source, LONG w, LONG h, BYTE* target, LONG th);
BOOL CenterColumns(const BYTE* source, LONG w, LONG h, BYTE* target, LONG tw);

// The one frame style the driver draws.
constexpr LONG kFrameSolid = 1;
BOOL DrawPageFrame(BYTE* image, LONG w, LONG h, LONG inset, LONG thickness, LONG style, BYTE value);
