#include "printer/paper_geometry.h"

#include "model/locale_helpers.h"

#include <platform/bytes.h>
#include <platform_testing/temp_machine.h>

#include <gtest/gtest.h>

#include <vector>

using platform::GetU16LE;
using platform::GetU32LE;
using platform::PutU16LE;
using platform::PutU32LE;

namespace {

constexpr size_t kPriv = 220;

// A printer-build device record, freed at scope end.
struct Record {
    PDEV* pdev = AllocPDEV();
    ~Record() { FreePDEV(pdev); }
    DEVDATA& dd() { return pdev->dd; }
};

// The hooks work on the whole device mode; these tests write its bytes by offset.
BOOL Validate(std::vector<BYTE>& bytes)
{
    devmode::PrinterDevmode dm = devmode::PrinterDevmode::FromBytes(bytes);
    BOOL result = VaildateSetUIData(dm);
    dm.WriteTo(bytes);
    return result;
}

void Calc(Record& rec, const std::vector<BYTE>& bytes)
{
    CalcPaperSize(rec.pdev, devmode::PrinterDevmode::FromBytes(bytes));
}

std::vector<BYTE> Devmode(SHORT paper, SHORT width = 0, SHORT length = 0, SHORT feedOrient = 1)
{
    std::vector<BYTE> dm(5064, 0);
    PutU16LE(dm, 78, static_cast<WORD>(paper));
    PutU16LE(dm, 80, static_cast<WORD>(length));
    PutU16LE(dm, 82, static_cast<WORD>(width));
    PutU16LE(dm, kPriv + 300, static_cast<WORD>(feedOrient));
    return dm;
}

struct GeometryCase {
    const char* name;
    std::vector<BYTE> devmode;
    DWORD orientation;
    SHORT pagesPerSheet;
    BYTE poster;
    double zoom;
    // Expected.
    SHORT paperId, code;
    LONG whole[2], printable[2];
    DWORD org[2];
    DWORD banding;
};

TEST(PaperGeometry, Table)
{
    platform_testing::TempMachine machine;
    const GeometryCase cases[] = {
        {"A4 portrait", Devmode(9), 1, 1, 1, 100, 9, 1, {4960, 7015}, {4736, 6784}, {4736, 6784}, 0},
        {"Letter landscape", Devmode(1), 2, 1, 1, 100, 1, 2, {6600, 5100}, {6368, 4864}, {6368, 4864}, 0},
        {"A5 fed short edge first", Devmode(11, 0, 0, 2), 1, 1, 1, 100, 11, 18, {3496, 4960}, {3264, 4736},
         {3264, 4736}, 0},
        {"A5 fed normally", Devmode(11), 1, 1, 1, 100, 11, 11, {3496, 4960}, {3264, 4736}, {3264, 4736}, 0},
        {"custom 105 x 235 mm", Devmode(276, 1050, 2350), 1, 1, 1, 100, 276, 0, {2480, 5551}, {2272, 5344},
         {2272, 5344}, 0},
        {"A4 4-up", Devmode(9), 1, 4, 1, 100, 9, 1, {4960, 7015}, {2360, 3384}, {4736, 6784}, 0},
        {"A4 9-up", Devmode(9), 1, 9, 1, 100, 9, 1, {4960, 7015}, {1568, 2256}, {4736, 6784}, 0},
        {"A4 poster", Devmode(9), 1, 1, 2, 200, 9, 1, {4960, 7015}, {9472, 13568}, {4736, 6784}, 1},
        {"A4 zoom 150", Devmode(9), 1, 1, 1, 150, 9, 1, {4960, 7015}, {7104, 10176}, {4736, 6784}, 1},
        {"A4 zoom 50", Devmode(9), 1, 1, 1, 50, 9, 1, {4960, 7015}, {2368, 3392}, {2368, 3392}, 0},
    };
    for (const GeometryCase& c : cases) {
        Record record;
        DEVDATA& rec = record.dd();
        rec.xDpi = rec.yDpi = 600;
        rec.orientation = c.orientation;
        rec.pagesPerSheet = c.pagesPerSheet;
        rec.poster = c.poster;
        rec.zoom = c.zoom;
        Calc(record, c.devmode);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rec.paperId, c.paperId);
        EXPECT_EQ(rec.devicePaperCode, c.code);
        EXPECT_EQ(rec.EntireSurfacePixel[0], c.whole[0]);
        EXPECT_EQ(rec.EntireSurfacePixel[1], c.whole[1]);
        EXPECT_EQ(rec.PrintableSurfacePixel[0], c.printable[0]);
        EXPECT_EQ(rec.PrintableSurfacePixel[1], c.printable[1]);
        EXPECT_EQ(rec.OrgSizePix[0], c.org[0]);
        EXPECT_EQ(rec.OrgSizePix[1], c.org[1]);
        EXPECT_EQ(rec.sendPageFormat[0], c.org[0]);
        EXPECT_EQ(rec.sendPageFormat[1], c.org[1]);
        EXPECT_EQ(rec.banding, c.banding);
        if (c.pagesPerSheet != 1) {
            EXPECT_EQ(rec.PrintableSurfacePixel[0] % 8, 0);
            EXPECT_EQ(rec.PrintableSurfacePixel[1] % 8, 0);
        }
    }
}

TEST(PaperGeometry, ValidationRepairsOutOfRangeValues)
{
    platform_testing::TempMachine machine;
    std::vector<BYTE> dm = Devmode(256, 100, 9999);
    PutU16LE(dm, kPriv + 6, 3);               // Duplex
    PutU32LE(dm, kPriv + 276, 401);           // ScaleRadio
    PutU16LE(dm, kPriv + 280, 3);             // MultipleUp
    PutU16LE(dm, kPriv + 1952, 5);            // Thickness
    PutU16LE(dm, kPriv + 1956, 24);           // zoom
    PutU16LE(dm, 88, 7);                      // dmDefaultSource
    ASSERT_TRUE(Validate(dm));
    EXPECT_EQ(GetU32LE(dm, kPriv), 0x56495250u); // "PRIV"
    EXPECT_EQ(GetU16LE(dm, kPriv + 4), 1);
    EXPECT_EQ(GetU16LE(dm, kPriv + 6), 1);
    EXPECT_EQ(GetU32LE(dm, kPriv + 276), 100u);
    EXPECT_EQ(GetU16LE(dm, kPriv + 280), 1);
    EXPECT_EQ(GetU16LE(dm, kPriv + 1952), 2);
    EXPECT_EQ(GetU16LE(dm, kPriv + 1956), 100);
    EXPECT_EQ(GetU16LE(dm, 78), 256);
    EXPECT_EQ(GetU16LE(dm, 82), 750);  // an own width below 750: the narrowest
    EXPECT_EQ(GetU16LE(dm, 80), 3560); // an own length above 3560: the longest
    EXPECT_EQ(GetU16LE(dm, 88), 7);    // not a paper fed by hand

    // A paper of the plug-in's list this table lacks takes the plug-in's size.
    dm = Devmode(276, 2100, 2970);
    ASSERT_TRUE(Validate(dm));
    EXPECT_EQ(GetU16LE(dm, 82), 1050);
    EXPECT_EQ(GetU16LE(dm, 80), 2350);
}

TEST(PaperGeometry, ValidationKeepsValuesInRange)
{
    platform_testing::TempMachine machine;
    std::vector<BYTE> dm = Devmode(276, 1050, 2350);
    PutU16LE(dm, kPriv + 6, 5);
    PutU32LE(dm, kPriv + 276, 25);
    PutU16LE(dm, kPriv + 280, 22); // poster stays
    PutU16LE(dm, kPriv + 1952, 4);
    PutU16LE(dm, kPriv + 1956, 400);
    ASSERT_TRUE(Validate(dm));
    EXPECT_EQ(GetU16LE(dm, kPriv + 6), 5);
    EXPECT_EQ(GetU32LE(dm, kPriv + 276), 25u);
    EXPECT_EQ(GetU16LE(dm, kPriv + 280), 22);
    EXPECT_EQ(GetU16LE(dm, kPriv + 1952), 4);
    EXPECT_EQ(GetU16LE(dm, kPriv + 1956), 400);
    EXPECT_EQ(GetU16LE(dm, 82), 1050);
    EXPECT_EQ(GetU16LE(dm, 80), 2350);

    Record record;
    DEVDATA& rec = record.dd();
    rec.xDpi = rec.yDpi = 600;
    rec.orientation = 1;
    rec.pagesPerSheet = 1;
    rec.poster = 2;
    rec.zoom = 200;
    Calc(record, dm);
    EXPECT_EQ(rec.banding, 1u);
}

TEST(PaperGeometry, PaperFedByHandGetsManualFeed)
{
    platform_testing::TempMachine machine;
    std::vector<BYTE> envelope = Devmode(20);
    PutU16LE(envelope, 88, 1);
    ASSERT_TRUE(Validate(envelope));
    EXPECT_EQ(GetU16LE(envelope, 88), 4);

    // A size not named by dmFields: the paper's number says it.
    std::vector<BYTE> a4 = Devmode(9, 100, 100);
    PutU16LE(a4, 88, 1);
    ASSERT_TRUE(Validate(a4));
    EXPECT_EQ(GetU16LE(a4, 88), 1);
    EXPECT_EQ(GetU16LE(a4, 82), 2100);
}

// A job's device mode straight from an application is brought to what the
// plug-in lists, as its merge brings it: copies 1 to 999, the listed
// resolutions, sources and media, a listed paper or an own size.
TEST(PaperGeometry, ValidationBringsRequestsToWhatIsListed)
{
    platform_testing::TempMachine machine;
    struct Case {
        const char* what;
        size_t offset;
        DWORD in;
        DWORD expected;
    } cases[] = {
        {"copies -5", 86, 0xFFFB, 1},        {"copies 10000", 86, 10000, 999},   {"copies 999", 86, 999, 999},
        {"quality -9", 90, 0xFFF7, 600},     {"quality 32000", 90, 32000, 1200}, {"quality high", 90, 0xFFFC, 1200},
        {"source 999", 88, 999, 7},          {"source manual", 88, 4, 4},        {"media 0xFFFF", 196, 0xFFFF, 1},
        {"media labels", 196, 261, 261},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> dm = Devmode(9);
        if (c.offset == 196) {
            PutU32LE(dm, c.offset, c.in);
        } else {
            PutU16LE(dm, c.offset, static_cast<WORD>(c.in));
        }
        ASSERT_TRUE(Validate(dm));
        EXPECT_EQ(c.offset == 196 ? GetU32LE(dm, c.offset) : GetU16LE(dm, c.offset), c.expected);
    }
    // Width and length named override the paper's number.
    std::vector<BYTE> own = Devmode(9, 1000, 1500);
    PutU32LE(own, 72, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
    ASSERT_TRUE(Validate(own));
    EXPECT_EQ(GetU16LE(own, 78), 256);
    EXPECT_EQ(GetU16LE(own, 82), 1000);
    EXPECT_EQ(GetU16LE(own, 80), 1500);
    // A paper nobody lists is the locale's.
    for (SHORT paper : {SHORT{9999}, SHORT{-1}, SHORT{300}}) {
        std::vector<BYTE> unknown = Devmode(paper);
        ASSERT_TRUE(Validate(unknown));
        EXPECT_EQ(GetU16LE(unknown, 78), IsMetricLocale() ? 9 : 1) << paper;
    }
}

} // namespace
