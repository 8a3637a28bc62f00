// The fax build's document flow: pages through the fax hooks to the
// (recorded) fax conversion, landscape pages turned upright.
#include <gtest/gtest.h>

#include <cstring>

#include "devmode_fixture.h"
#include "fax_output_recorder.h"
#include "gdi_standin.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

struct FaxDoc {
    platform_testing::TempMachine machine;
    gdistandin::DeviceContext dc;

    explicit FaxDoc(std::int16_t orient = 1) {
        faxrecorder::Reset();
        EXPECT_TRUE(gdistandin::Enable(dc, testdm::Bytes(testdm::Make(9, 200, orient))));
    }
    ~FaxDoc() { gdistandin::Disable(dc); }

    BOOL StartDoc(DWORD job) { return gdistandin::Entry<PFN_DrvStartDoc>(dc, INDEX_DrvStartDoc)(dc.surface, nullptr, job); }
    BOOL StartPage() { return gdistandin::Entry<PFN_DrvStartPage>(dc, INDEX_DrvStartPage)(dc.surface); }
    BOOL SendPage() { return gdistandin::Entry<PFN_DrvSendPage>(dc, INDEX_DrvSendPage)(dc.surface); }
    BOOL EndDoc() { return gdistandin::Entry<PFN_DrvEndDoc>(dc, INDEX_DrvEndDoc)(dc.surface, 0); }
    // A black pixel at (x, y) of the page buffer, as drawing would leave it.
    void Mark(LONG x, LONG y) {
        SURFOBJ* page = dc.pdev()->psoBitmap;
        static_cast<BYTE*>(page->pvScan0)[y * page->lDelta + x] = 0;
    }
};

BYTE At(const faxrecorder::Page& p, DWORD x, DWORD y) { return p.pixels[static_cast<std::size_t>(y) * p.width + x]; }

} // namespace

TEST(FaxFlow, OnePageAndTwoPageDocumentsOnOneDeviceContext) {
    FaxDoc doc;
    PDEV* pdev = doc.dc.pdev();
    ASSERT_TRUE(doc.StartDoc(42));
    EXPECT_EQ(pdev->jobId, 42u);
    ASSERT_TRUE(doc.StartPage());
    EXPECT_EQ(pdev->dd.docFlags & kDocStarted, kDocStarted);
    doc.Mark(3, 5);
    ASSERT_TRUE(doc.SendPage());
    faxrecorder::Log& log = faxrecorder::TheLog();
    ASSERT_EQ(log.pages.size(), 1u);
    EXPECT_EQ(log.pages[0].width, 1632u);
    EXPECT_EQ(log.pages[0].height, 2338u);
    EXPECT_EQ(At(log.pages[0], 3, 5), 0);
    EXPECT_EQ(doc.dc.Pixel(3, 5), 255u); // white again for the next page
    ASSERT_TRUE(doc.EndDoc());
    EXPECT_EQ(log.jobsStarted, 1);
    EXPECT_EQ(pdev->dd.docFlags & kDocStarted, 0u);
    EXPECT_EQ(pdev->sentPageCount, 0u);

    // A second document starts again cleanly; a zero job id keeps the last.
    ASSERT_TRUE(doc.StartDoc(0));
    EXPECT_EQ(pdev->jobId, 42u);
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(doc.StartPage());
        ASSERT_TRUE(doc.SendPage());
    }
    EXPECT_EQ(pdev->sentPageCount, 2u);
    EXPECT_EQ(log.pages.size(), 3u);
    ASSERT_TRUE(doc.EndDoc());
    EXPECT_EQ(log.jobsStarted, 2);
}

TEST(FaxFlow, LandscapePageLeavesUpright) {
    FaxDoc doc(2);
    ASSERT_EQ(doc.dc.surface->sizlBitmap.cx, 2336);
    ASSERT_EQ(doc.dc.surface->sizlBitmap.cy, 1654);
    ASSERT_TRUE(doc.StartDoc(1));
    ASSERT_TRUE(doc.StartPage());
    doc.Mark(0, 0);       // top left of the landscape page
    doc.Mark(2335, 1653); // bottom right
    ASSERT_TRUE(doc.SendPage());
    const faxrecorder::Page& page = faxrecorder::TheLog().pages.at(0);
    EXPECT_EQ(page.width, 1654u);
    EXPECT_EQ(page.height, 2336u);
    // Turned counter-clockwise: top left goes to bottom left.
    EXPECT_EQ(At(page, 0, 2335), 0);
    EXPECT_EQ(At(page, 1653, 0), 0);
    EXPECT_EQ(At(page, 0, 0), 255);
    ASSERT_TRUE(doc.EndDoc());
}

TEST(FaxFlow, FailedConversionKeepsTheDocumentGoing) {
    FaxDoc doc;
    faxrecorder::TheLog().failCompress = true;
    ASSERT_TRUE(doc.StartDoc(9));
    ASSERT_TRUE(doc.StartPage());
    EXPECT_TRUE(doc.SendPage());
    // The spooler job is given up (the spooler then refuses its pages); the
    // driver's own page and document end as usual.
    EXPECT_EQ(faxrecorder::TheLog().cancelledJobs, std::vector<DWORD>{9});
    EXPECT_EQ(doc.dc.Pixel(0, 0), 255u);
    EXPECT_TRUE(doc.EndDoc());
}

TEST(FaxFlow, RefusedSurfaceChangesNothing) {
    FaxDoc doc;
    ASSERT_TRUE(doc.StartDoc(3));
    ASSERT_TRUE(doc.StartPage());
    PDEV* pdev = doc.dc.pdev();
    pdev->size = kPrinterPdevSize;
    EXPECT_FALSE(doc.SendPage());
    EXPECT_FALSE(doc.EndDoc());
    EXPECT_EQ(pdev->dd.docFlags & kDocStarted, kDocStarted);
    EXPECT_EQ(faxrecorder::TheLog().jobsStarted, 0);
    pdev->size = kFaxPdevSize;
    EXPECT_TRUE(doc.EndDoc());
}

TEST(FaxFlow, ResetCarriesTheRunningJobAndTheFaxBlock) {
    FaxDoc doc;
    gdistandin::DeviceContext other;
    ASSERT_TRUE(gdistandin::Enable(other, testdm::Bytes(testdm::Make(9, 200, 2)))); // same frame, turned
    PDEV* oldPdev = doc.dc.pdev();
    PDEV* newPdev = other.pdev();
    ASSERT_TRUE(doc.StartDoc(11));
    // Between documents only the job id moves.
    ASSERT_TRUE(DrvResetPDEV(doc.dc.dhpdev, other.dhpdev));
    EXPECT_EQ(newPdev->jobId, 11u);
    EXPECT_EQ(newPdev->dd.docFlags, 0u);

    ASSERT_TRUE(doc.StartPage());
    ASSERT_TRUE(doc.SendPage());
    std::strcpy(FaxBlock(oldPdev)->job.prefix, "77");
    FaxBlock(oldPdev)->job.FileSizeOut = 1;
    ASSERT_TRUE(DrvResetPDEV(doc.dc.dhpdev, other.dhpdev));
    EXPECT_EQ(newPdev->sentPageCount, 1u);
    EXPECT_EQ(newPdev->outputPageCount, 1u);
    EXPECT_EQ(newPdev->dd.docFlags & kDocStarted, kDocStarted);
    EXPECT_STREQ(FaxBlock(newPdev)->job.prefix, "77");
    EXPECT_EQ(FaxBlock(newPdev)->job.FileSizeOut, 1u);
    // The job moved: the old record's teardown discards nothing.
    EXPECT_STREQ(FaxBlock(oldPdev)->job.prefix, "");
    EXPECT_EQ(oldPdev->dd.docFlags & kDocStarted, 0u);
    gdistandin::Disable(doc.dc);
    EXPECT_TRUE(faxrecorder::TheLog().discardedJobs.empty());
    gdistandin::Disable(other);
}

// Every page of a fax job shares one paper and resolution: a change of either
// in the middle of a document is refused and the old record goes on.
TEST(FaxFlow, ResetToAnotherPaperOrResolutionIsRefusedDuringADocument) {
    FaxDoc doc;
    ASSERT_TRUE(doc.StartDoc(12));
    ASSERT_TRUE(doc.StartPage());
    ASSERT_TRUE(doc.SendPage());
    for (auto [paper, yRes] : {std::pair<std::int16_t, std::int16_t>{1, 200}, {9, 100}}) {
        SCOPED_TRACE(testing::Message() << "paper " << paper << " res " << yRes);
        gdistandin::DeviceContext other;
        ASSERT_TRUE(gdistandin::Enable(other, testdm::Bytes(testdm::Make(paper, yRes, 1))));
        EXPECT_FALSE(DrvResetPDEV(doc.dc.dhpdev, other.dhpdev));
        EXPECT_EQ(other.pdev()->dd.docFlags, 0u);
        EXPECT_EQ(doc.dc.pdev()->dd.docFlags & kDocStarted, kDocStarted);
        gdistandin::Disable(other);
    }
    EXPECT_TRUE(faxrecorder::TheLog().discardedJobs.empty());
    ASSERT_TRUE(doc.StartPage());
    ASSERT_TRUE(doc.SendPage());
    ASSERT_TRUE(doc.EndDoc());
    EXPECT_EQ(faxrecorder::TheLog().pages.size(), 2u);
    EXPECT_EQ(faxrecorder::TheLog().pages[1].width, 1632u);
    // After the document the change is taken again.
    gdistandin::DeviceContext other;
    ASSERT_TRUE(gdistandin::Enable(other, testdm::Bytes(testdm::Make(1, 100, 1))));
    EXPECT_TRUE(DrvResetPDEV(doc.dc.dhpdev, other.dhpdev));
    gdistandin::Disable(other);
}

// An engine abort seen at the end of the document, and a device context that
// goes away in the middle of one: the fax job is discarded either way.
TEST(FaxFlow, AbortAtEndDocAndUnfinishedDocumentsDiscardTheFaxJob) {
    FaxDoc doc;
    ASSERT_TRUE(doc.StartDoc(21));
    ASSERT_TRUE(doc.StartPage());
    ASSERT_TRUE(doc.SendPage());
    platform::engine::SetDeviceAbort(doc.dc.hdev, true);
    EXPECT_FALSE(doc.EndDoc());
    platform::engine::SetDeviceAbort(doc.dc.hdev, false);
    EXPECT_EQ(faxrecorder::TheLog().discardedJobs, std::vector<DWORD>{21});
    EXPECT_EQ(faxrecorder::TheLog().jobsStarted, 0);
    EXPECT_EQ(doc.dc.pdev()->outputPageCount, 0u);

    // The next document on the same device context is a job of its own.
    ASSERT_TRUE(doc.StartDoc(22));
    ASSERT_TRUE(doc.StartPage());
    ASSERT_TRUE(doc.SendPage());
    ASSERT_TRUE(doc.EndDoc());
    EXPECT_EQ(faxrecorder::TheLog().jobsStarted, 1);
    EXPECT_EQ(faxrecorder::TheLog().discardedJobs, std::vector<DWORD>{21});

    ASSERT_TRUE(doc.StartDoc(23));
    ASSERT_TRUE(doc.StartPage());
    ASSERT_TRUE(doc.SendPage());
    gdistandin::Disable(doc.dc);
    EXPECT_EQ(faxrecorder::TheLog().discardedJobs, (std::vector<DWORD>{21, 23}));
}
