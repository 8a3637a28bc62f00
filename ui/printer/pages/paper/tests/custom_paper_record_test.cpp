// The 72-byte custom paper record, byte for byte, and the sizes and texts of
// the custom paper dialog's fields.
#include <gtest/gtest.h>

#include <string>

#include "pages/paper/custom_paper_record.h"

namespace {

std::string Hex(const CustomPaperRecord& record) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : record) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(CustomPaperRecord, NewPaperIsA4WrittenFieldByField) {
    const CustomPaper paper = DefaultCustomPaper(u"Untitled", 288, PaperUnit::Millimetres);
    EXPECT_EQ(paper.width, 4961);
    EXPECT_EQ(paper.length, 7016);
    EXPECT_EQ(Hex(EncodeCustomPaper(paper)),
              "6113"                                               // width 4,961 pixels
              "681b"                                               // length 7,016 pixels
              "55006e007400690074006c0065006400"                   // "Untitled"
              "000000000000000000000000000000000000000000000000"   // the rest of the 26 units
              "000000000000000000000000"
              "20010000"                                           // id 288
              "01000000"                                           // millimetres
              "09059b45"                                           // 4,960.629 as single precision
              "fd3ddb45");                                         // 7,015.7485
}

TEST(CustomPaperRecord, DecodesWhatItEncodesAndCutsLongNames) {
    CustomPaper paper = MakeCustomPaper(5100, 8400, u"Legal for labels", 351, PaperUnit::Inches);
    CustomPaper back = DecodeCustomPaper(EncodeCustomPaper(paper));
    EXPECT_EQ(back.width, 5100);
    EXPECT_EQ(back.length, 8400);
    EXPECT_EQ(back.name, u"Legal for labels");
    EXPECT_EQ(back.id, 351);
    EXPECT_EQ(back.unit, 2);
    EXPECT_EQ(back.widthF, 5100.0f);
    EXPECT_EQ(back.lengthF, 8400.0f);

    paper.name = u"abcdefghijklmnopqrstuvwxyz0123";
    EXPECT_EQ(DecodeCustomPaper(EncodeCustomPaper(paper)).name, u"abcdefghijklmnopqrstuvwx");
}

TEST(CustomPaperRecord, DamagedSizesGiveWayToTheWholePixels) {
    CustomPaperRecord record = EncodeCustomPaper(MakeCustomPaper(3000, 4000, u"x", 288, PaperUnit::Millimetres));
    record[64 + 3] = 0x7F; // width: not a number
    record[64 + 2] = 0xC0;
    record[68 + 3] = 0x7F; // length: 1.7e38
    record[68 + 2] = 0x00;
    const CustomPaper paper = DecodeCustomPaper(record);
    EXPECT_EQ(paper.widthF, 3000.0f);
    EXPECT_EQ(paper.lengthF, 4000.0f);
    EXPECT_EQ(PaperWidthTenths(paper), 1270);
}

TEST(CustomPaperRecord, WholePixelsRoundHalfUp) {
    const CustomPaper paper = MakeCustomPaper(2999.5, 4499.49, u"", 288, PaperUnit::Millimetres);
    EXPECT_EQ(paper.width, 3000);
    EXPECT_EQ(paper.length, 4499);
}

TEST(CustomPaperRecord, FieldTextsInEachUnit) {
    const CustomPaper a4 = DefaultCustomPaper(u"", 288, PaperUnit::Millimetres);
    const CustomPaper largestMm = LargestCustomPaper(u"", 288, PaperUnit::Millimetres);
    const CustomPaper largestIn = LargestCustomPaper(u"", 288, PaperUnit::Inches);
    struct Case {
        const CustomPaper* paper;
        PaperUnit unit;
        bool comma;
        std::u16string width;
        std::u16string length;
    };
    const Case cases[] = {
        {&a4, PaperUnit::Millimetres, false, u"210.0", u"297.0"},
        {&a4, PaperUnit::Inches, false, u"8.27", u"11.69"},
        {&largestMm, PaperUnit::Millimetres, false, u"216.0", u"356.0"},
        // 356 mm is 14.015 inches: the inch field reads 14.00, not 14.02.
        {&largestMm, PaperUnit::Inches, false, u"8.50", u"14.00"},
        {&largestIn, PaperUnit::Inches, false, u"8.50", u"14.00"},
        {&largestIn, PaperUnit::Inches, true, u"8,50", u"14,00"},
        {&a4, PaperUnit::Millimetres, true, u"210,0", u"297,0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidthFieldText(*c.paper, c.unit, c.comma), c.width);
        EXPECT_EQ(LengthFieldText(*c.paper, c.unit, c.comma), c.length);
    }
}

TEST(CustomPaperRecord, DevmodeSizesInTenthsOfAMillimetre) {
    const CustomPaper a4 = DefaultCustomPaper(u"", 288, PaperUnit::Millimetres);
    EXPECT_EQ(PaperWidthTenths(a4), 2100);
    EXPECT_EQ(PaperLengthTenths(a4), 2970);
    const CustomPaper legal = LargestCustomPaper(u"", 288, PaperUnit::Inches);
    EXPECT_EQ(PaperWidthTenths(legal), 2159);
    EXPECT_EQ(PaperLengthTenths(legal), 3556);
}

TEST(CustomPaperRecord, LimitsPerUnit) {
    struct Case {
        PaperUnit unit;
        float widthMax, widthMin, lengthMax, lengthMin;
        int decimals;
    };
    const Case cases[] = {
        {PaperUnit::Millimetres, 216.0001f, 74.9999f, 356.0001f, 147.9999f, 1},
        {PaperUnit::Inches, 8.5001f, 2.9599f, 14.0001f, 5.8299f, 2},
        {PaperUnit::Pixels, 8.5001f, 2.9599f, 14.0001f, 5.8299f, 2}, // any unit but millimetres is inches
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidthRange(c.unit).maximum, c.widthMax);
        EXPECT_EQ(WidthRange(c.unit).minimum, c.widthMin);
        EXPECT_EQ(LengthRange(c.unit).maximum, c.lengthMax);
        EXPECT_EQ(LengthRange(c.unit).minimum, c.lengthMin);
        EXPECT_EQ(FieldDecimals(c.unit), c.decimals);
    }
    EXPECT_EQ(UnitOfCode(1), PaperUnit::Millimetres);
    EXPECT_EQ(UnitOfCode(0), PaperUnit::Inches);
    EXPECT_EQ(UnitOfCode(2), PaperUnit::Inches);
}

} // namespace
