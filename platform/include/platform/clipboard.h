// The clipboard and the movable memory blocks it hands over. One clipboard
// per process: what a program copies, it (or its test user) pastes.
#pragma once

#include <string>

#include "platform/window.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalFree(HGLOBAL memory); // null on success
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);

#define CF_TEXT 1
#define CF_UNICODETEXT 13

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

// Opening fails while another window holds it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard owns `data` from then on.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace platform {

// The clipboard's Unicode text up to its terminator, read as a paste does
// (open, read, close); false when there is none or the clipboard is busy.
bool ClipboardUnicodeText(HWND owner, std::u16string& text);

} // namespace platform
