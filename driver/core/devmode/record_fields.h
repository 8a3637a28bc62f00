// Named fields of the fixed-layout little-endian records that travel between
// the printer plug-in and the rendering drivers (device mode, its private
// part, the watermark and custom paper records). A field is an offset into its
// record plus a width; reads and writes go through platform/bytes.h so that an
// access outside the record changes nothing and reads zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace devmode {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

struct I16Field {
    std::size_t offset;
    static constexpr std::size_t size = 2;
};
struct I32Field {
    std::size_t offset;
    static constexpr std::size_t size = 4;
};
struct U32Field {
    std::size_t offset;
    static constexpr std::size_t size = 4;
};
struct F32Field {
    std::size_t offset;
    static constexpr std::size_t size = 4;
};
// `count` consecutive 16-bit values.
struct I16ArrayField {
    std::size_t offset;
    std::size_t count;
    constexpr std::size_t size() const { return count * 2; }
};
// Zero-terminated UTF-16 text in `units` 16-bit units (terminator included).
struct WideTextField {
    std::size_t offset;
    std::size_t units;
    constexpr std::size_t size() const { return units * 2; }
};
// A nested record or an opaque area.
struct BlockField {
    std::size_t offset;
    std::size_t size;
};

std::int16_t Get(ConstBytes rec, I16Field f);
std::int32_t Get(ConstBytes rec, I32Field f);
std::uint32_t Get(ConstBytes rec, U32Field f);
float Get(ConstBytes rec, F32Field f);
std::int16_t Get(ConstBytes rec, I16ArrayField f, std::size_t index);
// The text up to its first zero unit, never beyond the field.
std::u16string Get(ConstBytes rec, WideTextField f);
ConstBytes Get(ConstBytes rec, BlockField f);

bool Set(Bytes rec, I16Field f, std::int16_t v);
bool Set(Bytes rec, I32Field f, std::int32_t v);
bool Set(Bytes rec, U32Field f, std::uint32_t v);
bool Set(Bytes rec, F32Field f, float v);
bool Set(Bytes rec, I16ArrayField f, std::size_t index, std::int16_t v);
// Writes the text cut to units - 1 and zero-fills the rest of the field.
bool Set(Bytes rec, WideTextField f, std::u16string_view text);
Bytes Get(Bytes rec, BlockField f);

// Number of units before the first zero within the field (units when none).
std::size_t TextLength(ConstBytes rec, WideTextField f);
// Forces the last unit of the field to zero.
bool TerminateText(Bytes rec, WideTextField f);

} // namespace devmode
