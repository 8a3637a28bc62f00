#include "platform/bytes.h"

#include <bit>

namespace platform {

bool ByteReader::seek(std::size_t offset) {
    if (!ok_ || offset > data_.size()) {
        ok_ = false;
        return false;
    }
    pos_ = offset;
    return true;
}

bool ByteReader::skip(std::size_t count) {
    return take(count) && (pos_ += count, true);
}

bool ByteReader::take(std::size_t count) {
    if (!ok_ || count > data_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::u8() {
    if (!take(1))
        return 0;
    return data_[pos_++];
}

std::uint16_t ByteReader::u16le() {
    if (!take(2))
        return 0;
    std::uint16_t v = GetU16LE(data_, pos_);
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::u32le() {
    if (!take(4))
        return 0;
    std::uint32_t v = GetU32LE(data_, pos_);
    pos_ += 4;
    return v;
}

std::uint64_t ByteReader::u64le() {
    std::uint64_t lo = u32le();
    std::uint64_t hi = u32le();
    return ok_ ? (lo | (hi << 32)) : 0;
}

std::uint16_t ByteReader::u16be() {
    if (!take(2))
        return 0;
    std::uint16_t v = GetU16BE(data_, pos_);
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::u32be() {
    if (!take(4))
        return 0;
    std::uint32_t v = GetU32BE(data_, pos_);
    pos_ += 4;
    return v;
}

float ByteReader::f32le() {
    return std::bit_cast<float>(u32le());
}

bool ByteReader::bytes(void* out, std::size_t count) {
    if (!take(count))
        return false;
    if (count)
        std::memcpy(out, data_.data() + pos_, count);
    pos_ += count;
    return true;
}

std::span<const std::uint8_t> ByteReader::view(std::size_t count) {
    if (!take(count))
        return {};
    auto v = data_.subspan(pos_, count);
    pos_ += count;
    return v;
}

std::u16string ByteReader::u16string(std::size_t units) {
    if (units > remaining() / 2) {
        ok_ = false;
        return {};
    }
    std::u16string s(units, u'\0');
    for (auto& c : s)
        c = static_cast<char16_t>(u16le());
    return s;
}

void ByteWriter::u16le(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Wider fields and texts go in with one append each: records of the
// spooler and the registry are written a field at a time.
void ByteWriter::u32le(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    out_.insert(out_.end(), b, b + 4);
}

void ByteWriter::u64le(std::uint64_t v) {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    out_.insert(out_.end(), b, b + 8);
}

void ByteWriter::u16be(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    out_.push_back(static_cast<std::uint8_t>(v));
}

void ByteWriter::u32be(std::uint32_t v) {
    u16be(static_cast<std::uint16_t>(v >> 16));
    u16be(static_cast<std::uint16_t>(v));
}

void ByteWriter::f32le(float v) {
    u32le(std::bit_cast<std::uint32_t>(v));
}

void ByteWriter::bytes(const void* data, std::size_t count) {
    auto p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + count);
}

void ByteWriter::u16string(std::u16string_view text) {
    const std::size_t at = out_.size();
    out_.resize(at + 2 * text.size());
    std::uint8_t* p = out_.data() + at;
    for (char16_t c : text) {
        *p++ = static_cast<std::uint8_t>(c);
        *p++ = static_cast<std::uint8_t>(c >> 8);
    }
}

namespace {
bool fits(std::size_t size, std::size_t off, std::size_t n) {
    return off <= size && n <= size - off;
}
} // namespace

bool PutU8(std::span<std::uint8_t> rec, std::size_t off, std::uint8_t v) {
    if (!fits(rec.size(), off, 1))
        return false;
    rec[off] = v;
    return true;
}

bool PutU16LE(std::span<std::uint8_t> rec, std::size_t off, std::uint16_t v) {
    if (!fits(rec.size(), off, 2))
        return false;
    rec[off] = static_cast<std::uint8_t>(v);
    rec[off + 1] = static_cast<std::uint8_t>(v >> 8);
    return true;
}

bool PutU32LE(std::span<std::uint8_t> rec, std::size_t off, std::uint32_t v) {
    if (!fits(rec.size(), off, 4))
        return false;
    for (int i = 0; i < 4; ++i)
        rec[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return true;
}

bool PutU16BE(std::span<std::uint8_t> rec, std::size_t off, std::uint16_t v) {
    if (!fits(rec.size(), off, 2))
        return false;
    rec[off] = static_cast<std::uint8_t>(v >> 8);
    rec[off + 1] = static_cast<std::uint8_t>(v);
    return true;
}

bool PutU32BE(std::span<std::uint8_t> rec, std::size_t off, std::uint32_t v) {
    if (!fits(rec.size(), off, 4))
        return false;
    for (int i = 0; i < 4; ++i)
        rec[off + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    return true;
}

bool PutF32LE(std::span<std::uint8_t> rec, std::size_t off, float v) {
    return PutU32LE(rec, off, std::bit_cast<std::uint32_t>(v));
}

std::uint8_t GetU8(std::span<const std::uint8_t> rec, std::size_t off) {
    return fits(rec.size(), off, 1) ? rec[off] : 0;
}

std::uint16_t GetU16LE(std::span<const std::uint8_t> rec, std::size_t off) {
    if (!fits(rec.size(), off, 2))
        return 0;
    return static_cast<std::uint16_t>(rec[off] | (rec[off + 1] << 8));
}

std::uint32_t GetU32LE(std::span<const std::uint8_t> rec, std::size_t off) {
    if (!fits(rec.size(), off, 4))
        return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | rec[off + i];
    return v;
}

std::uint16_t GetU16BE(std::span<const std::uint8_t> rec, std::size_t off) {
    if (!fits(rec.size(), off, 2))
        return 0;
    return static_cast<std::uint16_t>((rec[off] << 8) | rec[off + 1]);
}

std::uint32_t GetU32BE(std::span<const std::uint8_t> rec, std::size_t off) {
    if (!fits(rec.size(), off, 4))
        return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | rec[off + i];
    return v;
}

float GetF32LE(std::span<const std::uint8_t> rec, std::size_t off) {
    return std::bit_cast<float>(GetU32LE(rec, off));
}

} // namespace platform
