// The page pipeline in this process, driven as GDI drives the driver: what a
// device record holds across pages and documents, and what fails a page.
#include "print_road_support.h"

#include "gdi_standin.h"
#include "platform/files.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

using namespace print_road;
using namespace devmode;

namespace {

// A device context of the installed queue with a document started at the
// spooler, so the pipeline's writes land in a job.
class RecordJob {
public:
    explicit RecordJob(const PrinterDevmode& dm)
    {
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kQueue), &printer_, nullptr));
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"record"), nullptr, const_cast<LPWSTR>(u"RAW")};
        EXPECT_GT(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
        const auto bytes = dm.bytes();
        EXPECT_TRUE(gdistandin::Enable(dc, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), printer_));
    }
    ~RecordJob()
    {
        gdistandin::Disable(dc);
        EndDocPrinter(printer_);
        ClosePrinter(printer_);
    }

    template <class F> F Entry(ULONG index) { return gdistandin::Entry<F>(dc, index); }
    BOOL StartDoc() { return Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(dc.surface, nullptr, 1); }
    BOOL EndDoc() { return Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(dc.surface, 0); }
    BOOL Page()
    {
        return Entry<PFN_DrvStartPage>(INDEX_DrvStartPage)(dc.surface) &&
               Entry<PFN_DrvSendPage>(INDEX_DrvSendPage)(dc.surface);
    }

    gdistandin::DeviceContext dc;

private:
    HANDLE printer_ = nullptr;
};

PrinterDevmode TextWatermarkDevmode()
{
    PrinterDevmode dm = SmallDevmode();
    Bytes wm = dm.watermark();
    Set(wm, wm::Kind, wm::kKindText);
    Set(wm, wm::Text, std::u16string(u"DRAFT"));
    Set(wm, wm::FontFace, std::u16string(u"DejaVu Sans"));
    Set(wm, wm::FontSize, static_cast<std::int16_t>(48));
    Set(wm, wm::Position, wm::kPositionCentre);
    return dm;
}

class PageRecord : public ::testing::Test {
protected:
    PrintRenderMachine machine; // the queue
};

// The text watermark's page-sized canvas is the record's, kept between pages
// and let go at every end of a document: normal, aborted, or the record
// going away in the middle of one (a leak there fails the run).
TEST_F(PageRecord, TextWatermarkCanvasGoesWithEveryEndOfADocument)
{
    RecordJob job(TextWatermarkDevmode());
    PDEV* pdev = job.dc.pdev();
    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.Page());
    EXPECT_NE(pdev->pDocBuffer, nullptr);
    ASSERT_TRUE(job.EndDoc());
    EXPECT_EQ(pdev->pDocBuffer, nullptr);

    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.Page());
    ASSERT_NE(pdev->pDocBuffer, nullptr);
    platform::engine::SetDeviceAbort(job.dc.hdev, true);
    EXPECT_FALSE(job.EndDoc());
    platform::engine::SetDeviceAbort(job.dc.hdev, false);
    EXPECT_EQ(pdev->pDocBuffer, nullptr);

    ASSERT_TRUE(job.StartDoc());
    ASSERT_TRUE(job.Page());
    EXPECT_NE(pdev->pDocBuffer, nullptr);
    gdistandin::Disable(job.dc); // in the middle of the document
}

// A full N-up sheet whose sub-pages cannot be read back fails its page
// instead of vanishing as "not ready".
TEST_F(PageRecord, SheetThatCannotBeComposedFailsThePage)
{
    PrinterDevmode dm = SmallDevmode();
    Set(dm.priv(), priv::MultipleUp, 4);
    RecordJob job(dm);
    ASSERT_TRUE(job.StartDoc());
    for (int page = 0; page < 3; ++page) ASSERT_TRUE(job.Page()) << page;
    // The store can still be written but no longer read: the last sub-page
    // is stored, and the full sheet cannot be read back.
    PDEV* pdev = job.dc.pdev();
    ASSERT_NE(pdev->hNupFile, nullptr);
    CloseHandle(pdev->hNupFile);
    pdev->hNupFile = CreateFileA("C:\\write-only store", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(pdev->hNupFile, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(job.Page());
    EXPECT_EQ(pdev->subPageIndex, 4u); // stored, never composed
}

} // namespace
