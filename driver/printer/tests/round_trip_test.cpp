// Pages written into the job stream come back, through the walker and
// JBIG-KIT's decoders, exactly as they were halftoned.
#include "printer/halftone.h"
#include "printer/job_stream.h"
#include "printer/stream_walker.h"
#include "stream_test_support.h"

#include <platform_testing/temp_machine.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

using stream_test::RecordingSink;

namespace {

// An 8-bit sheet with a gradient, some "text" bars and, optionally, noise that
// makes the JBIG data run over several 64 KiB pieces.
std::vector<BYTE> Sheet(LONG w, LONG h, bool noisy)
{
    std::vector<BYTE> sheet(static_cast<size_t>(w * h));
    // A fixed seed makes noisy sheets, and so their streams, the same on every run.
    std::mt19937 random(11);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            // A horizontal gradient; with w = 320, x = 160 gives 255 * 160 / 320 = 127.
            BYTE v = static_cast<BYTE>(255 * x / w);
            // In the first of every three 12-line bands, pixels are black except in every fourth
            // 5-pixel column group. This gives dashed dark bars.
            if ((y / 12) % 3 == 0 && (x / 5) % 4 != 3) v = 0;
            // Noise replaces the whole pixel, gradient and bars included.
            if (noisy) v = static_cast<BYTE>(random());
            sheet[static_cast<size_t>(y * w + x)] = v;
        }
    return sheet;
}

struct Job {
    std::vector<BYTE> bitmap; // the halftoned page
    std::vector<BYTE> stream;
    PageRecord page;
};

// Halftones the sheet, then writes a one-page stream in the order start, start page, JBIG page,
// end page, stream end.
Job WriteJob(LONG w, LONG h, LONG quality, bool noisy)
{
    Job job;
    const std::vector<BYTE> sheet = Sheet(w, h, noisy);
    job.bitmap.assign(HalftoneTargetBytes(w, h, quality), 0);
    HalftoneImage(sheet.data(), w, h, job.bitmap.data(), quality);
    // At kQuality1200 each pixel has two bits, so the JBIG image is w * 2 bits wide; a 320-pixel
    // page becomes 640.
    job.page.bitsPerPixel = quality == kQuality1200 ? 2 : 1;
    job.page.rasterWidth = static_cast<DWORD>(w);
    job.page.rasterHeight = static_cast<DWORD>(h);
    job.page.paperWidth = static_cast<DWORD>(w + 236);
    job.page.paperHeight = static_cast<DWORD>(h + 236);
    job.page.paperCode = 9;
    // The sink keeps every write, and All joins them into the stream the walker reads.
    RecordingSink sink;
    const JbigImage image{job.bitmap.data(), static_cast<DWORD>(w) * job.page.bitsPerPixel, static_cast<DWORD>(h)};
    EXPECT_TRUE(WriteStreamStart(sink.Sink()));
    EXPECT_TRUE(WriteStartPage(job.page, sink.Sink()));
    EXPECT_TRUE(WriteJbigPage(image, sink.Sink()));
    EXPECT_TRUE(WriteEndPage(sink.Sink()));
    EXPECT_TRUE(WriteStreamEnd(sink.Sink()));
    job.stream = sink.All();
    return job;
}

// A missing file gives an empty vector.
std::vector<BYTE> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The raster bytes of a raw PBM or PGM file (header of three or four fields).
std::vector<BYTE> ImageBody(const std::vector<BYTE>& file, int fields)
{
    // Counts the whitespace bytes that end a token and stops just past the one that ends the last
    // header field. For "P4\n320 200\n", the bytes after "P4", "320" and "200" make three fields,
    // so the body starts after the final newline. PGM needs four fields because of its
    // maximum-value field.
    size_t pos = 0;
    for (int seen = 0; seen < fields && pos < file.size(); ++pos) {
        if (std::isspace(file[pos]) && pos > 0 && !std::isspace(file[pos - 1])) ++seen;
    }
    return {file.begin() + static_cast<long>(pos), file.end()};
}

TEST(RoundTrip, OneAndTwoBitPagesDecodeBitForBit)
{
    platform_testing::TempMachine machine;
    struct Case {
        LONG quality;
        bool noisy;
        LONG w, h;
        size_t minDataChunks;
    };
    // Heights above the 128-line stripe; a noisy page spreads over several data chunks.
    for (const Case c : {Case{600, false, 320, 200, 1}, Case{kQuality1200, false, 320, 200, 1},
                         Case{600, false, 96, 1000, 1}, Case{600, true, 1024, 1280, 3}}) {
        // Each case writes, walks and decodes one page, then compares it with the halftoned
        // bitmap.
        const LONG w = c.w, h = c.h;
        const Job job = WriteJob(w, h, c.quality, c.noisy);
        std::string error;
        const auto walked = WalkJobStream(job.stream, error);
        ASSERT_TRUE(walked) << error;
        ASSERT_EQ(walked->pages.size(), 1u);
        const StreamPage& page = walked->pages[0];
        // Item 16 of the walked page must carry the bits per pixel that WriteStartPage put in.
        EXPECT_EQ(page.Item(16), job.page.bitsPerPixel);
        size_t dataChunks = 0;
        // Counts chunks of type 5, which the noisy case needs three or more of.
        for (const auto& chunk : walked->chunks) dataChunks += chunk.type == 5;
        EXPECT_GE(dataChunks, c.minDataChunks);

        const auto decoded = DecodeJbigPage(page, error);
        ASSERT_TRUE(decoded) << error;
        // The decoded width is in bits: the raster width times bits per pixel.
        EXPECT_EQ(decoded->width, static_cast<DWORD>(w) * job.page.bitsPerPixel);
        EXPECT_EQ(decoded->height, static_cast<DWORD>(h));
        // The whole halftoned buffer must match byte for byte.
        EXPECT_TRUE(decoded->bits == job.bitmap) << "quality " << c.quality << " noisy " << c.noisy;
    }
}

TEST(RoundTrip, DebianDecoderAndJobwalkReadThePage)
{
    platform_testing::TempMachine machine;
    const Job job = WriteJob(320, 200, 600, false);
    std::string error;
    const auto walked = WalkJobStream(job.stream, error);
    ASSERT_TRUE(walked) << error;

    // JBIG-KIT's own command line decoder on the header and data of the stream.
    const auto dir = machine.root();
    // The header and data chunks joined make a standalone JBIG file for the command-line decoder.
    std::vector<BYTE> jbg = walked->pages[0].jbigHeader;
    jbg.insert(jbg.end(), walked->pages[0].jbigData.begin(), walked->pages[0].jbigData.end());
    WriteFile(dir / "page.jbg", jbg);
    // Paths are single-quoted so the shell passes them whole.
    const std::string decode = "jbgtopbm '" + (dir / "page.jbg").string() + "' '" + (dir / "debian.pbm").string() + "'";
    ASSERT_EQ(std::system(decode.c_str()), 0) << decode;
    EXPECT_TRUE(ImageBody(ReadFile(dir / "debian.pbm"), 3) == job.bitmap);

    // Our command: the listing and the page file.
    WriteFile(dir / "job.prn", job.stream);
    // jobwalk writes page n as out-n.pbm and prints its listing to standard output, which is
    // redirected to a file.
    const auto jobwalk = platform_testing::BuildBinDir() / "jobwalk";
    const std::string run = "'" + jobwalk.string() + "' '" + (dir / "job.prn").string() + "' '" + (dir / "out").string() +
                            "' > '" + (dir / "listing.txt").string() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    EXPECT_TRUE(ImageBody(ReadFile(dir / "out-1.pbm"), 3) == job.bitmap);
    const std::vector<BYTE> listingBytes = ReadFile(dir / "listing.txt");
    const std::string listing(listingBytes.begin(), listingBytes.end());
    // The listing must name every chunk type written, the page size and an item whose value is
    // 320, the page width.
    for (const char* expected : {"DEVICE_TABLE", "START_DOC", "START_PAGE", "item 0xC = 320", "JBIG_BIH", "JBIG_BID",
                                 "END_JBIG", "END_PAGE", "END_DOC", "page 1: 320 x 200"})
        EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
}

TEST(RoundTrip, TwoBitPageFileIsAGrayImage)
{
    platform_testing::TempMachine machine;
    const Job job = WriteJob(64, 16, kQuality1200, false);
    std::string error;
    const auto walked = WalkJobStream(job.stream, error);
    ASSERT_TRUE(walked) << error;
    const auto decoded = DecodeJbigPage(walked->pages[0], error);
    ASSERT_TRUE(decoded) << error;
    const auto path = machine.root() / "page.pgm";
    ASSERT_TRUE(WritePageImage(path.string(), *decoded, 2));
    const std::vector<BYTE> file = ReadFile(path);
    // The header is exactly 11 bytes, with a maximum value of 3 for two-bit samples.
    ASSERT_EQ(std::string(file.begin(), file.begin() + 11), "P5\n64 16\n3\n");
    const std::vector<BYTE> gray = ImageBody(file, 4);
    ASSERT_EQ(gray.size(), 64u * 16u);
    for (size_t k = 0; k < gray.size(); ++k) {
        // Each byte holds four 2-bit codes, most significant first. For k = 5, byte 1 is shifted
        // right by 6 - 2 = 4. The gray value is 3 - code, so a higher code is darker.
        const int code = (job.bitmap[k / 4] >> (6 - 2 * (k % 4))) & 3;
        ASSERT_EQ(gray[k], 3 - code) << k;
    }
}

TEST(RoundTrip, EncoderOutputLargerThanTwiceTheRawImage)
{
    platform_testing::TempMachine machine;
    // Eight pixels: one raw byte, far less than the encoder's own framing.
    BYTE pixel = 0xA5;
    std::vector<BYTE> out;
    // The returned size must equal the bytes put into out.
    const size_t n = EncodeJbig(&pixel, 8, 1, out);
    EXPECT_GT(n, 2u);
    EXPECT_EQ(n, out.size());
    // A null image returns 0.
    EXPECT_EQ(EncodeJbig(nullptr, 8, 1, out), 0u);
}

} // namespace
