// The clipboard over blocks of movable memory.
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/clipboard.h"
#include "platform/handles.h"

namespace {

struct GlobalBlock {
    std::vector<unsigned char> bytes;
};

struct ClipboardState {
    std::mutex lock;
    bool open = false;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> data;
};

ClipboardState& Clip() {
    static ClipboardState* state = new ClipboardState;
    return *state;
}

GlobalBlock* Block(HGLOBAL memory) { return static_cast<GlobalBlock*>(memory); }

} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->bytes.assign(bytes, 0);
    return block;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    delete Block(memory);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL memory) {
    if (!memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return Block(memory)->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL) { return FALSE; } // no lock count is kept: always unlocked

SIZE_T GlobalSize(HGLOBAL memory) { return memory ? Block(memory)->bytes.size() : 0; }

BOOL OpenClipboard(HWND owner) {
    std::lock_guard g(Clip().lock);
    if (Clip().open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Clip().open = true;
    Clip().owner = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard g(Clip().lock);
    if (!Clip().open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    Clip().open = false;
    Clip().owner = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard g(Clip().lock);
    if (!Clip().open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    for (auto& [format, memory] : Clip().data)
        GlobalFree(memory);
    Clip().data.clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    std::lock_guard g(Clip().lock);
    if (!Clip().open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto& cell = Clip().data[format];
    if (cell && cell != data)
        GlobalFree(cell);
    cell = data;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard g(Clip().lock);
    if (!Clip().open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto it = Clip().data.find(format);
    return it == Clip().data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    std::lock_guard g(Clip().lock);
    return Clip().data.count(format) ? TRUE : FALSE;
}

bool platform::ClipboardUnicodeText(HWND owner, std::u16string& text) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* chars = static_cast<const WCHAR*>(data ? GlobalLock(data) : nullptr);
    if (chars) {
        std::size_t n = 0, max = GlobalSize(data) / sizeof(WCHAR);
        while (n < max && chars[n] != 0)
            ++n;
        text.assign(chars, n);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return chars != nullptr;
}
