// The clipboard: blocks by format, open to one thread at a time.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/clipboard.h"
#include "platform/sync.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

// A single process-wide board: openBy is the owning thread, and blocks maps each format to one
// memory handle, which the board frees when it is replaced or emptied.
struct Clipboard {
    std::mutex lock;
    DWORD openBy = 0; // thread id; 0 while closed
    std::map<UINT, HANDLE> blocks;
};

Clipboard& Board() {
    // Allocated and never deleted, so the board stays usable during static destruction.
    static Clipboard* c = new Clipboard;
    return *c;
}

// Called with the lock held.
bool OpenHere(Clipboard& c) {
    // Both a closed clipboard and one opened by another thread fail here with
    // ERROR_CLIPBOARD_NOT_OPEN.
    if (c.openBy == GetCurrentThreadId())
        return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

void FreeAll(Clipboard& c) {
    for (auto& [format, block] : c.blocks)
        GlobalFree(block);
    c.blocks.clear();
}

} // namespace

bool PutClipboardText(HWND owner, std::u16string_view text) {
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    bool ok = false;
    if (auto* bytes = static_cast<WCHAR*>(GlobalLock(block))) {
        std::copy(text.begin(), text.end(), bytes); // the block came zeroed: terminated
        GlobalUnlock(block);
        // Once stored, the block belongs to the board; it is freed here only if storing failed.
        ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (!ok && block)
        GlobalFree(block);
    // Reached on every path after a successful open, so the thread never keeps the board.
    CloseClipboard();
    return ok;
}

std::optional<std::u16string> ClipboardText(HWND owner) {
    if (!OpenClipboard(owner))
        return std::nullopt;
    std::optional<std::u16string> text;
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    // When nothing can be locked, for instance because no text format is stored, text stays unset,
    // and ClipboardUnicodeText then returns false.
    if (auto* bytes = static_cast<const WCHAR*>(GlobalLock(block))) {
        // Up to the terminator, never past the block.
        std::size_t units = GlobalSize(block) / sizeof(WCHAR);
        std::u16string_view all(bytes, units);
        // Without a terminator, find gives npos and substr keeps every unit of the block.
        text = std::u16string(all.substr(0, all.find(u'\0')));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

} // namespace platform::windows

bool platform::ClipboardUnicodeText(HWND owner, std::u16string& text) {
    auto found = windows::ClipboardText(owner);
    if (!found)
        return false;
    text = std::move(*found);
    return true;
}

using namespace platform::windows;

BOOL OpenClipboard(HWND) {
    auto& c = Board();
    std::lock_guard g(c.lock);
    // Reopening from the owning thread succeeds, but opens are not counted, so a single
    // CloseClipboard closes it.
    if (c.openBy && c.openBy != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.openBy = GetCurrentThreadId();
    return TRUE;
}

BOOL CloseClipboard() {
    auto& c = Board();
    std::lock_guard g(c.lock);
    if (!OpenHere(c))
        return FALSE;
    c.openBy = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    auto& c = Board();
    std::lock_guard g(c.lock);
    if (!OpenHere(c))
        return FALSE;
    FreeAll(c);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
    auto& c = Board();
    std::lock_guard g(c.lock);
    if (!OpenHere(c))
        return nullptr;
    if (!memory || !GlobalSize(memory)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The same handle set again is kept; a different one frees the old block first.
    auto& slot = c.blocks[format];
    if (slot && slot != memory)
        GlobalFree(slot);
    slot = memory;
    return memory;
}

HANDLE GetClipboardData(UINT format) {
    auto& c = Board();
    std::lock_guard g(c.lock);
    if (!OpenHere(c))
        return nullptr;
    auto it = c.blocks.find(format);
    return it == c.blocks.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    auto& c = Board();
    std::lock_guard g(c.lock);
    // Unlike the other calls, this one doesn't require the clipboard to be open.
    return c.blocks.count(format) ? TRUE : FALSE;
}
