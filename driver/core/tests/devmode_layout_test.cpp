// The private part is a stored format: its bytes are pinned here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devmode_fixture.h"

using namespace devmode;

namespace {

std::vector<std::uint8_t> Slice(ConstBytes b, std::size_t off, std::size_t n) {
    return std::vector<std::uint8_t>(b.begin() + off, b.begin() + off + n);
}

std::vector<std::uint8_t> Wide(const std::string& ascii) {
    std::vector<std::uint8_t> out;
    for (char c : ascii) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

} // namespace

TEST(PrivateDevmodeLayout, DefaultPrivatePartPinnedBytes) {
    std::vector<std::uint8_t> p(kPrivateSize, 0xEE);
    WriteDefaultPrivatePart(p, u"Fav", u"None");
    struct Pin {
        std::size_t off;
        std::vector<std::uint8_t> bytes;
    } pins[] = {
        {0, {'P', 'R', 'I', 'V'}},
        {4, {1, 0, 1, 0, 0, 0, 0, 0}},           // ColorMode 1, Duplex 1, DuplexIndex 0, Opposite 0
        {272, {0, 0, 0, 0, 100, 0, 0, 0, 1, 0}}, // ScaleFlag, ScaleRadio 100, MultipleUp 1
        {300, {1, 0}},                           // FeedOrient
        {322, {1, 0}},                           // MarginsAutoFit
        {336, Wide("Fav")},
        {848, {26, 0}},                          // FavoriteIndex
        {914, {1, 0, 3, 0}},                     // ColorTemperature, GammaCorrection
        {1952, {1, 0, 0, 0, 100, 0}},            // Thickness, Negative, zoom
        {1960 + 4, Wide("None")},                // watermark name
        {1960 + 200, Wide("Times New Roman")},   // watermark font
        {1960 + 784, {54, 0}},                   // font size
        {1960 + 796, {100, 0, 5, 0}},            // bitmap scale, position
        {1960 + 810, {50, 0, 50, 0, 1, 0}},      // x, y, darkness index
        {3302, Wide("Times New Roman")},
        {3366, {9, 0, 1, 0, 0, 0}},              // header size, bold, italic
        {3404, {0x60, 0x13, 0x67, 0x1B}},        // custom paper 1: 4960 x 7015
        {3404 + 4, Wide("Custom 1")},
        {3404 + 19 * 72 + 4, Wide("Custom 20")},
        {3404 + 19 * 72 + 56, {0, 0, 0, 0}},     // id of the last entry
    };
    for (const Pin& pin : pins) {
        EXPECT_EQ(Slice(p, pin.off, pin.bytes.size()), pin.bytes) << "offset " << pin.off;
    }
    // Everything not set by a default is zero, the reserved areas included.
    EXPECT_EQ(Slice(p, 12, 256), std::vector<std::uint8_t>(256, 0));
    EXPECT_EQ(p[kPrivateSize - 1], 0);
}

TEST(PrivateDevmodeLayout, FieldsEndWhereTheNextBegins) {
    EXPECT_EQ(priv::FavoriteName.offset + priv::FavoriteName.size(), priv::FavoriteIndex.offset);
    EXPECT_EQ(priv::InputImage.offset + priv::InputImage.size(), priv::ScreenType.offset);
    EXPECT_EQ(priv::WatermarkData.offset + priv::WatermarkData.size, priv::WatermarkEditValue.offset);
    EXPECT_EQ(priv::OverlayFileName.offset + priv::OverlayFileName.size(), priv::HeaderFontName.offset);
    EXPECT_EQ(priv::PrintItems.offset + priv::PrintItems.size(), priv::Reserved2.offset);
    EXPECT_EQ(priv::CustomPaperSize.offset + priv::CustomPaperSize.size, kPrivateSize);
    EXPECT_EQ(wm::DarknessIndex.offset + 2, kWatermarkSize);
    EXPECT_EQ(cpaper::LengthF.offset + 4, kCustomPaperSize);
    EXPECT_EQ(kDevmodeSize, 5064u);
}

TEST(PrivateDevmodeLayout, CustomPaperRecordFieldByField) {
    std::vector<std::uint8_t> rec(kCustomPaperSize, 0);
    Set(rec, cpaper::Width, 2000);
    Set(rec, cpaper::Length, 3000);
    Set(rec, cpaper::Name, u"Card");
    Set(rec, cpaper::PaperId, 288);
    Set(rec, cpaper::Unit, 1);
    Set(rec, cpaper::WidthF, 2000.0f);
    std::vector<std::uint8_t> expect(kCustomPaperSize, 0);
    std::vector<std::uint8_t> head = {0xD0, 0x07, 0xB8, 0x0B, 'C', 0, 'a', 0, 'r', 0, 'd', 0};
    std::copy(head.begin(), head.end(), expect.begin());
    std::vector<std::uint8_t> tail = {0x20, 0x01, 0, 0, 1, 0, 0, 0, 0x00, 0x00, 0xFA, 0x44};
    std::copy(tail.begin(), tail.end(), expect.begin() + 56);
    EXPECT_EQ(rec, expect);
    EXPECT_EQ(Get(rec, cpaper::Name), u"Card");
    EXPECT_FLOAT_EQ(Get(rec, cpaper::WidthF), 2000.0f);
}

TEST(PrivateDevmodeLayout, TextFieldsAreCutAndNeverReadPastTheirEnd) {
    std::vector<std::uint8_t> rec(kWatermarkSize, 0);
    std::u16string longName(40, u'x');
    ASSERT_TRUE(Set(rec, wm::Name, longName));
    EXPECT_EQ(Get(rec, wm::Name), std::u16string(32, u'x'));
    EXPECT_EQ(rec[68], 0);
    // Without any terminator the read stops at the field's end.
    std::fill(rec.begin() + wm::FontFace.offset, rec.begin() + wm::FontFace.offset + 64, 'a');
    EXPECT_EQ(Get(rec, wm::FontFace).size(), 32u);
    ASSERT_TRUE(TerminateText(rec, wm::FontFace));
    EXPECT_EQ(rec[wm::FontFace.offset + 62], 0);
    // A field beyond a short record is neither read nor written.
    std::vector<std::uint8_t> shortRec(10, 0);
    EXPECT_FALSE(Set(shortRec, wm::Name, u"abc"));
    EXPECT_EQ(Get(shortRec, wm::Name), u"");
    EXPECT_EQ(Get(shortRec, wm::FontSize), 0);
}

TEST(PrivateDevmodeLayout, RangeRulesRepairOutOfRangeValues) {
    struct Case {
        const char* what;
        std::size_t off;
        bool wide;
        std::int64_t value;
        std::int64_t expect;
    } cases[] = {
        {"ScaleRadio low", priv::ScaleRadio.offset, true, 24, 100},
        {"ScaleRadio ok", priv::ScaleRadio.offset, true, 400, 400},
        {"OutputSize negative", priv::OutputSize.offset, true, -1, 0},
        {"MultipleUp 24", priv::MultipleUp.offset, false, 24, 1},
        {"FeedOrient 0", priv::FeedOrient.offset, false, 0, 1},
        {"LeftRight -1182", priv::LeftRight.offset, false, -1182, 0},
        {"LeftRight -1181", priv::LeftRight.offset, false, -1181, -1181},
        {"FavoriteIndex 30", priv::FavoriteIndex.offset, false, 30, 26},
        {"ImageType second half 4", priv::ImageType.offset + 2, false, 4, 0},
        {"Shadows[3] 4", priv::Shadows.offset + 6, false, 4, 0},
        {"GammaCorrection 5", priv::GammaCorrection.offset, false, 5, 3},
        {"Thickness 3", priv::Thickness.offset, false, 3, 1},
        {"HeaderColor", priv::HeaderColor.offset, true, 0x1000000, 0},
        {"HeaderBold 2", priv::HeaderBold.offset, false, 2, 1},
        {"PrintItems position 6", priv::PrintItems.offset + 2, false, 6, 0},
        {"custom width 1799", priv::CustomPaperEntry(5).offset, false, 1799, 4960},
        {"custom length 8401", priv::CustomPaperEntry(19).offset + 2, false, 8401, 7015},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> p(kPrivateSize, 0);
        WriteDefaultPrivatePart(p, u"F", u"N");
        if (c.wide) {
            Set(p, I32Field{c.off}, static_cast<std::int32_t>(c.value));
        } else {
            Set(p, I16Field{c.off}, static_cast<std::int16_t>(c.value));
        }
        for (const RangeRule& rule : PrivateRangeRules()) {
            ApplyRangeRule(p, rule);
        }
        std::int64_t got = c.wide ? Get(p, I32Field{c.off}) : Get(p, I16Field{c.off});
        EXPECT_EQ(got, c.expect) << c.what;
    }
    struct WmCase {
        std::size_t off;
        bool wide;
        std::int64_t value;
        std::int64_t expect;
    } wmCases[] = {
        {wm::Id.offset, false, 33, 0},         {wm::FontSize.offset, false, 5, 72},
        {wm::Angle.offset, false, -91, 0},     {wm::BitmapScale.offset, false, 1001, 0},
        {wm::Position.offset, false, 11, 0},   {wm::TextColor.offset, true, 0x1000000, 0x33FF},
        {wm::Field808.offset, false, 8, 0},    {wm::Angle.offset, false, -90, -90},
    };
    for (const WmCase& c : wmCases) {
        std::vector<std::uint8_t> rec(kWatermarkSize, 0);
        WriteDefaultWatermark(rec, u"N");
        if (c.wide) {
            Set(rec, U32Field{c.off}, static_cast<std::uint32_t>(c.value));
        } else {
            Set(rec, I16Field{c.off}, static_cast<std::int16_t>(c.value));
        }
        for (const RangeRule& rule : WatermarkRangeRules()) {
            ApplyRangeRule(rec, rule);
        }
        std::int64_t got = c.wide ? std::int64_t{Get(rec, U32Field{c.off})} : Get(rec, I16Field{c.off});
        EXPECT_EQ(got, c.expect) << "watermark offset " << c.off;
    }
}

TEST(PrivateDevmodeLayout, DefaultsLieInsideTheirRanges) {
    std::vector<std::uint8_t> p(kPrivateSize, 0);
    WriteDefaultPrivatePart(p, u"F", u"N");
    std::vector<std::uint8_t> before = p;
    for (const RangeRule& rule : PrivateRangeRules()) {
        EXPECT_FALSE(ApplyRangeRule(p, rule)) << "offset " << rule.offset;
        EXPECT_LT(rule.offset, kPrivateSize);
    }
    EXPECT_EQ(p, before);
}

TEST(PrinterDevmodeRecord, PublicPartFieldByField) {
    DEVMODEW in{};
    in.dmDeviceName[0] = u'Z';
    in.dmSize = 220;
    in.dmDriverExtra = 4844;
    in.dmFields = DM_PAPERSIZE | DM_SCALE;
    in.dmPaperSize = DMPAPER_A4;
    in.dmScale = 75;
    in.dmFormName[31] = u'!';
    in.dmMediaType = 0x11223344;
    in.dmPanningHeight = 7;
    PrinterDevmode dm;
    dm.SetPublic(in);
    ConstBytes b = dm.bytes();
    EXPECT_EQ(Slice(b, 0, 2), (std::vector<std::uint8_t>{'Z', 0}));
    EXPECT_EQ(Slice(b, 68, 8), (std::vector<std::uint8_t>{0xDC, 0, 0xEC, 0x12, 0x12, 0, 0, 0}));
    EXPECT_EQ(Slice(b, 78, 2), (std::vector<std::uint8_t>{9, 0}));
    EXPECT_EQ(Slice(b, 84, 2), (std::vector<std::uint8_t>{75, 0}));
    EXPECT_EQ(Slice(b, 164, 2), (std::vector<std::uint8_t>{'!', 0}));
    EXPECT_EQ(Slice(b, 196, 4), (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(b[216], 7);
    DEVMODEW out = dm.Public();
    EXPECT_EQ(out.dmScale, 75);
    EXPECT_EQ(out.dmMediaType, 0x11223344u);
    EXPECT_EQ(out.dmFormName[31], u'!');
    EXPECT_EQ(out.dmFields, static_cast<DWORD>(DM_PAPERSIZE | DM_SCALE));
}

TEST(PrinterDevmodeRecord, ReadAndWriteBytes) {
    PrinterDevmode full = testdm::Make();
    EXPECT_TRUE(full.IsFullFormat());
    std::vector<std::uint8_t> out(kDevmodeSize - 1, 0xAA);
    EXPECT_FALSE(full.WriteTo(out));
    EXPECT_EQ(out, std::vector<std::uint8_t>(kDevmodeSize - 1, 0xAA));
    std::vector<std::uint8_t> bytes = testdm::Bytes(full);
    // A short source leaves the rest zero; a long one is cut at 5,064 bytes.
    PrinterDevmode part = PrinterDevmode::FromBytes(ConstBytes(bytes).first(300));
    EXPECT_EQ(Get(part.priv(), priv::Signature), kPrivSignature);
    EXPECT_EQ(Get(part.priv(), priv::Zoom), 0);
    bytes.push_back(1);
    PrinterDevmode again = PrinterDevmode::FromBytes(bytes);
    EXPECT_TRUE(std::equal(again.bytes().begin(), again.bytes().end(), full.bytes().begin()));
    Set(again.priv(), priv::Signature, 0u);
    EXPECT_FALSE(again.IsFullFormat());
}
