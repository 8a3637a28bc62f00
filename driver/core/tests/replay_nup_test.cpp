// N-up sheets and the replay spool through the recording back end: where
// each sub-page lands, what the printer receives and in which order, retried
// writes, device-mode changes mid-document and the temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "devmode_fixture.h"
#include "gdi_standin.h"
#include "core/temp_files.h"
#include "nup/nup.h"
#include "platform/clock.h"
#include "platform/known_folders.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"
#include "recording_backend.h"
#include "spool/spool.h"

using namespace devmode;
using Strings = std::vector<std::string>;

namespace {

const std::string kPause("\0\0\0\x10\0\0\0\x0B\0\0\0\0\0\0ZZ", 16);

struct Job {
    platform_testing::TempMachine machine;
    gdistandin::DeviceContext dc;

    explicit Job(const PrinterDevmode& dm, const recording::Config& config = {}) {
        recording::Reset(config);
        EXPECT_TRUE(gdistandin::Enable(dc, testdm::Bytes(dm)));
    }
    ~Job() { gdistandin::Disable(dc); }

    template <class F> F Entry(ULONG index) { return gdistandin::Entry<F>(dc, index); }
    BOOL StartDoc() { return Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(dc.surface, nullptr, 1); }
    BOOL EndDoc() { return Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(dc.surface, 0); }
    // One page whose every pixel is `gray`.
    BOOL Page(BYTE gray) {
        if (!Entry<PFN_DrvStartPage>(INDEX_DrvStartPage)(dc.surface)) {
            return FALSE;
        }
        std::fill_n(dc.pdev()->pGDIImage, dc.pdev()->imageBytes, gray);
        return Entry<PFN_DrvSendPage>(INDEX_DrvSendPage)(dc.surface);
    }
    // The files in the templates folder, and those of it this process holds
    // open: a temporary file is deleted on close and so no longer listed.
    std::vector<std::filesystem::path> TempFiles() const {
        char folder[MAX_PATH] = {};
        SHGetFolderPathA(nullptr, CSIDL_TEMPLATES, nullptr, 0, folder);
        std::filesystem::path host = machine.host(platform::ToUtf16(folder));
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(host)) {
            for (const auto& e : std::filesystem::directory_iterator(host)) {
                files.push_back(e.path());
            }
        }
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const std::filesystem::path target = std::filesystem::read_symlink(e.path(), ec);
            if (!ec && target.parent_path() == host) {
                files.push_back(target);
            }
        }
        return files;
    }
};

PrinterDevmode Devmode(std::int16_t orient = 1) { return testdm::Make(9, 0, orient); }

BYTE Gray(int page) { return static_cast<BYTE>(20 + 10 * page); }

} // namespace

TEST(NupScale, A4At600Dpi) {
    PDEV* pdev = AllocPDEV();
    pdev->dd.PrintableSurfacePixel[0] = 4736;
    pdev->dd.PrintableSurfacePixel[1] = 6784;
    const std::pair<SHORT, double> cases[] = {{4, 50}, {9, 33.3333}, {1, 0}, {22, 0}};
    for (auto [pages, scale] : cases) {
        pdev->dd.pagesPerSheet = pages;
        EXPECT_EQ(Nup_GetScale(pdev), scale) << pages;
    }
    pdev->dd.pagesPerSheet = 2;
    EXPECT_DOUBLE_EQ(Nup_GetScale(pdev), 3306.0 / 4736 * 100);
    EXPECT_EQ(pdev->twoUpLayout, 1u);
    pdev->dd.PrintableSurfacePixel[0] = 1632;
    pdev->dd.PrintableSurfacePixel[1] = 2338;
    EXPECT_DOUBLE_EQ(Nup_GetScale(pdev), 1139.0 / 1632 * 100);
    pdev->dd.PrintableSurfacePixel[0] = 6784; // landscape: side by side
    pdev->dd.PrintableSurfacePixel[1] = 4736;
    Nup_GetScale(pdev);
    EXPECT_EQ(pdev->twoUpLayout, 4u);
    FreePDEV(pdev);
}

TEST(NupLayout, PinnedTables) {
    auto rows = [](const NupLayoutTable* t) { return std::vector<int>(t->index, t->index + t->rows * t->columns); };
    EXPECT_EQ(rows(NupLayoutFor(1, 2, true)), (std::vector<int>{1, 0}));
    // The table follows the pages per sheet: an order of the other counts
    // takes the default order of this one.
    EXPECT_EQ(rows(NupLayoutFor(2, 4, false)), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(rows(NupLayoutFor(1, 9, true)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(rows(NupLayoutFor(5, 2, true)), (std::vector<int>{1, 0}));
    EXPECT_EQ(rows(NupLayoutFor(2, 2, true)), (std::vector<int>{0, 1}));
    EXPECT_EQ(rows(NupLayoutFor(3, 4, false)), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(rows(NupLayoutFor(4, 9, false)), (std::vector<int>{6, 7, 8, 3, 4, 5, 0, 1, 2}));
    EXPECT_EQ(rows(NupLayoutFor(5, 9, true)), (std::vector<int>{2, 1, 0, 5, 4, 3, 8, 7, 6}));
    EXPECT_EQ(rows(NupLayoutFor(6, 4, true)), (std::vector<int>{2, 0, 3, 1}));
    EXPECT_EQ(NupLayoutFor(7, 4, true), nullptr);
}

// Every order x pages per sheet (validation accepts each order with each
// count) x first-page orientation, with a full sheet and a part-filled last
// sheet: each sub-page's gray lands in its cell.
TEST(NupCompose, EveryOrderPagesPerSheetAndOrientation) {
    for (std::int16_t order = 0; order <= 5; ++order) {
        for (std::int16_t perSheet : {2, 4, 9}) {
            for (std::int16_t orient : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "order " << order + 1 << " " << perSheet << "-up orient " << orient);
                PrinterDevmode dm = Devmode(orient);
                Set(dm.priv(), priv::MultipleUp, perSheet);
                Set(dm.priv(), priv::PageOrder, order);
                Job job(dm);
                const int pages = perSheet + perSheet / 2 + 1; // a full sheet, then a partial one
                ASSERT_TRUE(job.StartDoc());
                for (int p = 0; p < pages; ++p) {
                    ASSERT_TRUE(job.Page(Gray(p)));
                }
                ASSERT_TRUE(job.EndDoc());
                const auto& sheets = recording::TheLog().sheets;
                ASSERT_EQ(sheets.size(), 2u);
                const NupLayoutTable* table = NupLayoutFor(order + 1, perSheet, orient == 1);
                for (int s = 0; s < 2; ++s) {
                    const auto& sheet = sheets[s];
                    const DWORD cellW = sheet.width / table->columns;
                    const DWORD cellH = sheet.height / table->rows;
                    const int onSheet = s == 0 ? perSheet : pages - perSheet;
                    for (int r = 0; r < table->rows; ++r) {
                        for (int c = 0; c < table->columns; ++c) {
                            const int k = table->index[r * table->columns + c];
                            const DWORD x = c * cellW + cellW / 2;
                            const DWORD y = r * cellH + cellH / 2;
                            const BYTE expected = k < onSheet ? Gray(s * perSheet + k) : 255;
                            EXPECT_EQ(sheet.pixels[y * sheet.width + x], expected) << "sheet " << s << " cell " << r
                                                                                  << "," << c;
                        }
                    }
                }
            }
        }
    }
}

TEST(NupCompose, PartialAndExactSheets) {
    struct Case {
        std::int16_t perSheet;
        int pages;
        size_t sheets;
    } cases[] = {{4, 3, 1}, {9, 4, 1}, {2, 2, 1}, {2, 4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perSheet << "-up, " << c.pages << " pages");
        PrinterDevmode dm = Devmode();
        Set(dm.priv(), priv::MultipleUp, c.perSheet);
        // Order 1 for two pages a sheet, order 3 (left to right, top to bottom) else.
        Set(dm.priv(), priv::PageOrder, static_cast<std::int16_t>(c.perSheet == 2 ? 0 : 2));
        Job job(dm);
        ASSERT_TRUE(job.StartDoc());
        for (int p = 0; p < c.pages; ++p) {
            ASSERT_TRUE(job.Page(Gray(p)));
        }
        const size_t beforeEnd = recording::TheLog().sheets.size();
        ASSERT_TRUE(job.EndDoc());
        EXPECT_EQ(recording::TheLog().sheets.size(), c.sheets);
        if (c.pages % c.perSheet == 0) {
            EXPECT_EQ(beforeEnd, c.sheets); // composed at the end of the last page; the end adds nothing
        }
    }
    // 4-up with three pages: 0 and 1 on top, 2 bottom left, white bottom right.
    PrinterDevmode dm = Devmode();
    Set(dm.priv(), priv::MultipleUp, 4);
    Set(dm.priv(), priv::PageOrder, 2);
    Job job(dm);
    ASSERT_TRUE(job.StartDoc());
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(job.Page(Gray(p)));
    }
    ASSERT_TRUE(job.EndDoc());
    const auto& sheet = recording::TheLog().sheets.at(0);
    auto at = [&](DWORD x, DWORD y) { return sheet.pixels[y * sheet.width + x]; };
    EXPECT_EQ(at(10, 10), Gray(0));
    EXPECT_EQ(at(50, 10), Gray(1));
    EXPECT_EQ(at(10, 40), Gray(2));
    EXPECT_EQ(at(50, 40), 255);
}

TEST(NupCompose, SubPageBeyondTheSheetIsRefused) {
    PrinterDevmode dm = Devmode();
    Set(dm.priv(), priv::MultipleUp, 2);
    Job job(dm);
    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.Page(Gray(0)));
    job.dc.pdev()->subPageIndex = 2; // a store the writer already filled
    job.dc.pdev()->dd.pagesPerSheet = 2;
    EXPECT_FALSE(job.Page(Gray(1)) && job.dc.pdev()->subPageIndex > 2);
    EXPECT_LE(job.dc.pdev()->subPageIndex, 2u);
}

TEST(ReplaySpool, SequencesAsThePrinterSeesThem) {
    struct Case {
        const char* name;
        std::int16_t collate, copies, reverse, duplex;
        int pages;
        Strings printed;
    } cases[] = {
        {"plain", 0, 1, 0, 1, 2, {"HEAD", "P1", "P2"}},
        {"3 collated copies", 1, 3, 0, 1, 2, {"HEAD", "P1", "P2", "P1", "P2", "P1", "P2"}},
        {"reverse order", 0, 1, 1, 1, 3, {"HEAD", "P3", "P2", "P1"}},
        {"manual duplex", 0, 1, 0, 3, 4, {"HEAD", "P1", "P3", kPause, "P4", "P2"}},
        {"manual duplex, reverse", 0, 1, 1, 3, 4, {"HEAD", "P3", "P1", kPause, "P4", "P2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterDevmode dm = Devmode();
        Set(dm.bytes(), pub::dmCollate, c.collate);
        Set(dm.bytes(), pub::dmCopies, c.copies);
        Set(dm.bytes(), pub::dmDuplex, c.duplex);
        Set(dm.priv(), priv::Opposite, c.reverse);
        Job job(dm);
        ASSERT_TRUE(job.StartDoc());
        for (int p = 0; p < c.pages; ++p) {
            ASSERT_TRUE(job.Page(Gray(p)));
        }
        ASSERT_TRUE(job.EndDoc());
        EXPECT_EQ(recording::TheLog().printed, c.printed);
        EXPECT_TRUE(job.TempFiles().empty());
    }
}

TEST(ReplaySpool, PageThreeThousandIsRefused) {
    platform_testing::TempMachine machine;
    PDEV* pdev = AllocPDEV();
    ASSERT_TRUE(SP_Init(pdev));
    BYTE data[4] = {1, 2, 3, 4};
    SP_PARAM p{};
    p.data = data;
    p.dataSize = 4;
    p.hSpFile = pdev->spool.hSpFile;
    p.hHeadFile = pdev->spool.hHeadFile;
    p.isPageData = 1;
    p.spooling = 1;
    p.sizeArray = pdev->spool.sizeArray;
    p.page = 2999;
    EXPECT_TRUE(SendToSpooler(&p));
    EXPECT_EQ(pdev->spool.sizeArray[2999], 4u);
    p.page = 3000;
    EXPECT_FALSE(SendToSpooler(&p));
    EndDocumentFiles(pdev);
    FreePDEV(pdev);
}

TEST(ReplaySpool, PrinterWriteRetries) {
    platform_testing::TempMachine machine;
    SYSTEMTIME start{2026, 1, 1, 1, 9, 0, 0, 0};
    ASSERT_TRUE(platform::UseVirtualClock(start));
    struct Case {
        const char* name;
        std::vector<recording::WriteFailure> failures;
        BOOL result;
        int calls;
        ULONGLONG waited;
    } cases[] = {
        {"nothing written three times", {{0}, {0}, {0}}, TRUE, 4, 450},
        {"nothing written four times", {{0}, {0}, {0}, {0}}, FALSE, 4, 450},
        {"part written", {{2}}, FALSE, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording::Config config;
        config.writeFailures = c.failures;
        recording::Reset(config);
        const ULONGLONG before = GetTickCount64();
        const BYTE data[5] = {'a', 'b', 'c', 'd', 'e'};
        DWORD written = 99;
        EXPECT_EQ(WritePrinterWithRetry(nullptr, data, 5, &written), c.result);
        EXPECT_EQ(recording::TheLog().printerCalls, c.calls);
        EXPECT_EQ(GetTickCount64() - before, c.waited);
        EXPECT_EQ(written, c.result ? 5u : c.failures.back().written);
    }
}

TEST(ReplaySpool, FailingReplayFailsTheDocumentAndCleansUp) {
    PrinterDevmode dm = Devmode();
    Set(dm.priv(), priv::Opposite, 1);
    recording::Config config;
    Job job(dm, config);
    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.Page(Gray(0)));
    EXPECT_EQ(job.TempFiles().size(), 2u); // "ps" and "head"
    recording::TheLog().printed.clear();
    // The replay's first write takes part of the header and fails.
    recording::Reset(recording::Config{{}, {}, false, false, false, {{1}}});
    EXPECT_FALSE(job.EndDoc());
    EXPECT_TRUE(job.TempFiles().empty());
}

TEST(ReplaySpool, AbortedAndUnfinishedDocumentsLeaveNoFile) {
    PrinterDevmode dm = Devmode();
    Set(dm.priv(), priv::Opposite, 1);
    Set(dm.priv(), priv::MultipleUp, 4);
    {
        Job job(dm);
        ASSERT_TRUE(job.StartDoc());
        ASSERT_TRUE(job.Page(Gray(0)));
        EXPECT_EQ(job.TempFiles().size(), 3u); // "pn", "ps", "head"
        platform::engine::SetDeviceAbort(job.dc.hdev, true);
        EXPECT_FALSE(job.EndDoc());
        EXPECT_TRUE(job.TempFiles().empty());
    }
    Job job(dm);
    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.Page(Gray(0)));
    // The device context goes away in the middle of the document.
    gdistandin::Disable(job.dc);
    EXPECT_TRUE(job.TempFiles().empty());
}

TEST(ResetPdev, FourUpToTwoUpFinishesTheHalfSheet) {
    PrinterDevmode dm = Devmode();
    Set(dm.priv(), priv::MultipleUp, 4);
    Set(dm.priv(), priv::PageOrder, 2);
    Job job(dm);
    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.Page(Gray(0)));
    ASSERT_TRUE(job.Page(Gray(1)));
    HANDLE pn = job.dc.pdev()->hNupFile;

    PrinterDevmode twoUp = Devmode();
    Set(twoUp.priv(), priv::MultipleUp, 2);
    Set(twoUp.priv(), priv::PageOrder, 1);
    gdistandin::DeviceContext next;
    ASSERT_TRUE(gdistandin::Enable(next, testdm::Bytes(twoUp)));
    ASSERT_TRUE(DrvResetPDEV(job.dc.dhpdev, next.dhpdev));
    ASSERT_EQ(recording::TheLog().sheets.size(), 1u); // the half-filled 4-up sheet
    EXPECT_EQ(next.pdev()->hNupFile, pn);
    EXPECT_EQ(next.pdev()->subPageIndex, 0u);
    EXPECT_EQ(job.dc.pdev()->hNupFile, nullptr); // the files belong to the new record now
    // GDI disables the old context; the next pages fill a 2-up sheet in the same file.
    gdistandin::Disable(job.dc);
    job.dc = next;
    ASSERT_TRUE(job.Page(Gray(2)));
    ASSERT_TRUE(job.Page(Gray(3)));
    EXPECT_EQ(recording::TheLog().sheets.size(), 2u);
    ASSERT_TRUE(job.EndDoc());
    EXPECT_EQ(recording::TheLog().sheets.size(), 2u);
    EXPECT_TRUE(job.TempFiles().empty());
}

TEST(ResetPdev, CollationOffMidDocumentReplaysWhatWasKept) {
    PrinterDevmode dm = Devmode();
    Set(dm.bytes(), pub::dmCollate, 1);
    Set(dm.bytes(), pub::dmCopies, 2);
    Job job(dm);
    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.Page(Gray(0)));
    ASSERT_TRUE(job.Page(Gray(1)));
    EXPECT_EQ(recording::TheLog().printed, (Strings{"HEAD", "P1", "P2"}));

    PrinterDevmode plain = Devmode();
    Set(plain.bytes(), pub::dmCopies, 2);
    gdistandin::DeviceContext next;
    ASSERT_TRUE(gdistandin::Enable(next, testdm::Bytes(plain)));
    ASSERT_TRUE(DrvResetPDEV(job.dc.dhpdev, next.dhpdev));
    EXPECT_EQ(recording::TheLog().printed, (Strings{"HEAD", "P1", "P2", "P1", "P2"}));
    gdistandin::Disable(job.dc);
    job.dc = next;
    ASSERT_TRUE(job.Page(Gray(2)));
    ASSERT_TRUE(job.EndDoc());
    EXPECT_EQ(recording::TheLog().printed, (Strings{"HEAD", "P1", "P2", "P1", "P2", "P3"}));
    EXPECT_TRUE(job.TempFiles().empty());
}

TEST(ResetPdev, HeaderIsReplayedOnceAcrossAMidDocumentReplay) {
    PrinterDevmode dm = Devmode();
    Set(dm.priv(), priv::Opposite, 1);
    Job job(dm);
    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.Page(Gray(0)));
    ASSERT_TRUE(job.Page(Gray(1)));
    // Reverse order off: the kept pages are replayed now, the rest at the end.
    PrinterDevmode plain = Devmode();
    Set(plain.bytes(), pub::dmDuplex, 3);
    gdistandin::DeviceContext next;
    ASSERT_TRUE(gdistandin::Enable(next, testdm::Bytes(plain)));
    ASSERT_TRUE(DrvResetPDEV(job.dc.dhpdev, next.dhpdev));
    gdistandin::Disable(job.dc);
    job.dc = next;
    ASSERT_TRUE(job.Page(Gray(2)));
    ASSERT_TRUE(job.Page(Gray(3)));
    ASSERT_TRUE(job.EndDoc());
    const Strings& printed = recording::TheLog().printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "HEAD"), 1);
    EXPECT_EQ(printed, (Strings{"HEAD", "P2", "P1", "P3", kPause, "P4"}));
}
