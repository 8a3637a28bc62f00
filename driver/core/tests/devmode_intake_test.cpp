// Device modes from outside: every size, hostile fields, the default device
// mode. Each buffer is exactly as large as claimed by the test, so the
// sanitizers catch any read beyond the caller's memory.
#include <gtest/gtest.h>

#include <memory>

#include "devdata/fill_devdata.h"
#include "pdev_fixture.h"
#include "devmode_fixture.h"

using namespace devmode;

namespace {

void ExpectSound(const DEVDATA& dd) {
    EXPECT_EQ(dd.zoom, 100);
    EXPECT_GE(dd.scale, 10);
    EXPECT_EQ(dd.pagesPerSheet, 1);
    EXPECT_EQ(dd.poster, 1);
    EXPECT_TRUE(dd.xDpi == 200 || dd.xDpi == 300);
    EXPECT_GT(dd.PrintableSurfacePixel[0], 0);
    EXPECT_GT(dd.PrintableSurfacePixel[1], 0);
    EXPECT_GT(dd.OrgSizePix[0], 0u);
}

} // namespace

TEST(DevmodeIntake, EverySizeFromZero) {
    std::vector<std::uint8_t> full = testdm::Bytes(testdm::Make(1, 300, 2));
    for (std::size_t n = 0; n <= kDevmodeSize + 8; ++n) {
        SCOPED_TRACE(n);
        // Exactly n bytes of caller memory, the header still claiming 5,064.
        auto caller = std::make_unique<std::uint8_t[]>(n == 0 ? 1 : n);
        std::copy_n(full.begin(), std::min(n, full.size()), caller.get());
        testpdev::Record rec;
        DEVDATA& dd = rec.dd();
        ASSERT_TRUE(FillDevData(rec.get(), ConstBytes(caller.get(), n)));
        ExpectSound(dd);
        EXPECT_EQ(dd.devmodeKept, n >= pub::kHeaderSize);
        if (n >= pub::kHeaderSize + 26) {
            EXPECT_EQ(rec.fax()->dev.faxPaperIndex, 1); // the public part was taken
        }
    }
}

TEST(DevmodeIntake, DeclaredSizesDecideWhatIsTaken) {
    PrinterDevmode dm = testdm::Make(1);
    Set(dm.priv(), priv::Zoom, 50);
    PrinterDevmode defaults;
    Set(defaults.priv(), priv::Zoom, 77);
    struct Case {
        int dmSize, dmDriverExtra;
        bool publicSeen;
        bool privateTaken;
    } cases[] = {
        {220, 4844, true, true},
        {220, 0, true, false},       // public only: the defaults stand for the private part
        {220, 4843, true, false},    // not our private part: not read
        {0, 0, false, false},        // declares nothing
        {65535, 65535, true, false}, // declares more than there is: the public part is there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dmSize << "+" << c.dmDriverExtra);
        Set(dm.bytes(), pub::dmSize, static_cast<std::int16_t>(c.dmSize));
        Set(dm.bytes(), pub::dmDriverExtra, static_cast<std::int16_t>(c.dmDriverExtra));
        DevmodeIntake in = TakeDevmode(testdm::Bytes(dm), defaults.priv());
        EXPECT_TRUE(in.taken);
        EXPECT_EQ(in.privateTaken, c.privateTaken);
        EXPECT_EQ(Get(in.dm.priv(), priv::Zoom), c.privateTaken ? 50 : 77);
        EXPECT_EQ(Get(in.dm.bytes(), pub::dmPaperSize), c.publicSeen ? 1 : 0);
        EXPECT_EQ(static_cast<std::uint16_t>(Get(in.dm.bytes(), pub::dmSize)), kPublicSize);
        EXPECT_EQ(static_cast<std::uint16_t>(Get(in.dm.bytes(), pub::dmDriverExtra)), kPrivateSize);
        testpdev::Record rec;
        DEVDATA& dd = rec.dd();
        FillDevData(rec.get(), testdm::Bytes(dm));
        ExpectSound(dd);
        EXPECT_TRUE(dd.devmodeKept);
    }
}

// Older public parts end before the fields they lack: each field the record
// holds is taken with its dmFields bit, the others are zero without theirs,
// and the private part follows wherever the public part ends.
TEST(DevmodeIntake, OlderFormsFieldByField) {
    const PrinterDevmode full = testdm::Make(11, 200, 2);
    struct Case {
        std::uint16_t specVersion, size;
        bool formName, mediaType;
    } cases[] = {{0x320, 148, false, false}, {0x400, 156, false, false}, {0x400, 200, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<std::uint8_t> whole = testdm::Bytes(full);
        Bytes b(whole);
        Set(b, pub::dmSpecVersion, static_cast<std::int16_t>(c.specVersion));
        Set(b, pub::dmSize, static_cast<std::int16_t>(c.size));
        Set(b, pub::dmFields, static_cast<std::uint32_t>(DM_ORIENTATION | DM_PAPERSIZE | DM_FORMNAME | DM_MEDIATYPE));
        Set(b, pub::dmFormName, u"A5");
        Set(b, pub::dmMediaType, 259u);
        Set(b.subspan(kPublicSize), priv::MultipleUp, 4);
        // The record as the older form holds it: its public bytes, then ours.
        std::vector<std::uint8_t> older(std::size_t{c.size} + kPrivateSize, 0);
        std::copy_n(whole.begin(), c.size, older.begin());
        std::copy_n(whole.begin() + kPublicSize, kPrivateSize, older.begin() + c.size);
        const DevmodeIntake in = TakeDevmode(older, {});
        ConstBytes pb = in.dm.bytes();
        EXPECT_EQ(Get(pb, pub::dmPaperSize), 11);
        EXPECT_EQ(Get(pb, pub::dmOrientation), 2);
        EXPECT_EQ(Get(pb, pub::dmFormName), c.formName ? u"A5" : u"");
        EXPECT_EQ(Get(pb, pub::dmMediaType), c.mediaType ? 259u : 0u);
        EXPECT_EQ(Get(pb, pub::dmFields),
                  DWORD{DM_ORIENTATION | DM_PAPERSIZE} | (c.formName ? DWORD{DM_FORMNAME} : 0) |
                      (c.mediaType ? DWORD{DM_MEDIATYPE} : 0));
        EXPECT_EQ(static_cast<std::uint16_t>(Get(pb, pub::dmSpecVersion)), kSpecVersion);
        EXPECT_TRUE(in.privateTaken);
        EXPECT_EQ(Get(in.dm.priv(), priv::MultipleUp), 4);
    }
}

TEST(DevmodeIntake, ZeroPrivatePartAndDefaultDevmodeAreValidated) {
    // The fax plug-in's record: public part only, private part all zero.
    PrinterDevmode dm = testdm::Make(9, 200);
    std::fill(dm.priv().begin(), dm.priv().end(), 0);
    testpdev::Record rec;
        DEVDATA& dd = rec.dd();
    FillDevData(rec.get(), testdm::Bytes(dm));
    ExpectSound(dd);
    EXPECT_EQ(dd.darkness, 0);
    EXPECT_EQ(dd.effects, 0u);
    EXPECT_EQ(dd.watermark.kind, 0);
    ASSERT_TRUE(dd.devmodeKept);
    EXPECT_EQ(Get(dd.devmode.priv(), priv::Signature), kPrivSignature);
    EXPECT_EQ(Get(dd.devmode.priv(), priv::ColorMode), 1);
    EXPECT_EQ(Get(dd.devmode.bytes(), pub::dmPrintQuality), 200);
    // No device mode at all (the printer default could not be read either).
    testpdev::Record recNone;
    DEVDATA& none = recNone.dd();
    FillDevData(recNone.get(), {});
    ExpectSound(none);
}

TEST(DevmodeIntake, HostileFieldsAreRepaired) {
    struct Case {
        const char* what;
        std::size_t off;
        bool isPrivate;
        std::int16_t value;
    } cases[] = {
        {"2 pages per sheet", priv::MultipleUp.offset, true, 2},
        {"4 pages per sheet", priv::MultipleUp.offset, true, 4},
        {"9 pages per sheet", priv::MultipleUp.offset, true, 9},
        {"poster", priv::MultipleUp.offset, true, 22},
        {"3 pages per sheet", priv::MultipleUp.offset, true, 3},
        {"negative pages per sheet", priv::MultipleUp.offset, true, -4},
        {"zoom 0", priv::Zoom.offset, true, 0},
        {"zoom 50", priv::Zoom.offset, true, 50},
        {"zoom 400", priv::Zoom.offset, true, 400},
        {"zoom -100", priv::Zoom.offset, true, -100},
        {"page order 9", priv::PageOrder.offset, true, 9},
        {"scale 0", pub::dmScale.offset, false, 0},
        {"scale 32767", pub::dmScale.offset, false, 32767},
        {"resolution 0", pub::dmYResolution.offset, false, 0},
        {"resolution -300", pub::dmYResolution.offset, false, -300},
        {"paper 0", pub::dmPaperSize.offset, false, 0},
        {"paper 32767", pub::dmPaperSize.offset, false, 32767},
        {"orientation 0", pub::dmOrientation.offset, false, 0},
        {"orientation 7", pub::dmOrientation.offset, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrinterDevmode dm = testdm::Make();
        Set(c.isPrivate ? dm.priv() : dm.bytes(), I16Field{c.off}, c.value);
        testpdev::Record rec;
        DEVDATA& dd = rec.dd();
        FillDevData(rec.get(), testdm::Bytes(dm));
        ExpectSound(dd);
        EXPECT_EQ(Get(dd.devmode.priv(), priv::MultipleUp), 1);
        EXPECT_EQ(Get(dd.devmode.priv(), priv::Zoom), 100);
    }
}

TEST(DevmodeIntake, FaxValidationOfPrivateFields) {
    PrinterDevmode dm = testdm::Make(37); // an envelope fed by hand
    Set(dm.priv(), priv::Thickness, 7);
    Set(dm.priv(), priv::Duplex, 3);
    Set(dm.priv(), priv::ScaleRadio, 401);
    Set(dm.priv(), priv::Mirror, 1);
    Set(dm.priv(), priv::Negative, 1);
    testpdev::Record rec;
        DEVDATA& dd = rec.dd();
    FillDevData(rec.get(), testdm::Bytes(dm));
    ConstBytes pv = dd.devmode.priv();
    EXPECT_EQ(Get(pv, priv::Thickness), 2);
    EXPECT_EQ(dd.darkness, 4);
    EXPECT_EQ(Get(pv, priv::Duplex), 1);
    EXPECT_EQ(Get(pv, priv::ScaleRadio), 100);
    EXPECT_EQ(Get(dd.devmode.bytes(), pub::dmDefaultSource), 4);
    EXPECT_EQ(dd.sourceCode, 1);
    EXPECT_EQ(dd.effects, kEffectMirror | kEffectNegative);
    // Thickness 3 and 4 pass the fax check but give the middle darkness.
    Set(dm.priv(), priv::Thickness, 4);
    FillDevData(rec.get(), testdm::Bytes(dm));
    EXPECT_EQ(dd.darkness, 1);
    Set(dm.priv(), priv::Thickness, 2);
    Set(dm.priv(), priv::TonerSavingMode, 1);
    FillDevData(rec.get(), testdm::Bytes(dm));
    EXPECT_EQ(dd.darkness, 0);
}

TEST(DevmodeIntake, WatermarkIntoTheRecord) {
    const SHORT darkness[] = {10, 30, 50, 70, 90, 50};
    for (SHORT index = 0; index <= 5; ++index) {
        PrinterDevmode dm = testdm::Make();
        Bytes w = dm.watermark();
        Set(w, wm::Kind, 1);
        Set(w, wm::Text, std::u16string(70, u'T'));
        Set(w, wm::Bold, 1);
        Set(w, wm::Italic, 1);
        Set(w, wm::Position, static_cast<std::int16_t>(index == 0 ? 5 : 3));
        Set(w, wm::DarknessIndex, index);
        Set(w, wm::Angle, -45);
        Set(dm.priv(), priv::FirstPageOnly, 1);
        testpdev::Record rec;
        DEVDATA& dd = rec.dd();
        FillDevData(rec.get(), testdm::Bytes(dm));
        EXPECT_EQ(dd.watermark.kind, 1);
        EXPECT_EQ(dd.watermark.darkness, darkness[index]);
        EXPECT_EQ(dd.watermark.style, 3);
        EXPECT_EQ(dd.watermark.angle, -45);
        EXPECT_EQ(dd.watermark.fontSize, 54);
        EXPECT_EQ(dd.watermark.notCentred, index == 0 ? 0u : 1u);
        EXPECT_EQ(std::u16string(dd.watermark.text), std::u16string(63, u'T'));
        EXPECT_EQ(std::u16string(dd.watermark.fontFace), u"Times New Roman");
        EXPECT_EQ(dd.watermark.firstPageOnly, 1u);
    }
    PrinterDevmode dm = testdm::Make();
    Set(dm.watermark(), wm::Kind, 2);
    Set(dm.watermark(), wm::BitmapPath, u"C:\\logo.bmp");
    testpdev::Record rec;
        DEVDATA& dd = rec.dd();
    FillDevData(rec.get(), testdm::Bytes(dm));
    EXPECT_EQ(dd.watermark.kind, 2);
    EXPECT_EQ(std::u16string(dd.watermark.bitmapPath), u"C:\\logo.bmp");
    EXPECT_EQ(dd.watermark.bitmapMode, 0u) << "covers unless the record asks for blending";
    // The blend flag is the 16-bit value at 790 of the record; the scale at 796 is not it.
    Bytes w = dm.watermark();
    w[790] = 1;
    w[796] = 0;
    FillDevData(rec.get(), testdm::Bytes(dm));
    EXPECT_EQ(dd.watermark.bitmapMode, 1u);
    Set(dm.watermark(), wm::Kind, 7);
    FillDevData(rec.get(), testdm::Bytes(dm));
    EXPECT_EQ(dd.watermark.kind, 0);
}
