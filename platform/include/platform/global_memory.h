// Global memory blocks, as the clipboard hands them over: a moveable block
// is a handle that GlobalLock turns into its bytes; a fixed block's handle
// is its bytes. Blocks are always zeroed.
#pragma once

#include "platform/win_types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Null with ERROR_NOT_ENOUGH_MEMORY when no block can be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's bytes; null with ERROR_INVALID_HANDLE for an unknown handle.
LPVOID GlobalLock(HGLOBAL memory);
// FALSE once the lock count reaches 0 (last error NO_ERROR), or for an unknown handle.
BOOL GlobalUnlock(HGLOBAL memory);
// 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL memory);
// Null when freed; the handle itself, with ERROR_INVALID_HANDLE, when unknown.
HGLOBAL GlobalFree(HGLOBAL memory);
