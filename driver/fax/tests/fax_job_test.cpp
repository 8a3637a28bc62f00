// A fax job through the back end: intake with two recipients and a cover,
// two pages, and the job stream parsed frame by frame with the TIFF inside
// read back.
#include "fax_fixture.h"
#include "fax_job_reader.h"
#include "page_output.h"
#include "stream/fax_stream.h"
#include "tiff_reader.h"

using namespace faxtest;
using namespace faxread;
using Bytes = std::vector<std::uint8_t>;

namespace {

class FaxJobRoadTest : public FaxJobTest {
protected:
    void SetUp() override {
        InstallTiffLib();
        SetGeometry(0, 1);
        WriteWorkFile("57INFO", InfoFile({"5551234", "5559876"}, 1, "57Cover"));
    }
    void WriteCover(std::size_t size) {
        WriteWorkFile("57Cover", Bytes(size, 0)); // an all-black cover
    }
    // Two white pages with a black bar each.
    void PrintTwoPages() {
        Bytes sheet(std::size_t{dev.faxWidth - 32} * 2300, 255);
        std::fill_n(sheet.begin() + 100 * (dev.faxWidth - 32), 16 * (dev.faxWidth - 32), 0);
        pdev.pSheet = sheet.data();
        pdev.sendPageFormat[0] = dev.faxWidth - 32;
        pdev.sendPageFormat[1] = 2300;
        RecordingJobControl control;
        ASSERT_TRUE(FaxOutputSheet(pdev, control));
        ASSERT_TRUE(FaxOutputSheet(pdev, control));
        ASSERT_TRUE(control.calls.empty());
    }
    // Ends the document; returns the TIFF frame's payload after checking
    // every frame before it.
    Bytes EndAndParse() {
        Bytes stream;
        FaxByteSink sink = [&](std::span<const std::uint8_t> b) {
            stream.insert(stream.end(), b.begin(), b.end());
            return true;
        };
        EXPECT_TRUE(StartFaxJob(pdev, sink));
        FaxJobStream parsed = ParseFaxJobStream(stream);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.settingsHead.length, 66u);
        EXPECT_EQ(parsed.settings.empty() ? -1 : parsed.settings[0], 1);
        EXPECT_EQ(parsed.Numbers(), (std::vector<std::string>{"5551234", "5559876"}));
        return parsed.tiff;
    }
    std::vector<TiffPage> ReadBack(const Bytes& tiff) {
        std::filesystem::path file = machine.root() / "sent.tif";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
        return ReadTiff(file);
    }
    static bool AllBlack(const TiffPage& p) {
        return std::all_of(p.bits.begin(), p.bits.end(), [](std::uint8_t b) { return b == 0xFF; });
    }
    std::string TiffName() const { return FaxTiffFileName(kJobClock, kJobId); }
};

} // namespace

TEST_F(FaxJobRoadTest, CoverFirstThenTheTwoPages) {
    WriteCover(std::size_t{dev.faxWidth} * GrayHeight());
    PrintTwoPages();
    EXPECT_EQ(outputPageCount, 3u);
    EXPECT_FALSE(std::filesystem::exists(WorkFile("57INFO")));
    EXPECT_FALSE(std::filesystem::exists(WorkFile("57Cover")));
    std::vector<TiffPage> pages = ReadBack(EndAndParse());
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(AllBlack(pages[0]));
    EXPECT_FALSE(AllBlack(pages[1]));
    for (const TiffPage& p : pages) {
        EXPECT_EQ(p.width, 1728u);
        EXPECT_EQ(p.height, 2338u);
        EXPECT_FLOAT_EQ(p.yRes, 196.0f);
    }
    EXPECT_FALSE(std::filesystem::exists(WorkFile(TiffName())));
    EXPECT_EQ(job.hTiffLib, nullptr);
}

TEST_F(FaxJobRoadTest, CoverOneByteShortIsSkipped) {
    WriteCover(std::size_t{dev.faxWidth} * GrayHeight() - 1);
    PrintTwoPages();
    EXPECT_EQ(outputPageCount, 2u);
    std::vector<TiffPage> pages = ReadBack(EndAndParse());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_FALSE(AllBlack(pages[0]));
    EXPECT_FALSE(std::filesystem::exists(WorkFile("57Cover")));
}

TEST_F(FaxJobRoadTest, TraceKeepsTheCoverAndTiffFiles) {
    TraceOn();
    WriteCover(std::size_t{dev.faxWidth} * GrayHeight());
    PrintTwoPages();
    Bytes sent = EndAndParse();
    EXPECT_TRUE(std::filesystem::exists(WorkFile("57Cover")));
    EXPECT_EQ(ReadHostFile(WorkFile(TiffName())), sent);
    EXPECT_FALSE(std::filesystem::exists(WorkFile("57INFO")));
}
