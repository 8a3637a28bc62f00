// The printer build's device data: 600 dpi, the private N-up and image fields,
// through the recording back end.
#include <gtest/gtest.h>

#include "recording_backend.h"
#include "devdata/fill_devdata.h"
#include "pdev_fixture.h"
#include "devmode_fixture.h"

using namespace devmode;

TEST(PrinterDevdata, HooksRunInOrderOnTheRecord) {
    recording::Reset();
    recording::Log& hookLog = recording::TheLog();
    PrinterDevmode dm = testdm::Make(9, 0, 2);
    Set(dm.bytes(), pub::dmPrintQuality, 1200);
    Set(dm.priv(), priv::Zoom, 0);
    testpdev::Record rec;
        DEVDATA& dd = rec.dd();
    ASSERT_TRUE(FillDevData(rec.get(), testdm::Bytes(dm)));
    EXPECT_EQ(hookLog.validated, 1);
    EXPECT_EQ(hookLog.sized, 1);
    EXPECT_EQ(hookLog.zoomSeen, 100);
    EXPECT_EQ(hookLog.dpiSeen, 600u);
    EXPECT_EQ(hookLog.orientationSeen, 2u);
    EXPECT_EQ(dd.printQuality, 1200);
    EXPECT_EQ(dd.bitmapFormat, kBitmapFormat8Bpp);
    // A public-only device mode goes through the hook too.
    FillDevData(rec.get(), ConstBytes(testdm::Bytes(dm)).first(kPublicSize));
    EXPECT_EQ(hookLog.validated, 2);
    EXPECT_EQ(dd.zoom, 100);
}

TEST(PrinterDevdata, PagesPerSheetPosterAndLayout) {
    struct Case {
        std::int16_t multipleUp, pageOrder, border;
        SHORT pages;
        BYTE poster;
        double zoom;
        DWORD layout;
    } cases[] = {
        {1, 0, 0, 1, 1, 80, 1}, {2, 5, 1, 2, 1, 80, 6}, {4, 3, 0, 4, 1, 80, 4},
        {9, 6, 0, 9, 1, 80, 3}, {2, -1, 0, 2, 1, 80, 1}, {22, 2, 0, 1, 2, 200, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multipleUp);
        PrinterDevmode dm = testdm::Make();
        Set(dm.priv(), priv::MultipleUp, c.multipleUp);
        Set(dm.priv(), priv::PageOrder, c.pageOrder);
        Set(dm.priv(), priv::PageBorder, c.border);
        Set(dm.priv(), priv::Zoom, 80);
        testpdev::Record rec;
        DEVDATA& dd = rec.dd();
        FillDevData(rec.get(), testdm::Bytes(dm));
        EXPECT_EQ(dd.pagesPerSheet, c.pages);
        EXPECT_EQ(dd.poster, c.poster);
        EXPECT_EQ(dd.zoom, c.zoom);
        EXPECT_EQ(dd.nupLayout, c.layout);
        EXPECT_EQ(dd.pageBorder, static_cast<DWORD>(c.border));
    }
}

TEST(PrinterDevdata, PublicJobFields) {
    struct Case {
        std::int16_t duplex, source, collate, scale;
        BYTE manualDuplex;
        SHORT sourceCode;
        DWORD collateOut;
        double scaleOut;
    } cases[] = {
        {3, 1, 1, 9, 1, 2, 1, 100},   {2, 4, 0, 10, 2, 1, 0, 10},
        {1, 7, 2, 400, 0, 0, 0, 400}, {5, 0, 1, 401, 0, 0, 1, 100},
    };
    for (const Case& c : cases) {
        PrinterDevmode dm = testdm::Make();
        Set(dm.bytes(), pub::dmDuplex, c.duplex);
        Set(dm.bytes(), pub::dmDefaultSource, c.source);
        Set(dm.bytes(), pub::dmCollate, c.collate);
        Set(dm.bytes(), pub::dmScale, c.scale);
        Set(dm.bytes(), pub::dmCopies, 3);
        Set(dm.bytes(), pub::dmMediaType, 0x101u);
        Set(dm.priv(), priv::Opposite, 1);
        Set(dm.priv(), priv::FeedOrient, 2);
        testpdev::Record rec;
        DEVDATA& dd = rec.dd();
        FillDevData(rec.get(), testdm::Bytes(dm));
        EXPECT_EQ(dd.manualDuplex, c.manualDuplex);
        EXPECT_EQ(dd.sourceCode, c.sourceCode);
        EXPECT_EQ(dd.collate, c.collateOut);
        EXPECT_EQ(dd.scale, c.scaleOut);
        EXPECT_EQ(dd.copies, 3);
        EXPECT_EQ(dd.mediaType, 0x101u);
        EXPECT_EQ(dd.reverse, 1u);
        EXPECT_EQ(dd.feedOrient, 2);
    }
}

// The manual two-sided box is kept as public simplex with private Duplex 5:
// such a job is a manual two-sided job over the long edge.
TEST(PrinterDevdata, TheManualTwoSidedBoxPrintsTwoSided) {
    const struct {
        std::int16_t publicDuplex, privateDuplex;
        BYTE manualDuplex;
    } cases[] = {{1, 5, 2}, {1, 1, 0}, {2, 5, 2}, {3, 5, 1}, {5, 1, 0}};
    for (const auto& c : cases) {
        PrinterDevmode dm = testdm::Make();
        Set(dm.bytes(), pub::dmDuplex, c.publicDuplex);
        Set(dm.priv(), priv::Duplex, c.privateDuplex);
        testpdev::Record rec;
        FillDevData(rec.get(), testdm::Bytes(dm));
        EXPECT_EQ(rec.dd().manualDuplex, c.manualDuplex) << c.publicDuplex << " " << c.privateDuplex;
    }
}
