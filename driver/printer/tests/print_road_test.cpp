// PrintRender end to end: pages drawn through the platform's GDI into a queue
// using the built driver library, the spool file walked and every page
// decoded with JBIG-KIT.
#include "print_road_support.h"

#include "printer/job_stream_format.h"

#include "platform/spooler_testing.h"

#include <gtest/gtest.h>

using namespace print_road;
using namespace devmode;

namespace {

constexpr WORD kItemCopiesId = 4;

// Page k carries a 120 x 120 black square at (100 + 200 k, 100) and a bar
// down its left edge: no page looks like another or like itself turned.
void MarkedPage(HDC dc, int, int, int page)
{
    FillGray(dc, 100 + 200 * page, 100, 120, 120, 0);
    FillGray(dc, 20, 20, 30, 600, 0);
}

// Which marked page this is: k, k + 100 when turned by 180 degrees, -1 for a
// blank page, -2 for anything else.
int Identify(const BitPage& p)
{
    if (p.BlackCount() == 0) return -1;
    for (int k = 0; k < 8; ++k) {
        const DWORD x = 100 + 200 * k;
        const size_t square = 120 * 120, bar = 30 * 600;
        if (p.BlackCount() != square + bar) continue;
        if (p.BlackIn(x, 100, x + 120, 220) == square && p.BlackIn(20, 20, 50, 620) == bar) return k;
        const DWORD w = p.width, h = p.height;
        if (p.BlackIn(w - x - 120, h - 220, w - x, h - 100) == square && p.BlackIn(w - 50, h - 620, w - 20, h - 20) == bar)
            return 100 + k;
    }
    return -2;
}

std::vector<int> Identities(const PrintedJob& job)
{
    std::vector<int> ids;
    for (const BitPage& p : job.pages) ids.push_back(Identify(p));
    return ids;
}

size_t CountChunks(const PrintedJob& job, DWORD type)
{
    size_t n = 0;
    for (const StreamChunk& c : job.chunks) n += c.type == type;
    return n;
}

class PrintRoad : public ::testing::Test {
protected:
    PrintedJob Print(const PrinterDevmode& dm, int pages, const PageDrawer& draw)
    {
        PrintedJob job = machine.Print(dm, pages, draw);
        EXPECT_EQ(machine.TemporaryFiles(), std::vector<std::string>{}) << "temporary files left";
        return job;
    }
    PrintRenderMachine machine;
};

} // namespace

TEST_F(PrintRoad, OneA4PageEqualsTheHalftonedReference)
{
    constexpr DWORD w = 4736, h = 6784;
    // Tones across the page, and black and white shapes over them.
    std::vector<BYTE> image(static_cast<size_t>(w) * h);
    for (DWORD y = 0; y < h; ++y)
        for (DWORD x = 0; x < w; ++x) {
            BYTE v = static_cast<BYTE>((x * 255 / w + y * 255 / h) / 2);
            if ((x / 400 + y / 300) % 5 == 0) v = 0;
            if (x > 3000 && y < 1000) v = 255;
            image[static_cast<size_t>(y) * w + x] = v;
        }
    PrintedJob job = Print(MakeDevmode(), 1, [&](HDC dc, int width, int height, int) {
        ASSERT_EQ(width, static_cast<int>(w));
        ASSERT_EQ(height, static_cast<int>(h));
        DrawGrayImage(dc, image, width, height);
    });
    ASSERT_TRUE(job.printed);
    ASSERT_EQ(job.pages.size(), 1u);
    const BitPage& page = job.pages[0];
    EXPECT_EQ(page.Item(kItemRasterWidth), w);
    EXPECT_EQ(page.Item(kItemRasterHeight), h);
    EXPECT_EQ(page.Item(kItemPaperCode), 9u);
    ExpectSamePage(page, Halftoned(image, w, h), "a4_reference");
    // The stream is framed once: start, the page, end.
    ASSERT_GE(job.chunks.size(), 4u);
    EXPECT_EQ(job.chunks.front().type, DEVICE_TABLE);
    EXPECT_EQ(job.chunks.back().type, END_DOC);
}

TEST_F(PrintRoad, ManualDuplexSendsOddPagesPauseThenEvenPagesBackwardsTurned)
{
    PrinterDevmode dm = SmallDevmode();
    Set(dm.bytes(), pub::dmDuplex, 2);
    PrintedJob job = Print(dm, 3, MarkedPage);
    ASSERT_TRUE(job.printed);
    // Pages 1 and 3, the pause, the added blank page 4, page 2 turned.
    EXPECT_EQ(Identities(job), (std::vector<int>{0, 2, -1, 101}));
    size_t pages = 0, pauseAfter = 0;
    for (const StreamChunk& c : job.chunks) {
        if (c.type == START_PAGE) ++pages;
        if (c.type == DUPLEX_PAUSE) pauseAfter = pages;
    }
    EXPECT_EQ(pauseAfter, 2u);
    EXPECT_EQ(CountChunks(job, DEVICE_TABLE), 1u);
}

TEST_F(PrintRoad, CollatedCopiesReverseOrder)
{
    PrinterDevmode copies = SmallDevmode();
    Set(copies.bytes(), pub::dmCopies, 2);
    Set(copies.bytes(), pub::dmCollate, 1);
    PrintedJob job = Print(copies, 2, MarkedPage);
    ASSERT_TRUE(job.printed);
    EXPECT_EQ(Identities(job), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(CountChunks(job, DEVICE_TABLE), 1u);
    EXPECT_EQ(CountChunks(job, START_DOC), 1u);
    EXPECT_EQ(CountChunks(job, END_DOC), 1u);
    for (const BitPage& p : job.pages) EXPECT_EQ(p.Item(kItemCopiesId), 1u);

    PrinterDevmode reverse = SmallDevmode();
    Set(reverse.priv(), priv::Opposite, 1);
    job = Print(reverse, 3, MarkedPage);
    ASSERT_TRUE(job.printed);
    EXPECT_EQ(Identities(job), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(CountChunks(job, DEVICE_TABLE), 1u);
}

TEST_F(PrintRoad, ZoomFiftyPlacesTheHalvedPageTopLeftOnTheA4Raster)
{
    PrinterDevmode dm = MakeDevmode();
    Set(dm.priv(), priv::Zoom, 50);
    int drawnW = 0, drawnH = 0;
    PrintedJob job = Print(dm, 1, [&](HDC dc, int width, int height, int) {
        drawnW = width;
        drawnH = height;
        FillGray(dc, 0, 0, width, height, 0);
    });
    ASSERT_TRUE(job.printed);
    ASSERT_EQ(job.pages.size(), 1u);
    const BitPage& page = job.pages[0];
    EXPECT_EQ(page.width, 4736u);
    EXPECT_EQ(page.height, 6784u);
    EXPECT_EQ(drawnW, 2368);
    EXPECT_EQ(drawnH, 3392);
    EXPECT_EQ(page.BlackIn(0, 0, 2368, 3392), 2368u * 3392u);
    EXPECT_EQ(page.BlackCount(), 2368u * 3392u);
}

TEST_F(PrintRoad, MirrorInLandscapeMirrorsAndTurnsTheSheet)
{
    PrinterDevmode dm = SmallDevmode(2);
    Set(dm.priv(), priv::Mirror, 1);
    int landscapeW = 0;
    PrintedJob job = Print(dm, 1, [&](HDC dc, int width, int, int) {
        landscapeW = width;
        FillGray(dc, 50, 50, 100, 50, 0); // 100 wide, 50 high, near the top left
    });
    ASSERT_TRUE(job.printed);
    ASSERT_EQ(job.pages.size(), 1u);
    const BitPage& page = job.pages[0];
    EXPECT_GT(static_cast<DWORD>(landscapeW), page.width); // the sheet left upright
    // Turned upright, mirrored and turned by 180 degrees: landscape (x, y)
    // lands on (y, x).
    EXPECT_EQ(page.BlackIn(50, 50, 100, 150), 5000u);
    EXPECT_EQ(page.BlackCount(), 5000u);
}

TEST_F(PrintRoad, FourUpSheetHoldsItsSubPagesInReadingOrder)
{
    PrinterDevmode dm = SmallDevmode();
    Set(dm.priv(), priv::MultipleUp, 4);
    Set(dm.priv(), priv::PageOrder, 2); // across, then down
    PrintedJob job = Print(dm, 4, [](HDC dc, int, int, int page) { FillGray(dc, 50, 50, 100, 40 * (page + 1), 0); });
    ASSERT_TRUE(job.printed);
    ASSERT_EQ(job.pages.size(), 1u);
    const BitPage& sheet = job.pages[0];
    const DWORD hw = sheet.width / 2, hh = sheet.height / 2;
    for (DWORD q = 0; q < 4; ++q) {
        const DWORD x0 = (q % 2) * hw, y0 = (q / 2) * hh;
        // Each sub-page's bar at its own top left.
        EXPECT_EQ(sheet.BlackIn(x0, y0, x0 + hw, y0 + hh), 4000u * (q + 1)) << q;
        EXPECT_EQ(sheet.BlackIn(x0, y0, x0 + 200, y0 + 250), 4000u * (q + 1)) << q;
    }
}

TEST_F(PrintRoad, TwoUpSheetHoldsTurnedSubPagesSecondOnTop)
{
    PrinterDevmode dm = SmallDevmode();
    Set(dm.priv(), priv::MultipleUp, 2);
    PrintedJob job = Print(dm, 3, [](HDC dc, int, int, int page) { FillGray(dc, 50, 50, 100, 40 * (page + 1), 0); });
    ASSERT_TRUE(job.printed);
    ASSERT_EQ(job.pages.size(), 2u); // the third page on a sheet of its own
    const BitPage& sheet = job.pages[0];
    const DWORD hw = sheet.width / 2, hh = sheet.height / 2;
    // Read turned clockwise, the first page is on the left: the lower band.
    // Each page is turned counter-clockwise, so its top left lies at the
    // band's lower left.
    EXPECT_EQ(sheet.BlackIn(0, hh / 2, hw, hh), 8000u);
    EXPECT_EQ(sheet.BlackIn(0, hh + hh / 2, hw, sheet.height), 4000u);
    EXPECT_EQ(sheet.BlackCount(), 12000u);
    EXPECT_EQ(job.pages[1].BlackIn(0, hh + hh / 2, hw, sheet.height), 12000u);
}

TEST_F(PrintRoad, FailedDocumentsLeaveNoTemporaryFiles)
{
    // N-up and collated copies: the "pn", "ps" and "head" files all exist
    // when the printer writes start failing.
    PrinterDevmode dm = SmallDevmode();
    Set(dm.priv(), priv::MultipleUp, 4);
    Set(dm.bytes(), pub::dmCopies, 2);
    Set(dm.bytes(), pub::dmCollate, 1);
    platform::spooler_testing::FailNextWrites(10000, platform::spooler_testing::WriteFault::Fail);
    PrintedJob job = Print(dm, 5, MarkedPage);
    platform::spooler_testing::ClearWriteFaults();
    EXPECT_FALSE(job.printed);
}
