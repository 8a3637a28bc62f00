#include "pages/paper/custom_paper_record.h"

#include <algorithm>
#include <cmath>

#include "model/paper_table.h"
#include "pages/framework/field_text.h"

using namespace devmode;

namespace {

constexpr int kDpi = 600;
constexpr double kMaxInchLength = 14.0;

PaperUnit Normal(PaperUnit unit) { return unit == PaperUnit::Millimetres ? unit : PaperUnit::Inches; }

std::u16string WithSeparator(const std::u16string& text, bool decimalComma) {
    return decimalComma ? page_text::PointToComma(text) : text;
}

// The text of a size in pixels in `unit`, as the fields print it.
std::u16string FieldText(double pixels, PaperUnit unit, bool isLength, bool decimalComma) {
    const Measurement stored{kDpi, PaperUnit::Pixels, pixels, FieldDecimals(unit)};
    if (Normal(unit) == PaperUnit::Millimetres) {
        return WithSeparator(MillimetreText(stored), decimalComma);
    }
    if (isLength && ToInches(stored) > kMaxInchLength) {
        return WithSeparator(u"14.00", decimalComma);
    }
    return WithSeparator(InchText(stored), decimalComma);
}

// A whole 16-bit number of `value` rounded half up.
std::int16_t Whole16(double value) { return static_cast<std::int16_t>(WholeUnits(std::clamp(value, -32768.0, 32767.0))); }

} // namespace

PaperUnit UnitOfCode(std::int32_t code) { return code == 1 ? PaperUnit::Millimetres : PaperUnit::Inches; }

CustomPaperRecord EncodeCustomPaper(const CustomPaper& paper) {
    CustomPaperRecord record{};
    Bytes r(record);
    Set(r, cpaper::Width, paper.width);
    Set(r, cpaper::Length, paper.length);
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
    paper.widthF = SaneCustomPaperSize(Get(record, cpaper::WidthF), paper.width);
    paper.lengthF = SaneCustomPaperSize(Get(record, cpaper::LengthF), paper.length);
    return paper;
}

CustomPaper MakeCustomPaper(double widthPixels, double lengthPixels, std::u16string name, int id, PaperUnit unit) {
    CustomPaper paper;
    paper.widthF = static_cast<float>(widthPixels);
    paper.lengthF = static_cast<float>(lengthPixels);
    paper.width = Whole16(paper.widthF);
    paper.length = Whole16(paper.lengthF);
    paper.name = std::move(name);
    paper.id = id;
    paper.unit = static_cast<std::int32_t>(unit);
    return paper;
}

CustomPaper DefaultCustomPaper(std::u16string name, int id, PaperUnit unit) {
    return MakeCustomPaper(ToPixels({kDpi, PaperUnit::Millimetres, 210, 2}), ToPixels({kDpi, PaperUnit::Millimetres, 297, 2}),
                           std::move(name), id, unit);
}

CustomPaper LargestCustomPaper(std::u16string name, int id, PaperUnit unit) {
    const PaperUnit u = Normal(unit);
    const double width = u == PaperUnit::Millimetres ? 216 : 8.5;
    const double length = u == PaperUnit::Millimetres ? 356 : 14;
    return MakeCustomPaper(ToPixels({kDpi, u, width, 2}), ToPixels({kDpi, u, length, 2}), std::move(name), id, unit);
}

// The inch minimums are those of the smallest paper (75 x 148 mm, 2.953 x
// 5.827 inches) rounded inwards to the two decimals shown: the smallest size
// the dialog shows is a size it prints.
NumberRange WidthRange(PaperUnit unit) {
    NumberRange range;
    range.maximum = Normal(unit) == PaperUnit::Millimetres ? 216.0001f : 8.5001f;
    range.minimum = Normal(unit) == PaperUnit::Millimetres ? 74.9999f : 2.9599f;
    return range;
}

NumberRange LengthRange(PaperUnit unit) {
    NumberRange range;
    range.maximum = Normal(unit) == PaperUnit::Millimetres ? 356.0001f : 14.0001f;
    range.minimum = Normal(unit) == PaperUnit::Millimetres ? 147.9999f : 5.8299f;
    return range;
}

int FieldDecimals(PaperUnit unit) { return Normal(unit) == PaperUnit::Millimetres ? 1 : 2; }

std::u16string WidthFieldText(const CustomPaper& paper, PaperUnit unit, bool decimalComma) {
    return FieldText(paper.widthF, unit, false, decimalComma);
}

std::u16string LengthFieldText(const CustomPaper& paper, PaperUnit unit, bool decimalComma) {
    return FieldText(paper.lengthF, unit, true, decimalComma);
}

double FieldValueToPixels(double value, PaperUnit unit) { return ToPixels({kDpi, Normal(unit), value, 1}); }

short PaperWidthTenths(const CustomPaper& paper) { return CustomPaperWidthTenths(paper.widthF); }

short PaperLengthTenths(const CustomPaper& paper) { return CustomPaperLengthTenths(paper.lengthF); }
