// Sheets encoded on worker threads: the job stream is the single-threaded
// one byte for byte, whatever the layout, and a failure or an abort stops
// the job as it does without threads.
#include "print_road_support.h"

#include "printer/job_stream_format.h"

#include "platform/machine_settings.h"
#include "platform/spooler_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

using namespace print_road;
using namespace devmode;

namespace {

void UseProcessors(DWORD n)
{
    auto s = platform::GetMachineSettings();
    s.processors = n;
    ASSERT_TRUE(platform::SetMachineSettings(s));
}

// Every page differs: a square whose place and size follow the page number.
void NumberedPage(HDC dc, int, int, int page)
{
    FillGray(dc, 60 + 180 * (page % 7), 80 + 40 * (page / 7 % 50), 100, 100 + page % 13, 0);
    FillGray(dc, 20, 20, 30, 400 + 7 * page, 96);
}

size_t ThreadsOfThisProcess()
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.exists();
    return n;
}

class PageThreads : public ::testing::Test {
protected:
    // The job printed with one processor and again with eight.
    std::pair<PrintedJob, PrintedJob> PrintBoth(const PrinterDevmode& dm, int pages, int abortAt = -1)
    {
        UseProcessors(1);
        PrintedJob one = machine.Print(dm, pages, NumberedPage, abortAt);
        UseProcessors(8);
        PrintedJob many = machine.Print(dm, pages, NumberedPage, abortAt);
        EXPECT_EQ(machine.TemporaryFiles(), std::vector<std::string>{}) << "temporary files left";
        return {std::move(one), std::move(many)};
    }
    void TearDown() override { platform::spooler_testing::ClearWriteFaults(); }
    PrintRenderMachine machine;
};

} // namespace

TEST_F(PageThreads, StreamIsTheSameWithOneWorkerAndWithMany)
{
    struct Case {
        const char* name;
        void (*set)(PrinterDevmode&);
        int pages;
    };
    const Case cases[] = {
        {"1-up", [](PrinterDevmode&) {}, 9},
        {"4-up", [](PrinterDevmode& dm) { Set(dm.priv(), priv::MultipleUp, 4); }, 9},
        {"copies", [](PrinterDevmode& dm) { Set(dm.bytes(), pub::dmCopies, 3); }, 5},
        {"collated copies",
         [](PrinterDevmode& dm) {
             Set(dm.bytes(), pub::dmCopies, 2);
             Set(dm.bytes(), pub::dmCollate, 1);
         },
         5},
        {"reverse", [](PrinterDevmode& dm) { Set(dm.priv(), priv::Opposite, 1); }, 7},
        {"manual duplex", [](PrinterDevmode& dm) { Set(dm.bytes(), pub::dmDuplex, 2); }, 7},
        {"manual duplex, short edge", [](PrinterDevmode& dm) { Set(dm.bytes(), pub::dmDuplex, 3); }, 6},
        {"watermark",
         [](PrinterDevmode& dm) {
             Bytes wm = dm.watermark();
             Set(wm, wm::Kind, wm::kKindText);
             Set(wm, wm::Text, std::u16string(u"DRAFT"));
             Set(wm, wm::FontFace, std::u16string(u"DejaVu Sans"));
             Set(wm, wm::FontSize, 48);
             Set(wm, wm::Angle, 30);
             Set(wm, wm::Position, wm::kPositionCentre);
         },
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterDevmode dm = SmallDevmode();
        c.set(dm);
        auto [one, many] = PrintBoth(dm, c.pages);
        ASSERT_TRUE(one.printed);
        ASSERT_TRUE(many.printed);
        EXPECT_GE(one.pages.size(), 3u);
        EXPECT_TRUE(one.spool == many.spool) << one.spool.size() << " bytes with one worker, " << many.spool.size()
                                             << " with many";
    }
}

TEST_F(PageThreads, WriteFailureAtPage37StopsTheJobThereWithTheSameBytes)
{
    constexpr int kPages = 100;
    const PrinterDevmode dm = SmallDevmode();
    UseProcessors(8);
    const PrintedJob whole = machine.Print(dm, kPages, NumberedPage);
    ASSERT_TRUE(whole.printed);
    ASSERT_EQ(whole.pages.size(), static_cast<size_t>(kPages));
    // The first data chunk of page 37; the stream's opening bytes are one
    // write before the chunks.
    size_t starts = 0, failing = 0;
    for (size_t i = 0; i < whole.chunks.size() && !failing; ++i)
        if (whole.chunks[i].type == START_PAGE && ++starts == 37) failing = i + 2;
    ASSERT_EQ(whole.chunks.at(failing).type, JBIG_BID);
    const std::vector<BYTE> before(whole.spool.begin(),
                                   whole.spool.begin() + static_cast<std::ptrdiff_t>(whole.chunks[failing].offset));

    for (DWORD processors : {1u, 8u}) {
        SCOPED_TRACE(processors);
        UseProcessors(processors);
        // That chunk fails in its write and the driver's three retries; the
        // writes after them would go through, so anything written later shows.
        platform::spooler_testing::FailNextWrites(4, platform::spooler_testing::WriteFault::Fail,
                                                  static_cast<int>(failing) + 1);
        const PrintedJob failed = machine.Print(dm, kPages, NumberedPage);
        EXPECT_FALSE(failed.printed);
        EXPECT_TRUE(failed.spool == before) << failed.spool.size() << " bytes, expected " << before.size();
    }
    EXPECT_EQ(machine.TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(PageThreads, AbortAtPage50LeavesNoThreadAndNoTemporaryFile)
{
    // Collated copies keep the job in temporary files until its end.
    PrinterDevmode dm = SmallDevmode();
    Set(dm.bytes(), pub::dmCopies, 2);
    Set(dm.bytes(), pub::dmCollate, 1);
    // ThreadSanitizer's runtime starts a thread of its own with the
    // process's first: it is there before the count.
    std::thread([] {}).join();
    const size_t threads = ThreadsOfThisProcess();
    auto [one, many] = PrintBoth(dm, 100, 49);
    EXPECT_FALSE(many.printed);
    EXPECT_EQ(ThreadsOfThisProcess(), threads);
}

// The job's sheet buffers serve sheet after sheet: a sheet drawn after a
// black one is the page printed alone, on one processor and on several,
// placed 1:1 and reduced onto the raster; the blank back sheet that ends an
// odd manual duplex job stays blank.
TEST_F(PageThreads, EachSheetAfterABlackOneIsThePagePrintedAlone)
{
    const auto draw = [](HDC dc, int width, int height, int page) {
        if (page == 0) FillGray(dc, 0, 0, width, height, 0);
        else NumberedPage(dc, width, height, page);
    };
    for (const int zoom : {100, 50})
        for (const DWORD processors : {1u, 8u}) {
            SCOPED_TRACE("zoom " + std::to_string(zoom) + ", processors " + std::to_string(processors));
            PrinterDevmode dm = SmallDevmode();
            Set(dm.priv(), priv::Zoom, static_cast<std::int16_t>(zoom));
            UseProcessors(processors);
            constexpr int kPages = 12;
            PrintedJob job = machine.Print(dm, kPages, draw);
            ASSERT_TRUE(job.printed);
            ASSERT_EQ(job.pages.size(), static_cast<size_t>(kPages));
            EXPECT_GT(job.pages[0].BlackCount(), 0u);
            for (int page = 1; page < kPages; page += 5) {
                PrintedJob alone = machine.Print(dm, 1, [&](HDC dc, int w, int h, int) { draw(dc, w, h, page); });
                ASSERT_TRUE(alone.printed);
                ASSERT_EQ(alone.pages.size(), 1u);
                EXPECT_TRUE(job.pages[page].bits == alone.pages[0].bits) << "page " << page;
            }
            Set(dm.bytes(), pub::dmDuplex, 2);
            PrintedJob duplex = machine.Print(dm, 3, draw);
            ASSERT_TRUE(duplex.printed);
            ASSERT_EQ(duplex.pages.size(), 4u);
            EXPECT_EQ(std::count_if(duplex.pages.begin(), duplex.pages.end(),
                                    [](const BitPage& p) { return p.BlackCount() == 0; }),
                      1);
        }
}
