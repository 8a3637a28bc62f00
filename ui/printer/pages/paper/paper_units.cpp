#include "pages/paper/paper_units.h"

#include <cmath>

#include "pages/framework/field_text.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr std::size_t kTextChars = 63;

std::u16string Cut(std::u16string text) {
    if (text.size() > kTextChars) {
        text.resize(kTextChars);
    }
    return text;
}

} // namespace

double ToMillimetres(const Measurement& m) {
    double value = m.value;
    switch (m.unit) {
    case PaperUnit::Pixels:
        value = m.value * kMillimetresPerInch / m.dpi;
        break;
    case PaperUnit::Inches:
        value = m.value * kMillimetresPerInch;
        break;
    case PaperUnit::Millimetres:
        break;
    }
    return TruncateToPrecision(value, m.precision);
}

double ToPixels(const Measurement& m) {
    double value = m.value;
    switch (m.unit) {
    case PaperUnit::Millimetres:
        value = m.dpi * m.value / kMillimetresPerInch;
        break;
    case PaperUnit::Inches:
        value = m.dpi * m.value;
        break;
    case PaperUnit::Pixels:
        break;
    }
    return TruncateToPrecision(value, m.precision);
}

double ToInches(const Measurement& m) {
    double value = m.value;
    switch (m.unit) {
    case PaperUnit::Pixels:
        value = m.value / m.dpi;
        break;
    case PaperUnit::Millimetres:
        value = m.value * 10 / 254;
        break;
    case PaperUnit::Inches:
        break;
    }
    return TruncateToPrecision(value, m.precision);
}

std::u16string MillimetreText(const Measurement& m) {
    return Cut(page_text::FixedText(ToMillimetres(m), m.precision));
}

std::u16string InchText(const Measurement& m) { return Cut(page_text::FixedText(ToInches(m), m.precision)); }

bool IsSameSize(const Measurement& shown, const Measurement& stored) {
    double converted = 0;
    if (shown.unit == PaperUnit::Millimetres) {
        converted = ToMillimetres(stored);
    } else if (shown.unit == PaperUnit::Inches) {
        converted = TruncateToPrecision(ToInches(stored), stored.precision);
    } else {
        return false;
    }
    const double tolerance = TenthPower(shown.precision + 1);
    const double difference = shown.value - converted;
    return difference >= -tolerance / 2 && difference <= tolerance / 2;
}

int WholeUnits(double value) { return static_cast<int>(value + 0.5); }
