// The one helper every byte format goes through: bounds-checked reads and
// writes in little- or big-endian order. A read past the end marks the
// reader failed and yields zero; nothing is ever read or written out of range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    ByteReader(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data), size) {}

    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }

    // Moves to an absolute offset; an offset beyond the end fails.
    bool seek(std::size_t offset);
    bool skip(std::size_t count);

    std::uint8_t u8();
    std::uint16_t u16le();
    std::uint32_t u32le();
    std::uint64_t u64le();
    std::uint16_t u16be();
    std::uint32_t u32be();
    std::int16_t i16le() { return static_cast<std::int16_t>(u16le()); }
    std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
    std::int32_t i32be() { return static_cast<std::int32_t>(u32be()); }
    float f32le();

    // Copies count bytes out; on a short read nothing is copied and the reader fails.
    bool bytes(void* out, std::size_t count);
    std::span<const std::uint8_t> view(std::size_t count);
    // count 16-bit units, little-endian.
    std::u16string u16string(std::size_t units);

private:
    bool take(std::size_t count);
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Appends to a growing byte vector.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    std::size_t size() const { return out_.size(); }
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16le(std::uint16_t v);
    void u32le(std::uint32_t v);
    void u64le(std::uint64_t v);
    void u16be(std::uint16_t v);
    void u32be(std::uint32_t v);
    void i16le(std::int16_t v) { u16le(static_cast<std::uint16_t>(v)); }
    void i32le(std::int32_t v) { u32le(static_cast<std::uint32_t>(v)); }
    void f32le(float v);
    void bytes(const void* data, std::size_t count);
    void bytes(std::span<const std::uint8_t> data) { bytes(data.data(), data.size()); }
    void zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }
    void ascii(std::string_view text) { bytes(text.data(), text.size()); }
    // Each unit little-endian, no terminator.
    void u16string(std::u16string_view text);

private:
    std::vector<std::uint8_t>& out_;
};

// Fixed-offset access into a record of known size (device modes, private
// parts). Out-of-range accesses return false / zero and change nothing.
bool PutU8(std::span<std::uint8_t> rec, std::size_t off, std::uint8_t v);
bool PutU16LE(std::span<std::uint8_t> rec, std::size_t off, std::uint16_t v);
bool PutU32LE(std::span<std::uint8_t> rec, std::size_t off, std::uint32_t v);
bool PutU16BE(std::span<std::uint8_t> rec, std::size_t off, std::uint16_t v);
bool PutU32BE(std::span<std::uint8_t> rec, std::size_t off, std::uint32_t v);
bool PutF32LE(std::span<std::uint8_t> rec, std::size_t off, float v);
std::uint8_t GetU8(std::span<const std::uint8_t> rec, std::size_t off);
std::uint16_t GetU16LE(std::span<const std::uint8_t> rec, std::size_t off);
std::uint32_t GetU32LE(std::span<const std::uint8_t> rec, std::size_t off);
std::uint16_t GetU16BE(std::span<const std::uint8_t> rec, std::size_t off);
std::uint32_t GetU32BE(std::span<const std::uint8_t> rec, std::size_t off);
float GetF32LE(std::span<const std::uint8_t> rec, std::size_t off);

} // namespace platform
