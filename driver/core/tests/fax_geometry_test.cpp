// Page geometry of the fax build over paper x resolution x orientation.
#include <gtest/gtest.h>

#include "devdata/fax_tables.h"
#include "devdata/fill_devdata.h"
#include "pdev_fixture.h"
#include "devdata/paper_table.h"
#include "devmode_fixture.h"

using namespace devmode;

namespace {

struct Geometry {
    std::int16_t paper;
    std::int16_t yRes;
    std::int16_t orient;
    LONG entireW, entireH, printW, printH;
    SHORT paperIndex, resIndex;
    DWORD faxW, faxH;
};

// Expected values worked out by hand from the paper and fax tables.
const Geometry kGeometry[] = {
    {9, 100, 1, 1654, 2340, 1632, 2338, 0, 0, 1728, 1169},
    {9, 100, 2, 2340, 1654, 2336, 1654, 0, 0, 1728, 1169},
    {9, 200, 1, 1654, 2340, 1632, 2338, 0, 1, 1728, 2338},
    {9, 200, 2, 2340, 1654, 2336, 1654, 0, 1, 1728, 2338},
    {9, 400, 1, 1654, 2340, 1632, 2338, 0, 2, 1728, 4677},
    {9, 400, 2, 2340, 1654, 2336, 1654, 0, 2, 1728, 4677},
    {9, 300, 1, 2480, 3508, 2464, 3507, 0, 3, 2592, 3507},
    {9, 300, 2, 3508, 2480, 3488, 2480, 0, 3, 2592, 3507},
    {1, 200, 1, 1700, 2200, 1696, 2200, 1, 1, 1728, 2200},
    {1, 200, 2, 2200, 1700, 2176, 1700, 1, 1, 1728, 2200},
    {1, 100, 2, 2200, 1700, 2176, 1700, 1, 0, 1728, 1100},
    {1, 300, 1, 2550, 3300, 2528, 3300, 1, 3, 2592, 3300},
    {5, 200, 1, 1700, 2800, 1696, 2800, 2, 1, 1728, 2800},
    {5, 200, 2, 2800, 1700, 2784, 1700, 2, 1, 1728, 2800},
    {5, 400, 1, 1700, 2800, 1696, 2800, 2, 2, 1728, 5600},
    {5, 300, 2, 4200, 2550, 4192, 2550, 2, 3, 2592, 4200},
    // Papers a fax cannot carry are drawn as A4.
    {11, 200, 1, 1654, 2340, 1632, 2338, 0, 1, 1728, 2338},
    {13, 400, 2, 2340, 1654, 2336, 1654, 0, 2, 1728, 4677},
    // An unknown resolution is standard, drawn at 200 dpi.
    {9, 150, 1, 1654, 2340, 1632, 2338, 0, 0, 1728, 1169},
};

} // namespace

TEST(FaxGeometry, PaperResolutionOrientationTable) {
    for (const Geometry& g : kGeometry) {
        SCOPED_TRACE(testing::Message() << "paper " << g.paper << " res " << g.yRes << " orient " << g.orient);
        testpdev::Record rec;
        DEVDATA& dd = rec.dd();
        ASSERT_TRUE(FillDevData(rec.get(), testdm::Bytes(testdm::Make(g.paper, g.yRes, g.orient))));
        DWORD dpi = g.yRes == 300 ? 300 : 200;
        EXPECT_EQ(dd.xDpi, dpi);
        EXPECT_EQ(dd.yDpi, dpi);
        EXPECT_EQ(dd.printQuality, static_cast<SHORT>(dpi));
        EXPECT_EQ(dd.EntireSurfacePixel[0], g.entireW);
        EXPECT_EQ(dd.EntireSurfacePixel[1], g.entireH);
        EXPECT_EQ(dd.PrintableSurfacePixel[0], g.printW);
        EXPECT_EQ(dd.PrintableSurfacePixel[1], g.printH);
        EXPECT_EQ(dd.OrgSizePix[0], static_cast<DWORD>(g.printW));
        EXPECT_EQ(dd.sendPageFormat[1], static_cast<DWORD>(g.printH));
        // The 8-bit page buffer holds one byte per printable pixel.
        EXPECT_EQ(static_cast<std::int64_t>(dd.PrintableSurfacePixel[0]) * dd.PrintableSurfacePixel[1],
                  std::int64_t{g.printW} * g.printH);
        EXPECT_EQ(rec.fax()->dev.faxPaperIndex, g.paperIndex);
        EXPECT_EQ(rec.fax()->dev.faxResolutionIndex, g.resIndex);
        EXPECT_EQ(rec.fax()->dev.FaxSettings[0], g.resIndex);
        EXPECT_EQ(rec.fax()->dev.faxWidth, g.faxW);
        EXPECT_EQ(rec.fax()->dev.faxHeight, g.faxH);
        EXPECT_EQ(dd.paperId, faxtables::kFaxPaperIds[g.paperIndex]);
        EXPECT_EQ(dd.banding, 0u);
        // The side cut to whole 32-pixel groups is the drawn width in both orientations.
        EXPECT_EQ(dd.PrintableSurfacePixel[0] % 32, 0);
    }
}

TEST(FaxGeometry, TiffResolutionByIndex) {
    const double x[] = {204.0, 204.0, 204.0, 300.0};
    const double y[] = {98.0, 196.0, 391.0, 300.0};
    const std::int16_t yRes[] = {100, 200, 400, 300};
    for (int i = 0; i < 4; ++i) {
        testpdev::Record rec;
        FillDevData(rec.get(), testdm::Bytes(testdm::Make(9, yRes[i])));
        EXPECT_EQ(rec.fax()->dev.faxXDpi, x[i]);
        EXPECT_EQ(rec.fax()->dev.faxYDpi, y[i]);
    }
}

TEST(FaxGeometry, SharedTables) {
    EXPECT_EQ(faxtables::FaxResolutionIndex(400), 2);
    EXPECT_EQ(faxtables::FaxResolutionIndex(150), -1);
    EXPECT_EQ(faxtables::FaxPaperIndex(5), 2);
    EXPECT_EQ(faxtables::FaxPaperIndex(11), -1);
    // The gray page (and the cover file) is as high as a fine page for 0..2.
    for (int paper = 0; paper < faxtables::kPaperCount; ++paper) {
        EXPECT_EQ(faxtables::FaxGrayPageHeight(paper, 0), faxtables::kFaxPageSizes[paper][1].height);
        EXPECT_NEAR(faxtables::FaxGrayPageHeight(paper, 2), faxtables::kFaxPageSizes[paper][1].height, 1);
    }
}

TEST(PaperTableRows, LookupAndSpecialRows) {
    EXPECT_EQ(GetPaperArrayIndex(9, PaperTable), 0);
    EXPECT_EQ(GetPaperArrayIndex(271, PaperTable), 25);
    EXPECT_EQ(GetPaperArrayIndex(14, PaperTable), 20);
    EXPECT_EQ(GetPaperArrayIndex(256, PaperTable), -1);
    EXPECT_EQ(GetPaperArrayIndex(-1, PaperTable), -1);
    EXPECT_EQ(GetPaperArrayIndex(9, nullptr), -1);
    EXPECT_EQ(PaperTable[kPaperTableRows].id, -1);
    int manual = 0;
    for (int i = 0; i < kPaperTableRows; ++i) {
        EXPECT_NE(PaperTable[i].deviceCode, 18) << "18 is A5 turned, sent by the printer back end only";
        manual += PaperTable[i].manualFeed != 0;
    }
    EXPECT_EQ(manual, 7);
    EXPECT_EQ(PaperTable[17].id, 70);
    EXPECT_EQ(PaperTable[17].deviceCode, 19);
}
