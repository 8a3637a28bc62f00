// Paper lengths between pixels at 600 dpi, millimetres and inches.
#include <gtest/gtest.h>

#include "pages/paper/paper_units.h"

namespace {

Measurement M(PaperUnit unit, double value, int precision = 2) { return Measurement{600, unit, value, precision}; }

} // namespace

TEST(PaperUnits, ConversionsCutToThePrecision) {
    // Precision 2 keeps three decimals; precision 1 leaves the value alone.
    EXPECT_NEAR(ToPixels(M(PaperUnit::Millimetres, 210)), 4960.629, 0.0005);
    EXPECT_NEAR(ToPixels(M(PaperUnit::Millimetres, 210, 1)), 4960.6299212598, 1e-9);
    EXPECT_NEAR(ToPixels(M(PaperUnit::Inches, 8.5)), 5100.0, 1e-6);
    EXPECT_NEAR(ToMillimetres(M(PaperUnit::Pixels, 5100)), 215.9, 0.0005);
    EXPECT_NEAR(ToInches(M(PaperUnit::Millimetres, 254)), 10.0, 1e-4);
    EXPECT_NEAR(ToMillimetres(M(PaperUnit::Millimetres, 12.3456)), 12.345, 0.0005);
}

TEST(PaperUnits, Texts) {
    EXPECT_EQ(InchText(M(PaperUnit::Pixels, 8400)), u"14.00");
    EXPECT_EQ(MillimetreText(M(PaperUnit::Pixels, 4961)), u"210.02");
    EXPECT_EQ(MillimetreText(M(PaperUnit::Pixels, 4961, 1)), u"210.0");
}

TEST(PaperUnits, SameSize) {
    EXPECT_TRUE(IsSameSize(M(PaperUnit::Inches, 8.5), M(PaperUnit::Pixels, 5100)));
    EXPECT_FALSE(IsSameSize(M(PaperUnit::Millimetres, 216), M(PaperUnit::Pixels, 5100)));
    EXPECT_TRUE(IsSameSize(M(PaperUnit::Millimetres, 215.9), M(PaperUnit::Pixels, 5100)));
    EXPECT_TRUE(IsSameSize(M(PaperUnit::Millimetres, 210.0, 1), M(PaperUnit::Pixels, 4960.63)));
    // Only a shown length in millimetres or inches compares.
    EXPECT_FALSE(IsSameSize(M(PaperUnit::Pixels, 5100), M(PaperUnit::Pixels, 5100)));
    EXPECT_EQ(WholeUnits(4960.63), 4961);
    EXPECT_EQ(WholeUnits(7015.748), 7016);
}
