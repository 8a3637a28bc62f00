// The clipboard: one per process, open to one thread at a time. It owns
// the global memory blocks handed to SetClipboardData (freed when emptied
// or replaced): what a program copies, it (or its test user) pastes.
#pragma once

#include <string>

#include "platform/global_memory.h"
#include "platform/window.h"

#define CF_TEXT 1
#define CF_UNICODETEXT 13

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

// FALSE with ERROR_ACCESS_DENIED while another thread has it open.
BOOL OpenClipboard(HWND owner);
// The calls below fail with ERROR_CLIPBOARD_NOT_OPEN unless this thread opened it.
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard owns `data` from then on.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's own block: lock it to read, never free it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace platform {

// The clipboard's Unicode text up to its terminator, read as a paste does
// (open, read, close); false when there is none or the clipboard is busy.
bool ClipboardUnicodeText(HWND owner, std::u16string& text);

} // namespace platform
