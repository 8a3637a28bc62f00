// The frame hand-over to the TIFF library and the TIFF files its stand-in
// writes, read back with libtiff and checked with tiffinfo.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "convert/fax_convert.h"
#include "fax_fixture.h"
#include "intake/fax_intake.h"
#include "page_output.h"
#include "platform/libraries.h"
#include "tiff/add_frame_param.h"
#include "tiff/fax_frame_queue.h"
#include "tiff_reader.h"

using namespace faxtest;
using namespace faxread;

namespace {

class TiffTest : public FaxJobTest {
protected:
    // A white sheet of the page buffer's size with a black bar near the top.
    void MakeSheet(DWORD width, DWORD height) {
        sheet.assign(std::size_t{width} * height, 255);
        std::fill_n(sheet.begin() + 40 * width, 8 * width, 0);
        pdev.pSheet = sheet.data();
        pdev.sendPageFormat[0] = width;
        pdev.sendPageFormat[1] = height;
    }
    std::filesystem::path TiffFile() const { return WorkFile(FaxTiffFileName(job.jobTime, kJobId)); }
    void CloseTiff() {
        ASSERT_NE(job.hTiff, nullptr);
        EXPECT_EQ(job.pfn_endTiff(job.hTiff), 0);
        job.hTiff = nullptr;
        ReleaseTiffLib(job);
    }
    std::vector<std::uint8_t> sheet;
};

} // namespace

TEST(AddFrameParamBytes, FieldByField) {
    AddFrameParam p;
    p.image = reinterpret_cast<const std::uint8_t*>(std::uintptr_t{0x1122334455667788});
    p.frame = 3;
    p.width = 1728;
    p.height = 2338;
    p.xDpi = 204.0;
    p.yDpi = 196.0;
    std::array<std::uint8_t, 40> expected = {
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, // image
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // frame, 0
        0xC0, 0x06, 0x00, 0x00, 0x22, 0x09, 0x00, 0x00, // 1728, 2338
        0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x69, 0x40, // 204.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x68, 0x40, // 196.0
    };
    EXPECT_EQ(EncodeAddFrameParam(p), expected);
}

TEST(TiffFileName, YearMinuteSecondMillisecondsThenJobId) {
    EXPECT_EQ(FaxTiffFileName(kJobClock, 57), "2019460789_57");
    EXPECT_EQ(FaxTiffFileName(SYSTEMTIME{2020, 1, 0, 2, 3, 5, 3, 7}, 8), "202005037_8");
    EXPECT_NE(FaxTiffFileName(kJobClock, 57), FaxTiffFileName(kJobClock, 58));
}

TEST_F(TiffTest, EveryResolutionAndPaperGivesFaxPagesOfTheRightSize) {
    InstallTiffLib();
    const char* resolutions[] = {"204, 98", "204, 196", "204, 391", "300, 300"};
    for (int res = 0; res < 4; ++res) {
        for (int paper = 0; paper < 3; ++paper) {
            SCOPED_TRACE(testing::Message() << "res " << res << " paper " << paper);
            SetGeometry(paper, res);
            outputPageCount = 0;
            WriteWorkFile("57INFO", InfoFile({"111"}, 0, ""));
            MakeSheet(dev.faxWidth - 32, GrayHeight() - 10);
            ASSERT_TRUE(CompressPage(pdev));
            ASSERT_TRUE(CompressPage(pdev));
            EXPECT_EQ(outputPageCount, 2u);
            CloseTiff();

            std::vector<TiffPage> pages = ReadTiff(TiffFile());
            ASSERT_EQ(pages.size(), 2u);
            for (std::uint16_t i = 0; i < 2; ++i) {
                EXPECT_EQ(pages[i].width, dev.faxWidth);
                EXPECT_EQ(pages[i].height, dev.faxHeight);
                EXPECT_FLOAT_EQ(pages[i].xRes, static_cast<float>(dev.faxXDpi));
                EXPECT_FLOAT_EQ(pages[i].yRes, static_cast<float>(dev.faxYDpi));
                EXPECT_EQ(pages[i].unit, RESUNIT_INCH);
                EXPECT_EQ(pages[i].compression, COMPRESSION_CCITTFAX4);
                EXPECT_EQ(pages[i].photometric, PHOTOMETRIC_MINISWHITE);
                EXPECT_EQ(pages[i].page, i);
            }
            bool ok = false;
            std::string info = TiffInfo(TiffFile(), ok);
            EXPECT_TRUE(ok) << info;
            std::string size = "Image Width: " + std::to_string(dev.faxWidth) +
                               " Image Length: " + std::to_string(dev.faxHeight);
            EXPECT_NE(info.find(size), std::string::npos) << info;
            EXPECT_NE(info.find(std::string("Resolution: ") + resolutions[res] + " pixels/inch"), std::string::npos)
                << info;
            EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
            std::filesystem::remove(TiffFile());
        }
    }
}

TEST_F(TiffTest, FrameBitsReadBackUnchanged) {
    InstallTiffLib();
    SetGeometry(1, 1);
    WriteWorkFile("57INFO", InfoFile({"111"}, 0, ""));
    MakeSheet(dev.faxWidth, GrayHeight());
    for (std::size_t i = 0; i < sheet.size(); i += 7) {
        sheet[i] = static_cast<std::uint8_t>(i * 13);
    }
    ASSERT_TRUE(CompressPage(pdev));
    CloseTiff();
    FaxScratch expected;
    ASSERT_TRUE(ConvertGrayPage(sheet.data(), dev.faxWidth, GrayHeight(), 1, dev.faxWidth, dev.faxHeight, expected));
    std::vector<TiffPage> pages = ReadTiff(TiffFile());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(std::ranges::equal(pages[0].bits, expected.fax.view()));
}

TEST_F(TiffTest, MissingLibraryFailsThePageAndCancelsTheJob) {
    WriteWorkFile("57INFO", InfoFile({"111"}, 0, ""));
    MakeSheet(64, 64);
    RecordingJobControl control;
    EXPECT_TRUE(FaxOutputSheet(pdev, control));
    EXPECT_EQ(control.calls.size(), 2u);
    EXPECT_EQ(outputPageCount, 0u);
    EXPECT_EQ(job.hTiffLib, nullptr);
}

TEST_F(TiffTest, LibraryIsTheMachinesModuleFromTheDriverDirectory) {
    WriteWorkFile("57INFO", InfoFile({"111"}, 0, ""));
    ASSERT_EQ(InitFaxParam(pdev), FaxIntake::Ok);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(InitTiffLib(pdev));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    InstallTiffLib();
    ASSERT_TRUE(InitTiffLib(pdev));
    WCHAR name[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(static_cast<HMODULE>(job.hTiffLib), name, MAX_PATH), 0u);
    EXPECT_EQ(platform::WideToAnsi(name), TiffLibraryPath());
    CloseTiff();
}

TEST_F(TiffTest, LibraryRefusesBadHandlesAndFrames) {
    InstallTiffLib();
    WriteWorkFile("57INFO", InfoFile({"111"}, 0, ""));
    ASSERT_EQ(InitFaxParam(pdev), FaxIntake::Ok);
    ASSERT_TRUE(InitTiffLib(pdev));
    std::uint8_t image[8] = {};
    AddFrameParam p{image, 0, 63, 1, 204.0, 196.0}; // width not whole bytes
    EXPECT_NE(job.fnAddFrame(job.hTiff, EncodeAddFrameParam(p).data()), 0);
    p.width = 64;
    p.image = nullptr;
    EXPECT_NE(job.fnAddFrame(job.hTiff, EncodeAddFrameParam(p).data()), 0);
    int unknown = 0;
    EXPECT_NE(job.fnAddFrame(&unknown, EncodeAddFrameParam(p).data()), 0);
    EXPECT_NE(job.pfn_endTiff(&unknown), 0);
    EXPECT_EQ(job.pfn_startTiff(""), nullptr);
    CloseTiff();
}

namespace {

// The frames a library stand-in took, by their number, and the first byte of
// each image; it refuses frame 2.
std::mutex gTakenLock;
std::vector<std::pair<std::uint32_t, std::uint8_t>> gTaken;

int TakeFrame(void*, const void* bytes) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint64_t image = 0;
    std::uint32_t frame = 0;
    std::memcpy(&image, p, 8);
    std::memcpy(&frame, p + 8, 4);
    std::lock_guard<std::mutex> lock(gTakenLock);
    gTaken.emplace_back(frame, *reinterpret_cast<const std::uint8_t*>(image));
    return frame == 2 ? -3 : 0;
}

} // namespace

// Frames handed on go into the file in their order, each with its own image,
// while the next are made; a refused one fails as a page does, once, and the
// others still go in; Finish returns once all are in.
TEST(FaxFrameQueue, FramesGoInInOrderAndARefusedOneFailsAlone) {
    gTaken.clear();
    int failures = 0;
    {
        FaxFrameQueue frames([&] { ++failures; });
        for (std::uint8_t f = 0; f < 6; ++f) {
            FaxBuffer image;
            ASSERT_TRUE(frames.TakeImage(image, 8 * 4));
            image.data()[0] = static_cast<std::uint8_t>(100 + f);
            AddFrameParam param;
            param.frame = f;
            param.width = 64;
            param.height = 4;
            param.xDpi = param.yDpi = 200;
            frames.Add(std::move(image), param, TakeFrame, nullptr);
        }
        EXPECT_TRUE(frames.Finish());
        const std::vector<std::pair<std::uint32_t, std::uint8_t>> expected{{0, 100}, {1, 101}, {2, 102},
                                                                           {3, 103}, {4, 104}, {5, 105}};
        std::lock_guard<std::mutex> lock(gTakenLock);
        EXPECT_EQ(gTaken, expected);
    }
    EXPECT_EQ(failures, 1);
}
