/*
 * Converts custom paper sizes between the CustomPaper value, its fixed-layout record bytes, field
 * text in inches or millimetres, and tenths of a millimetre. Sizes are kept in pixels at kPaperDpi
 * twice: as a float and as a rounded, clamped 16-bit whole value. MakeCustomPaper derives the
 * whole values from the floats. Decoding falls back to the whole values when the stored floats are
 * unusable. NormalUnit reads any unit other than millimetres as inches for limits, field text and
 * the largest size.
 */
#include "paper/custom_paper_record.h"

#include <algorithm>
#include <cmath>

using namespace devmode;

namespace {

// Lengths longer than this show as 14.00 in inch fields; widths and millimetre text are not capped
// here.
constexpr double kMaxInchLength = 14.0;

std::u16string WithSeparator(std::u16string text, bool decimalComma) {
    if (decimalComma) {
        // When decimalComma is set, every full stop in the text becomes a comma.
        std::replace(text.begin(), text.end(), u'.', u',');
    }
    return text;
}

// The text of a size in pixels in `unit`, as the fields print it.
std::u16string FieldText(double pixels, int unit, bool isLength, bool decimalComma) {
    const Measurement stored{kPaperDpi, kUnitPixels, pixels, FieldDecimals(unit)};
    if (NormalUnit(unit) == kUnitMillimetres) {
        return WithSeparator(MillimetreText(stored), decimalComma);
    }
    // Only lengths are capped, so a length of 14.2 inches shows as 14.00.
    if (isLength && ToInches(stored) > kMaxInchLength) {
        return WithSeparator(u"14.00", decimalComma);
    }
    return WithSeparator(InchText(stored), decimalComma);
}

short Tenths(double pixels, int precision) {
    const double mm = ToMillimetres(Measurement{kPaperDpi, kUnitPixels, pixels, precision});
    // Clamped to the short range before the cast, so oversized values saturate instead of
    // wrapping; 297 mm gives 2970.
    return static_cast<short>(std::clamp(RoundHalfUp(10 * mm), -32768, 32767));
}

std::int16_t WholePixels(float pixels) {
    // Rounds half up, then saturates at -32768 or 32767 rather than wrapping.
    return static_cast<std::int16_t>(std::clamp(RoundHalfUp(pixels), -32768, 32767));
}

// A stored single-precision size that is no number or past any 16-bit size
// (a damaged file) gives way to the record's whole-pixel size.
float SaneSize(float stored, std::int16_t whole) {
    if (!std::isfinite(stored) || std::fabs(stored) > 32767.0f) {
        return whole;
    }
    return stored;
}

} // namespace

CustomPaperRecord EncodeCustomPaper(const CustomPaper& paper) {
    CustomPaperRecord record{};
    Bytes r(record);
    Set(r, cpaper::Width, paper.width);
    Set(r, cpaper::Length, paper.length);
    // The name is cut to kMaxNameChars characters before it is stored.
    Set(r, cpaper::Name, std::u16string_view(paper.name).substr(0, cpaper::kMaxNameChars));
    Set(r, cpaper::PaperId, paper.id);
    Set(r, cpaper::Unit, paper.unit);
    Set(r, cpaper::WidthF, paper.widthF);
    Set(r, cpaper::LengthF, paper.lengthF);
    return record;
}

CustomPaper DecodeCustomPaper(ConstBytes record) {
    CustomPaper paper;
    paper.width = Get(record, cpaper::Width);
    paper.length = Get(record, cpaper::Length);
    paper.name = Get(record, cpaper::Name);
    paper.id = Get(record, cpaper::PaperId);
    paper.unit = Get(record, cpaper::Unit);
    // For example, a stored NaN or 40000.0 width is replaced by the record's whole-pixel width.
    paper.widthF = SaneSize(Get(record, cpaper::WidthF), paper.width);
    paper.lengthF = SaneSize(Get(record, cpaper::LengthF), paper.length);
    return paper;
}

CustomPaper MakeCustomPaper(double widthPixels, double lengthPixels, std::u16string name, int id, int unit) {
    CustomPaper paper;
    paper.widthF = static_cast<float>(widthPixels);
    paper.lengthF = static_cast<float>(lengthPixels);
    paper.width = WholePixels(paper.widthF);
    paper.length = WholePixels(paper.lengthF);
    paper.name = std::move(name);
    paper.id = id;
    paper.unit = unit;
    return paper;
}

CustomPaper DefaultCustomPaper(std::u16string name, int id, int unit) {
    // 210 by 297 mm, whatever the unit; the unit is only stored.
    return MakeCustomPaper(ToPixels({kPaperDpi, kUnitMillimetres, 210, 2}), ToPixels({kPaperDpi, kUnitMillimetres, 297, 2}),
                           std::move(name), id, unit);
}

CustomPaper LargestCustomPaper(std::u16string name, int id, int unit) {
    const int u = NormalUnit(unit);
    // 216 by 356 mm, or 8.5 by 14 inches.
    const double width = u == kUnitMillimetres ? 216 : 8.5;
    const double length = u == kUnitMillimetres ? 356 : 14;
    return MakeCustomPaper(ToPixels({kPaperDpi, u, width, 2}), ToPixels({kPaperDpi, u, length, 2}), std::move(name), id,
                           unit);
}

int NormalUnit(int unit) { return unit == kUnitMillimetres ? kUnitMillimetres : kUnitInches; }

SizeLimits WidthLimits(int unit) {
    // The larger value comes first, 0.0001 above 216 mm or 8.5 inches; the smaller is 0.0001 below
    // 75 mm or 2.95 inches.
    return NormalUnit(unit) == kUnitMillimetres ? SizeLimits{216.0001f, 74.9999f} : SizeLimits{8.5001f, 2.9499f};
}

SizeLimits LengthLimits(int unit) {
    return NormalUnit(unit) == kUnitMillimetres ? SizeLimits{356.0001f, 147.9999f} : SizeLimits{14.0001f, 5.8199f};
}

// The decimal count is the normalised unit's own value.
int FieldDecimals(int unit) { return NormalUnit(unit); }

std::u16string WidthFieldText(const CustomPaper& paper, int unit, bool decimalComma) {
    return FieldText(paper.widthF, unit, false, decimalComma);
}

std::u16string LengthFieldText(const CustomPaper& paper, int unit, bool decimalComma) {
    return FieldText(paper.lengthF, unit, true, decimalComma);
}

double FieldValueToPixels(double value, int unit) { return ToPixels({kPaperDpi, NormalUnit(unit), value, 1}); }

short PaperWidthTenths(const CustomPaper& paper) { return Tenths(paper.widthF, 2); }

// The length is converted at precision 1, while the width uses precision 2.
short PaperLengthTenths(const CustomPaper& paper) { return Tenths(paper.lengthF, 1); }
