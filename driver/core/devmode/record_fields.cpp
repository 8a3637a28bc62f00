#include "record_fields.h"

#include "platform/bytes.h"

namespace devmode {

namespace {

bool Fits(std::size_t recSize, std::size_t offset, std::size_t size) {
    return offset <= recSize && size <= recSize - offset;
}

} // namespace

std::int16_t Get(ConstBytes rec, I16Field f) { return static_cast<std::int16_t>(platform::GetU16LE(rec, f.offset)); }
std::int32_t Get(ConstBytes rec, I32Field f) { return static_cast<std::int32_t>(platform::GetU32LE(rec, f.offset)); }
std::uint32_t Get(ConstBytes rec, U32Field f) { return platform::GetU32LE(rec, f.offset); }
float Get(ConstBytes rec, F32Field f) { return platform::GetF32LE(rec, f.offset); }

std::int16_t Get(ConstBytes rec, I16ArrayField f, std::size_t index) {
    if (index >= f.count) {
        return 0;
    }
    return static_cast<std::int16_t>(platform::GetU16LE(rec, f.offset + index * 2));
}

std::size_t TextLength(ConstBytes rec, WideTextField f) {
    if (!Fits(rec.size(), f.offset, f.size())) {
        return 0;
    }
    std::size_t n = 0;
    while (n < f.units && platform::GetU16LE(rec, f.offset + n * 2) != 0) {
        ++n;
    }
    return n;
}

std::u16string Get(ConstBytes rec, WideTextField f) {
    std::size_t n = TextLength(rec, f);
    std::u16string text;
    text.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        text.push_back(static_cast<char16_t>(platform::GetU16LE(rec, f.offset + i * 2)));
    }
    return text;
}

ConstBytes Get(ConstBytes rec, BlockField f) {
    if (!Fits(rec.size(), f.offset, f.size)) {
        return {};
    }
    return rec.subspan(f.offset, f.size);
}

Bytes Get(Bytes rec, BlockField f) {
    if (!Fits(rec.size(), f.offset, f.size)) {
        return {};
    }
    return rec.subspan(f.offset, f.size);
}

bool Set(Bytes rec, I16Field f, std::int16_t v) {
    return platform::PutU16LE(rec, f.offset, static_cast<std::uint16_t>(v));
}
bool Set(Bytes rec, I32Field f, std::int32_t v) {
    return platform::PutU32LE(rec, f.offset, static_cast<std::uint32_t>(v));
}
bool Set(Bytes rec, U32Field f, std::uint32_t v) { return platform::PutU32LE(rec, f.offset, v); }
bool Set(Bytes rec, F32Field f, float v) { return platform::PutF32LE(rec, f.offset, v); }

bool Set(Bytes rec, I16ArrayField f, std::size_t index, std::int16_t v) {
    if (index >= f.count) {
        return false;
    }
    return platform::PutU16LE(rec, f.offset + index * 2, static_cast<std::uint16_t>(v));
}

bool Set(Bytes rec, WideTextField f, std::u16string_view text) {
    if (f.units == 0 || !Fits(rec.size(), f.offset, f.size())) {
        return false;
    }
    std::size_t n = text.size() < f.units - 1 ? text.size() : f.units - 1;
    for (std::size_t i = 0; i < f.units; ++i) {
        std::uint16_t unit = i < n ? static_cast<std::uint16_t>(text[i]) : 0;
        platform::PutU16LE(rec, f.offset + i * 2, unit);
    }
    return true;
}

bool TerminateText(Bytes rec, WideTextField f) {
    if (f.units == 0) {
        return false;
    }
    return platform::PutU16LE(rec, f.offset + (f.units - 1) * 2, 0);
}

} // namespace devmode
