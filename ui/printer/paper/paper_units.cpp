#include "paper/paper_units.h"

#include <climits>
#include <cmath>
#include <string>

#include "platform/format.h"

namespace {

// 0.1 multiplied `times` times, in single precision as the stored sizes are.
float TenthPower(int times) {
    float f = 1.0f;
    for (int i = 0; i < times; ++i) {
        f *= 0.1f;
    }
    return f;
}

std::u16string FixedText(double value, int precision) {
    const std::u16string format = platform::Format(u"%%.%df", precision);
    std::u16string text = platform::Format(format, value);
    if (text.size() > 63) {
        text.resize(63);
    }
    return text;
}

} // namespace

double TruncateToPrecision(double value, int precision) {
    if (precision == 1) {
        return value;
    }
    const double scaled = (value + 0.00001) * std::pow(10.0, precision + 1);
    if (!(std::fabs(scaled) < 1e18)) {
        return value; // a damaged stored size: nothing sensible to cut
    }
    const float whole = static_cast<float>(static_cast<long long>(scaled));
    return static_cast<double>(whole * TenthPower(precision + 1));
}

// Pixels per inch as the conversions divide by it; never zero.
static double Dpi(const Measurement& m) { return m.dpi > 0 ? m.dpi : kPaperDpi; }

double ToMillimetres(const Measurement& m) {
    double mm = m.value;
    if (m.unit == kUnitPixels) {
        mm = m.value * 25.4 / Dpi(m);
    } else if (m.unit == kUnitInches) {
        mm = m.value * 25.4;
    }
    return TruncateToPrecision(mm, m.precision);
}

double ToPixels(const Measurement& m) {
    double px = m.value;
    if (m.unit == kUnitMillimetres) {
        px = Dpi(m) * m.value / 25.4;
    } else if (m.unit == kUnitInches) {
        px = Dpi(m) * m.value;
    }
    return TruncateToPrecision(px, m.precision);
}

double ToInches(const Measurement& m) {
    double in = m.value;
    if (m.unit == kUnitPixels) {
        in = m.value / Dpi(m);
    } else if (m.unit == kUnitMillimetres) {
        in = m.value * 10 / 254;
    }
    return TruncateToPrecision(in, m.precision);
}

std::u16string MillimetreText(const Measurement& m) { return FixedText(ToMillimetres(m), m.precision); }

std::u16string InchText(const Measurement& m) { return FixedText(ToInches(m), m.precision); }

bool IsSameSize(const Measurement& shown, const Measurement& stored) {
    if (stored.unit < kUnitPixels || stored.unit > kUnitInches) {
        return false;
    }
    double other = 0;
    if (shown.unit == kUnitMillimetres) {
        other = ToMillimetres(stored);
    } else if (shown.unit == kUnitInches) {
        other = TruncateToPrecision(ToInches(stored), stored.precision);
    } else {
        return false;
    }
    const double half = TenthPower(shown.precision + 1) / 2.0;
    const double difference = shown.value - other;
    return difference >= -half && difference <= half;
}

int RoundHalfUp(double value) {
    const double v = value + 0.5;
    if (!(v > -2147483648.0)) {
        return v != v ? 0 : INT_MIN;
    }
    if (v >= 2147483647.0) {
        return INT_MAX;
    }
    return static_cast<int>(v);
}
