// A record read through the size protocol of the spooler's calls
// (GetPrinterW, GetPrinterDriverW...) with as few calls as it takes: every
// call may cost the spooler real work (a level 2 or 8 printer record asks the
// driver for its default device mode), and most records fit a first buffer of
// a few kilobytes. Only an answer of ERROR_INSUFFICIENT_BUFFER grows the
// buffer to the size the spooler asked for and calls again.
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/win_errors.h"
#include "platform/win_types.h"

enum class SizedRead {
    Read,       // the block holds the record, exactly its bytes
    Refused,    // the first call failed for another reason than the buffer's size
    NoMemory,   // the size asked for could not be allocated, or is above the limit
    FillFailed, // the second call, into a buffer of the size asked for, failed
};

// Room for a printer record with its texts and a full device mode of either driver.
inline constexpr DWORD kFirstRecordBytes = 16384;

// Makes a vector's new bytes without zeroing them.
template <class T> struct UnzeroedAllocator : std::allocator<T> {
    UnzeroedAllocator() = default;
    template <class U> UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A block for a record the spooler writes: a successful call writes every
// byte of the size it tells, and the block is cut to that size, so the 16 KB
// first buffer is not zeroed beforehand (a std::vector<BYTE> block is).
using RecordBlock = std::vector<BYTE, UnzeroedAllocator<BYTE>>;

// A call that succeeds tells in `needed` how many bytes the record used; one
// that tells none leaves a block of zeros, as a zeroed block would read.
template <class Block> void KeepUsedBytes(Block& block, DWORD needed) {
    if (needed != 0 && needed < block.size())
        block.resize(needed);
    else if (needed == 0)
        std::fill(block.begin(), block.end(), BYTE{0});
}

// `call(buffer, bytes, &needed)` makes one call of the protocol, into a
// block of either kind. On failure the last error is the failing call's
// (ERROR_NOT_ENOUGH_MEMORY for NoMemory) and the block is empty, except after
// FillFailed, where it keeps the size the spooler asked for.
template <class Call, class Block>
SizedRead ReadSizedRecord(Call&& call, Block& block, DWORD maxBytes = 0xFFFFFFFFu) {
    DWORD needed = 0;
    try {
        block.clear();
        block.resize(kFirstRecordBytes);
        if (call(block.data(), kFirstRecordBytes, &needed)) {
            KeepUsedBytes(block, needed);
            return SizedRead::Read;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= kFirstRecordBytes) {
            block.clear();
            return SizedRead::Refused;
        }
        if (needed > maxBytes) {
            block.clear();
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return SizedRead::NoMemory;
        }
        block.clear();
        block.resize(needed);
    } catch (const std::bad_alloc&) {
        block.clear();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return SizedRead::NoMemory;
    }
    if (!call(block.data(), needed, &needed))
        return SizedRead::FillFailed;
    KeepUsedBytes(block, needed);
    return SizedRead::Read;
}
