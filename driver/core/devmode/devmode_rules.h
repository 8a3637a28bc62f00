// Defaults and valid ranges of the printer private part and the watermark
// record, as data: the settings model repairs with them, the rendering
// drivers and the tests read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "record_fields.h"

namespace devmode {

enum class ValueKind : std::uint8_t { I16, I32, U32 };

// A value at `offset` outside lo..hi is replaced by `repair`.
struct RangeRule {
    std::size_t offset;
    ValueKind kind;
    std::int64_t lo;
    std::int64_t hi;
    std::int64_t repair;
};

// Rules of the private part (offsets into the private part), including each
// element of the arrays and both sizes of every CustomPaperSize entry.
std::span<const RangeRule> PrivateRangeRules();
// Rules of WatermarkData (offsets into the record).
std::span<const RangeRule> WatermarkRangeRules();

// True when the value was out of range and has been replaced.
bool ApplyRangeRule(Bytes rec, const RangeRule& rule);

// Papers printed on one side only: every envelope and postcard the plug-in
// lists and the first 21 custom sizes.
bool IsOneSidedPaper(int paperId);
// Media printed on one side only: every medium of the plug-in's media list
// but plain paper.
bool IsOneSidedMedium(std::int32_t mediaType);
// The paper or the medium of a public part is printed on one side only.
bool PrintsOneSidedOnly(ConstBytes publicPart);
// A record whose paper or medium is printed on one side only is made
// one-sided: dmDuplex 1, and no manual two-sided box (private Duplex 1).
void KeepOneSided(Bytes publicPart, Bytes privatePart);

// The duplex value a job's device mode prints with: dmDuplex, except for the
// manual two-sided box, kept as public simplex with private Duplex 5, which
// prints as two-sided over the long edge (2), a side at a time; simplex on a
// paper or medium printed on one side only, whatever the record asks. Without
// a private part only dmDuplex counts.
std::int16_t JobDuplex(ConstBytes publicPart, ConstBytes privatePart);

// The layout values of a private part as the renderer prints them: pages per
// sheet other than 1, 2, 4, 9 and 22 (poster) become 1, a zoom outside 25 to
// 400 percent becomes 100. The plug-in repairs them the same way, so that an
// application holds what will print.
void RepairPrintedLayout(Bytes priv);

inline constexpr std::u16string_view kDefaultFontName = u"Times New Roman";
inline constexpr std::u16string_view kNoWatermarkName = u"[No Watermark]";

// Watermark record 0 (no watermark) under the given name.
void WriteDefaultWatermark(Bytes wm, std::u16string_view name);
// Name of custom paper entry i (0-based): "Custom 1" .. "Custom 20".
std::u16string CustomPaperDefaultName(std::size_t i);
// The default private part. The two names come from the language library
// (the favourite's name and the no-watermark record's name).
void WriteDefaultPrivatePart(Bytes priv, std::u16string_view favoriteName, std::u16string_view noWatermarkName);

} // namespace devmode
