/*
 * Emulates the global-memory calls with one process-wide map from handle to Block, guarded by a
 * single mutex. GlobalAlloc zero-fills a new buffer and registers it under its own address, or
 * under a counter token for GMEM_MOVEABLE. The other calls look the handle up through find, which
 * sets ERROR_INVALID_HANDLE on a miss. Bytes never move, so lock counts only shape GlobalUnlock's
 * result.
 */
#include "platform/global_memory.h"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/win_errors.h"

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    SIZE_T size = 0;
    int locks = 0;
};

struct Blocks {
    std::mutex lock;
    std::unordered_map<HGLOBAL, Block> byHandle;
    ULONG_PTR nextMoveable = 0x40000; // moveable handles are tokens, never addresses
};

Blocks& blocks() {
    static Blocks* b = new Blocks; // outlives static destructors that free blocks
    return *b;
}

Block* find(HGLOBAL memory) {
    auto it = blocks().byHandle.find(memory);
    if (it == blocks().byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    Block block;
    // A zero-byte request still allocates one byte so the handle stays a distinct address;
    // GlobalSize reports 0.
    block.bytes.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]());
    if (!block.bytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block.size = bytes;
    auto& b = blocks();
    std::lock_guard g(b.lock);
    HGLOBAL handle = block.bytes.get();
    if (flags & GMEM_MOVEABLE) {
        handle = reinterpret_cast<HGLOBAL>(b.nextMoveable);
        b.nextMoveable += 8;
    }
    b.byHandle.emplace(handle, std::move(block));
    return handle;
}

LPVOID GlobalLock(HGLOBAL memory) {
    std::lock_guard g(blocks().lock);
    Block* block = find(memory);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL memory) {
    std::lock_guard g(blocks().lock);
    Block* block = find(memory);
    if (!block)
        return FALSE;
    if (block->locks > 0)
        --block->locks;
    SetLastError(NO_ERROR);
    // TRUE while locks remain, FALSE once the count hits zero; NO_ERROR lets callers tell that
    // from an unknown handle.
    return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    std::lock_guard g(blocks().lock);
    Block* block = find(memory);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    std::lock_guard g(blocks().lock);
    // Failure returns the handle unchanged and success returns null.
    if (!find(memory))
        return memory;
    blocks().byHandle.erase(memory);
    return nullptr;
}
