// The receive buffer of the search: the bytes of the last datagram and how
// many arrived. Readers only ever see the bytes that arrived, and clearing
// it between queries leaves nothing of an earlier answer behind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t kDatagramBufferBytes = 1024;

class ReceivedDatagram {
public:
    // Where the next receive writes.
    std::span<std::uint8_t> space() { return bytes_; }
    // Records what a receive reported; a count beyond the buffer is cut to it.
    void setLength(std::size_t received) { length_ = received < bytes_.size() ? received : bytes_.size(); }
    std::span<const std::uint8_t> bytes() const { return std::span(bytes_).first(length_); }
    void clear() {
        bytes_.fill(0);
        length_ = 0;
    }

private:
    std::array<std::uint8_t, kDatagramBufferBytes> bytes_{};
    std::size_t length_ = 0;
};
