// Conversions between pixels at 600 dpi, millimetres and inches, the cut by
// precision, the printed texts and the same-size test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "paper/paper_units.h"

namespace {

TEST(PaperUnits, ConversionsCutByPrecision) {
    struct Case {
        const char* what;
        double (*convert)(const Measurement&);
        Measurement in;
        double expected;
    };
    const Case cases[] = {
        // Precision 2 keeps three decimals in single precision.
        {"210 mm to pixels, precision 2", ToPixels, {600, kUnitMillimetres, 210, 2}, 4960.62939453125},
        {"297 mm to pixels, precision 2", ToPixels, {600, kUnitMillimetres, 297, 2}, 7015.74853515625},
        // Precision 1 leaves the value alone.
        {"210 mm to pixels, precision 1", ToPixels, {600, kUnitMillimetres, 210, 1}, 600 * 210 / 25.4},
        {"8.5 in to pixels", ToPixels, {600, kUnitInches, 8.5, 2}, 5100},
        {"pixels stay pixels", ToPixels, {600, kUnitPixels, 123.456789, 1}, 123.456789},
        {"5100 px to mm", ToMillimetres, {600, kUnitPixels, 5100, 1}, 5100 * 25.4 / 600},
        {"2 in to mm", ToMillimetres, {600, kUnitInches, 2, 2}, 50.8},
        {"254 mm to inches", ToInches, {600, kUnitMillimetres, 254, 2}, 10},
        {"8400 px to inches", ToInches, {600, kUnitPixels, 8400, 2}, 14},
        {"300 dpi pixels to inches", ToInches, {300, kUnitPixels, 600, 1}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.convert(c.in), c.expected, 1e-4) << c.what;
    }
    // Exactly the single-precision product, as the stored sizes hold it.
    EXPECT_EQ(ToPixels({600, kUnitMillimetres, 210, 2}), 4960.62939453125);
}

TEST(PaperUnits, TextsPrintTheConvertedValue) {
    EXPECT_EQ(InchText({600, kUnitPixels, 8400, 2}), u"14.00");
    EXPECT_EQ(InchText({600, kUnitPixels, 5100, 2}), u"8.50");
    EXPECT_EQ(MillimetreText({600, kUnitPixels, 4960.63, 1}), u"210.0");
    EXPECT_EQ(MillimetreText({600, kUnitPixels, 8409.449, 1}), u"356.0");
}

TEST(PaperUnits, SameSizeTest) {
    struct Case {
        Measurement shown;
        Measurement stored;
        bool same;
    };
    const Case cases[] = {
        {{600, kUnitInches, 8.5, 1}, {600, kUnitPixels, 5100, 1}, true},
        {{600, kUnitMillimetres, 216, 1}, {600, kUnitPixels, 5100, 1}, false}, // 216 mm is 5102.36 px
        {{600, kUnitMillimetres, 215.9, 1}, {600, kUnitPixels, 5100, 1}, true},
        {{600, kUnitMillimetres, 210, 1}, {600, kUnitPixels, 4960.63, 2}, true},
        {{600, kUnitMillimetres, 210.1, 1}, {600, kUnitPixels, 4960.63, 2}, false},
        {{600, kUnitPixels, 5100, 1}, {600, kUnitPixels, 5100, 1}, false}, // shown must be mm or inches
        {{600, 7, 5100, 1}, {600, kUnitPixels, 5100, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameSize(c.shown, c.stored), c.same) << c.shown.unit << " " << c.shown.value;
    }
}

TEST(PaperUnits, DamagedValuesStayDefined) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(TruncateToPrecision(nan, 2)));
    EXPECT_EQ(TruncateToPrecision(1e30, 2), 1e30);
    EXPECT_EQ(RoundHalfUp(nan), 0);
    EXPECT_EQ(RoundHalfUp(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundHalfUp(-1e30), std::numeric_limits<int>::min());
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(-0.7), 0); // truncated toward zero
    EXPECT_NEAR(ToInches({0, kUnitPixels, 600, 1}), 1, 1e-9) << "a zero dpi counts as 600";
}

} // namespace
