#include "devmode_rules.h"

#include <algorithm>
#include <array>
#include <string>

#include "devmode_layout.h"
#include "platform/bytes.h"

namespace devmode {

namespace {

constexpr RangeRule R16(I16Field f, std::int64_t lo, std::int64_t hi, std::int64_t repair) {
    return RangeRule{f.offset, ValueKind::I16, lo, hi, repair};
}
constexpr RangeRule R16(I16ArrayField f, std::size_t i, std::int64_t lo, std::int64_t hi, std::int64_t repair) {
    return RangeRule{f.offset + i * 2, ValueKind::I16, lo, hi, repair};
}
constexpr RangeRule R32(std::size_t offset, std::int64_t lo, std::int64_t hi, std::int64_t repair) {
    return RangeRule{offset, ValueKind::I32, lo, hi, repair};
}

constexpr std::int64_t kI32Max = 0x7FFFFFFF;

// The four-element arrays of the image adjustment fields share one range each.
template <std::size_t N>
constexpr void AddArray(std::array<RangeRule, N>& rules, std::size_t& n, I16ArrayField f, std::int64_t lo,
                        std::int64_t hi, std::int64_t repair) {
    for (std::size_t i = 0; i < f.count; ++i) {
        rules[n++] = R16(f, i, lo, hi, repair);
    }
}

constexpr auto BuildPrivateRules() {
    std::array<RangeRule, 128> r{};
    std::size_t n = 0;
    using namespace priv;
    r[n++] = R16(Duplex, 1, 5, 1);
    r[n++] = R16(DuplexIndex, 0, 2, 0);
    r[n++] = R32(OutputSize.offset, 0, kI32Max, 0);
    r[n++] = R32(ScaleFlag.offset, 0, 2, 0);
    r[n++] = R32(ScaleRadio.offset, 25, 400, 100);
    r[n++] = R16(MultipleUp, 1, 23, 1);
    r[n++] = R16(PageOrder, 0, 5, 0);
    r[n++] = R16(PageBorder, 0, 1, 0);
    r[n++] = R16(MixedOrient, 0, 2, 0);
    r[n++] = R16(PosterPrint, 0, 1, 0);
    r[n++] = R16(PosterType, 0, 2, 0);
    r[n++] = R16(CropMarks, 0, 1, 0);
    r[n++] = R16(SourceTray, 0, 2, 0);
    r[n++] = R16(Rotate, 0, 3, 0);
    r[n++] = R16(FeedOrient, 1, 2, 1);
    r[n++] = R16(ManualDuplex, 0, 1, 0);
    r[n++] = R16(ImageShift, 0, 8, 0);
    r[n++] = R16(MarginsAutoFit, 0, 1, 1);
    r[n++] = R16(Side, 0, 1181, 0);
    r[n++] = R16(Side2, 0, 1181, 0);
    r[n++] = R16(PrintPosition, 0, 4, 0);
    r[n++] = R16(AdjustPrintPosition, 0, 1, 0);
    r[n++] = R16(LeftRight, -1181, 1181, 0);
    r[n++] = R16(UpDown, -1181, 1181, 0);
    r[n++] = R16(FavoriteIndex, 0, 29, 26);
    r[n++] = R16(ImageAdjustMode, 0, 2, 0);
    r[n++] = R16(ImageType, 0, 0, 2, 0);
    r[n++] = R16(ImageType, 1, 0, 3, 0);
    r[n++] = R16(ApplyElements, 0, 1, 0);
    r[n++] = R16(DocumentElement, 0, 2, 0);
    AddArray(r, n, Brightness, -100, 100, 0);
    AddArray(r, n, Constrast, -100, 100, 0);
    AddArray(r, n, Saturation, -100, 100, 0);
    r[n++] = R16(AdjustBalance, 0, 1, 0);
    r[n++] = R16(TargetColor, 0, 3, 0);
    AddArray(r, n, Highlights, -3, 3, 0);
    AddArray(r, n, Midtones, -3, 3, 0);
    AddArray(r, n, Shadows, -3, 3, 0);
    r[n++] = R16(Profile, 0, 2, 0);
    r[n++] = R16(ColorTemperature, 0, 2, 1);
    r[n++] = R16(GammaCorrection, 0, 4, 3);
    r[n++] = R16(ImageInputIndex, 0, 2, 0);
    r[n++] = R16(ScreenType, 0, 3, 0);
    r[n++] = R16(TonerSavingMode, 0, 3, 0);
    r[n++] = R16(Rotate180, 0, 1, 0);
    r[n++] = R16(Mirror, 0, 1, 0);
    r[n++] = R16(Thickness, 0, 2, 1);
    r[n++] = R16(Negative, 0, 1, 0);
    r[n++] = R16(FirstPageOnly, 0, 1, 0);
    r[n++] = R16(HeaderFontSize, 5, 24, 9);
    r[n++] = R16(HeaderBold, 0, 1, 1);
    r[n++] = R16(HeaderItalic, 0, 1, 0);
    r[n++] = RangeRule{HeaderColor.offset, ValueKind::U32, 0, 0xFFFFFF, 0};
    r[n++] = R16(HeaderColorIndex, 0, 6, 0);
    for (std::size_t item = 0; item < 6; ++item) {
        r[n++] = R16(PrintItems, item * 2, 0, 1, 0);
        r[n++] = R16(PrintItems, item * 2 + 1, 0, 5, 0);
    }
    for (std::size_t i = 0; i < kCustomPaperCount; ++i) {
        std::size_t base = CustomPaperEntry(i).offset;
        r[n++] = RangeRule{base + cpaper::Width.offset, ValueKind::I16, 1800, 5100, 4960};
        r[n++] = RangeRule{base + cpaper::Length.offset, ValueKind::I16, 3000, 8400, 7015};
    }
    return std::pair{r, n};
}

constexpr auto kPrivateRules = BuildPrivateRules();

constexpr std::array kWatermarkRules{
    R16(wm::Id, 0, 32, 0),
    R16(wm::Kind, 0, 2, 0),
    R16(wm::FontSize, 6, 600, 72),
    R16(wm::Bold, 0, 1, 0),
    R16(wm::Italic, 0, 1, 0),
    R16(wm::Blend, 0, 1, 0),
    R16(wm::Border, 0, 2, 0),
    R16(wm::Angle, -90, 90, 0),
    R16(wm::BitmapScale, 0, 1000, 0),
    R16(wm::Position, 0, 10, 0),
    R16(wm::Tile, 0, 1, 0),
    RangeRule{wm::TextColor.offset, ValueKind::U32, 0, 0xFFFFFF, 0x33FF},
    R16(wm::Field808, 0, 7, 0),
};

} // namespace

std::span<const RangeRule> PrivateRangeRules() {
    return std::span<const RangeRule>(kPrivateRules.first.data(), kPrivateRules.second);
}

std::span<const RangeRule> WatermarkRangeRules() { return kWatermarkRules; }

bool ApplyRangeRule(Bytes rec, const RangeRule& rule) {
    std::int64_t value = 0;
    switch (rule.kind) {
    case ValueKind::I16:
        value = static_cast<std::int16_t>(platform::GetU16LE(rec, rule.offset));
        break;
    case ValueKind::I32:
        value = static_cast<std::int32_t>(platform::GetU32LE(rec, rule.offset));
        break;
    case ValueKind::U32:
        value = platform::GetU32LE(rec, rule.offset);
        break;
    }
    if (value >= rule.lo && value <= rule.hi) {
        return false;
    }
    if (rule.kind == ValueKind::I16) {
        return platform::PutU16LE(rec, rule.offset, static_cast<std::uint16_t>(rule.repair));
    }
    return platform::PutU32LE(rec, rule.offset, static_cast<std::uint32_t>(rule.repair));
}

void WriteDefaultWatermark(Bytes rec, std::u16string_view name) {
    std::fill(rec.begin(), rec.end(), 0);
    Set(rec, wm::Name, name);
    Set(rec, wm::FontFace, kDefaultFontName);
    Set(rec, wm::FontSize, 54);
    Set(rec, wm::BitmapScale, 100);
    Set(rec, wm::Position, wm::kPositionCentre);
    Set(rec, wm::XPercent, 50);
    Set(rec, wm::YPercent, 50);
    Set(rec, wm::DarknessIndex, 1);
}

std::u16string CustomPaperDefaultName(std::size_t i) {
    std::string ascii = "Custom " + std::to_string(i + 1);
    return std::u16string(ascii.begin(), ascii.end());
}

void WriteDefaultPrivatePart(Bytes p, std::u16string_view favoriteName, std::u16string_view noWatermarkName) {
    std::fill(p.begin(), p.end(), 0);
    using namespace priv;
    Set(p, Signature, kPrivSignature);
    Set(p, ColorMode, 1);
    Set(p, Duplex, 1);
    Set(p, ScaleRadio, 100);
    Set(p, MultipleUp, 1);
    Set(p, FeedOrient, 1);
    Set(p, MarginsAutoFit, 1);
    Set(p, FavoriteName, favoriteName);
    Set(p, FavoriteIndex, 26);
    Set(p, ColorTemperature, 1);
    Set(p, GammaCorrection, 3);
    Set(p, Thickness, 1);
    Set(p, Zoom, 100);
    WriteDefaultWatermark(Get(p, WatermarkData), noWatermarkName);
    Set(p, HeaderFontName, kDefaultFontName);
    Set(p, HeaderFontSize, 9);
    Set(p, HeaderBold, 1);
    for (std::size_t i = 0; i < kCustomPaperCount; ++i) {
        Bytes entry = Get(p, CustomPaperEntry(i));
        Set(entry, cpaper::Width, 4960);
        Set(entry, cpaper::Length, 7015);
        Set(entry, cpaper::Name, CustomPaperDefaultName(i));
    }
}

namespace {

constexpr std::int16_t kSimplex = 1;
constexpr std::int16_t kManualDuplex = 5;

// Envelopes (and the postcard 43), by the ids of the plug-in's paper list.
constexpr std::array kOneSidedPapers = {37, 27, 28, 20, 43, 34, 31, 270, 271, 276, 278, 279, 280};
constexpr int kLastOneSidedCustomPaper = 308;
// Thin, thick and extra thick paper, labels, transparency, envelope.
constexpr std::array kOneSidedMedia = {289, 259, 286, 261, 2, 263};

} // namespace

bool IsOneSidedPaper(int paperId) {
    return std::find(kOneSidedPapers.begin(), kOneSidedPapers.end(), paperId) != kOneSidedPapers.end() ||
           (paperId >= cpaper::kFirstPaperId && paperId <= kLastOneSidedCustomPaper);
}

bool IsOneSidedMedium(std::int32_t mediaType) {
    return std::find(kOneSidedMedia.begin(), kOneSidedMedia.end(), mediaType) != kOneSidedMedia.end();
}

bool PrintsOneSidedOnly(ConstBytes publicPart) {
    return IsOneSidedPaper(Get(publicPart, pub::dmPaperSize)) ||
           IsOneSidedMedium(static_cast<std::int32_t>(Get(publicPart, pub::dmMediaType)));
}

void KeepOneSided(Bytes publicPart, Bytes privatePart) {
    if (!PrintsOneSidedOnly(publicPart)) {
        return;
    }
    Set(publicPart, pub::dmDuplex, kSimplex);
    if (Get(privatePart, priv::Duplex) == kManualDuplex) {
        Set(privatePart, priv::Duplex, kSimplex);
    }
}

std::int16_t JobDuplex(ConstBytes publicPart, ConstBytes privatePart) {
    constexpr std::int16_t kLongEdge = 2;
    if (PrintsOneSidedOnly(publicPart)) {
        return kSimplex;
    }
    const std::int16_t duplex = Get(publicPart, pub::dmDuplex);
    const bool manual = privatePart.size() >= priv::Duplex.offset + priv::Duplex.size &&
                        Get(privatePart, priv::Duplex) == kManualDuplex;
    return duplex == kSimplex && manual ? kLongEdge : duplex;
}

void RepairPrintedLayout(Bytes priv) {
    const std::int16_t up = Get(priv, priv::MultipleUp);
    if (up != 1 && up != 2 && up != 4 && up != 9 && up != 22) {
        Set(priv, priv::MultipleUp, 1);
    }
    const std::int16_t zoom = Get(priv, priv::Zoom);
    if (zoom < 25 || zoom > 400) {
        Set(priv, priv::Zoom, 100);
    }
}

} // namespace devmode
