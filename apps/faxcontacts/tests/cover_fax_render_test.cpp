// The cover file as FaxRender takes it: a cover drawn and written by
// FaxContacts becomes the first page of the job's TIFF, pixel for pixel, and
// libtiff's tiffinfo reads the file.
#include <algorithm>

#include "cover/cover_defaults.h"
#include "cover/cover_painter.h"
#include "fax_fixture.h"
#include "fax_job_reader.h"
#include "faxcontacts_globals.h"
#include "hand_over.h"
#include "page_output.h"
#include "stream/fax_stream.h"
#include "tiff_reader.h"

using namespace faxtest;
using namespace faxread;
using Bytes = std::vector<std::uint8_t>;

namespace {

// SetUp clears the program's globals and cover settings and sets the fax folder before each test,
// and TearDown clears the globals again, so values a test sets, such as g_nFaxResolution or
// g_nFaxPaper, do not carry into the next test.
class CoverFaxRenderTest : public FaxJobTest {
protected:
    void SetUp() override {
        InstallTiffLib();
        ResetFaxContactsGlobals();
        ResetCoverSettings();
        InitFaxFolder(nullptr);
    }
    void TearDown() override { ResetFaxContactsGlobals(); }

    // The job's first TIFF page after a cover and one printed white page.
    Bytes CoverThenOnePage() {
        // The printed page is an all-white 8-bit sheet, 32 pixels narrower than the fax width and
        // 2000 rows tall, and sendPageFormat carries the same two sizes as the buffer.
        Bytes sheet(std::size_t{dev.faxWidth - 32} * 2000, 255);
        pdev.pSheet = sheet.data();
        pdev.sendPageFormat[0] = dev.faxWidth - 32;
        pdev.sendPageFormat[1] = 2000;
        RecordingJobControl control;
        EXPECT_TRUE(FaxOutputSheet(pdev, control));
        // A plain white page is expected to make no job-control calls at all.
        EXPECT_TRUE(control.calls.empty());
        Bytes stream;
        // The sink appends every chunk to one buffer and always reports success, so the job never
        // sees a failed write.
        FaxByteSink sink = [&](std::span<const std::uint8_t> b) {
            stream.insert(stream.end(), b.begin(), b.end());
            return true;
        };
        EXPECT_TRUE(StartFaxJob(pdev, sink));
        // An empty error string means the whole job stream parsed, and the TIFF part of it is what
        // the test checks.
        FaxJobStream parsed = ParseFaxJobStream(stream);
        EXPECT_EQ(parsed.error, "");
        return parsed.tiff;
    }
};

TEST_F(CoverFaxRenderTest, DrawnCoverIsTheFirstFaxPagePixelForPixel) {
    // Resolutions 1 and 3 give page widths of 1728 and 2592, so both widths the cover can have are
    // checked.
    for (int res : {1, 3}) {
        SetGeometry(0, res);
        // Clearing the page count and the job state makes the cover the first page of a fresh job
        // on each pass.
        outputPageCount = 0; // a new job
        job = FAXJOBSTATE{};
        g_nFaxResolution = res;
        g_nFaxPaper = 0;
        CoverPainter painter;
        painter.CreateDrawingObjects();
        painter.m_nStyle = 17;
        painter.m_strTo = u"Ann Smith";
        painter.m_strNote = u"first\r\nsecond";
        ASSERT_TRUE(painter.RenderCoverFile(u"57Cover"));
        // The cover bytes are read before the job runs because the job takes the file and deletes
        // it.
        const Bytes cover = ReadHostFile(WorkFile("57Cover"));
        auto info = EncodeFaxInfo({u"5551234"}, true, u"57Cover");
        ASSERT_TRUE(info);
        // The info file names the cover file, which is how the job finds the cover.
        WriteWorkFile("57INFO", *info);

        const Bytes tiff = CoverThenOnePage();
        EXPECT_FALSE(std::filesystem::exists(WorkFile("57Cover"))); // taken and deleted
        const std::filesystem::path file = machine.root() / "sent.tif";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(tiff.data()), static_cast<std::streamsize>(tiff.size()));
        bool ok = false;
        const std::string report = TiffInfo(file, ok);
        EXPECT_TRUE(ok) << report;
        const auto W = static_cast<std::uint32_t>(painter.m_nPageWidth);
        const auto H = static_cast<std::uint32_t>(painter.m_nPageHeight);
        EXPECT_NE(report.find("Image Width: " + std::to_string(W) + " Image Length: " + std::to_string(H)),
                  std::string::npos)
            << report;

        std::vector<TiffPage> pages = ReadTiff(file);
        // Two pages are expected: the cover, then the printed white sheet.
        ASSERT_EQ(pages.size(), 2u);
        const TiffPage& first = pages[0];
        ASSERT_EQ(first.width, W);
        ASSERT_EQ(first.height, H);
        // TIFF rows are packed one bit per pixel and rounded up to whole bytes, so W = 1728 gives
        // 216 bytes and W = 2592 gives 324, with pixel x = 0 in the byte's top bit.
        const std::size_t rowBytes = (W + 7) / 8;
        std::size_t differ = 0, black = 0;
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x) {
                const bool inked = (first.bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
                // The cover file holds one byte per pixel, 0 for black, while a set TIFF bit means
                // ink, so both are compared as "black here".
                const bool drawn = cover[static_cast<std::size_t>(y) * W + x] == 0;
                differ += inked != drawn;
                black += drawn;
            }
        EXPECT_EQ(differ, 0u) << "resolution " << res;
        // The black count keeps two blank pages from passing the pixel comparison.
        EXPECT_GT(black, 10000u);
    }
}

} // namespace
