// Lays records out one after another in a caller's buffer, each aligned for
// its type, the way the IP configuration calls return linked lists: run the
// layout once without a buffer to measure, then again into the buffer.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/win_types.h"

namespace platform::net {

class RecordArena {
public:
    // `buffer` null: measure only (every Take returns null).
    explicit RecordArena(BYTE* buffer) : buffer_(buffer) {}

    template <class T> T* Take(std::size_t count = 1) {
        used_ = (used_ + alignof(T) - 1) / alignof(T) * alignof(T);
        T* at = buffer_ ? reinterpret_cast<T*>(buffer_ + used_) : nullptr;
        used_ += sizeof(T) * count;
        return at;
    }
    // A zero-terminated copy of `text`.
    template <class Char> Char* Text(std::basic_string_view<Char> text) {
        Char* at = Take<Char>(text.size() + 1);
        if (at)
            std::copy(text.begin(), text.end(), at);
        return at;
    }
    std::size_t Size() const { return used_; }

private:
    BYTE* buffer_;
    std::size_t used_ = 0;
};

// Copies `text` into a fixed field of `size` characters, cut to leave room for the terminator.
inline void CopyField(char* field, std::size_t size, std::string_view text) {
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

} // namespace platform::net
