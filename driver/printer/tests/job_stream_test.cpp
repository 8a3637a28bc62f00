#include "printer/job_stream.h"
#include "stream_test_support.h"

#include <platform_testing/temp_machine.h>

#include <gtest/gtest.h>

using stream_test::Hex;
using stream_test::RecordingSink;

namespace {

PageRecord A4Page(DWORD bitsPerPixel)
{
    PageRecord page;
    page.copies = 1;
    page.mediaType = 0;
    page.bitsPerPixel = bitsPerPixel;
    page.resolution = 60;
    page.source = 0;
    page.paperWidth = 4960;
    page.paperHeight = 7015;
    page.rasterWidth = 4736;
    page.rasterHeight = 6784;
    page.paperCode = 9;
    page.darkness = 2;
    return page;
}

TEST(JobStream, StreamStartGoldenBytes)
{
    platform_testing::TempMachine machine;
    RecordingSink sink;
    ASSERT_TRUE(WriteStreamStart(sink.Sink()));
    EXPECT_EQ(sink.All(), Hex("1B 252D3132333435 58"   // universal exit
                              "4A5A4A5A"               // JZJZ
                              "00000058 00000011 00000000 0000 5A5A"
                              "0000 0051 0073 006E 0096 007A 0064 0096 00C8 0064 0051"
                              "0064 0064 0064 0064 0064 0064 0064 0064 0064 0064 0064 0064 0064"
                              "0078 0087 0096 00B4 00C8 0078 0096 00BE 015E 0190 0064 0064"
                              "00000028 00000000 00000002 0018 5A5A"
                              "0000000C 0001 01 00 00000000"
                              "0000000C 0002 01 00 00000001"));
    for (const auto& write : sink.writes) EXPECT_EQ(write.role, ChunkRole::Document);
}

struct StartPageCase {
    const char* name;
    PageRecord page;
    const char* golden;
};

TEST(JobStream, StartPageGoldenBytes)
{
    platform_testing::TempMachine machine;
    PageRecord custom = A4Page(1);
    // A paper narrower than the raster: the width sent is the raster width +
    // 118; the height is taller than the raster and stays.
    custom.paperCode = 0;
    custom.paperWidth = 2400;
    custom.paperHeight = 7015;
    custom.rasterWidth = 2464;
    custom.rasterHeight = 5504;
    custom.copies = 3;
    custom.source = 1;
    custom.mediaType = 2;
    const StartPageCase cases[] = {
        {"A4 at 600", A4Page(1),
         "000000B8 00000002 0000000E 00A8 5A5A"
         "0000000C 0004 0100 00000001"
         "0000000C 0006 0100 00000000"
         "0000000C 0003 0100 00000009"
         "0000000C 0007 0100 00000001"
         "0000000C 000C 0100 00001280"
         "0000000C 000D 0100 00001A80"
         "0000000C 0008 0100 00000258"
         "0000000C 0009 0100 00000258"
         "0000000C 0016 0100 00000001"
         "0000000C 0005 0100 00000000"
         "0000000C 0011 0100 00001280"
         "0000000C 0012 0100 00001A80"
         "0000000C 0010 0100 00000001"
         "0000000C FF00 0100 00000002"},
        {"A4 at 1200", A4Page(2),
         "000000B8 00000002 0000000E 00A8 5A5A"
         "0000000C 0004 0100 00000001"
         "0000000C 0006 0100 00000000"
         "0000000C 0003 0100 00000009"
         "0000000C 0007 0100 00000001"
         "0000000C 000C 0100 00002500"
         "0000000C 000D 0100 00001A80"
         "0000000C 0008 0100 00000258"
         "0000000C 0009 0100 00000258"
         "0000000C 0016 0100 00000001"
         "0000000C 0005 0100 00000000"
         "0000000C 0011 0100 00001280"
         "0000000C 0012 0100 00001A80"
         "0000000C 0010 0100 00000002"
         "0000000C FF00 0100 00000002"},
        {"custom size", custom,
         "000000DC 00000002 00000011 00CC 5A5A"
         "0000000C 0004 0100 00000003"
         "0000000C 0006 0100 00000002"
         "0000000C 0003 0100 00000000"
         "0000000C 0007 0100 00000001"
         "0000000C 000C 0100 000009A0"
         "0000000C 000D 0100 00001580"
         "0000000C 0008 0100 00000258"
         "0000000C 0009 0100 00000258"
         "0000000C 0016 0100 00000001"
         "0000000C 0005 0100 00000001"
         "0000000C 0011 0100 000009A0"
         "0000000C 0012 0100 00001580"
         "0000000C 0010 0100 00000001"
         "0000000C 0018 0100 00000A16"
         "0000000C 0019 0100 00001B67"
         "0000000C 001A 0100 00000000"
         "0000000C FF00 0100 00000002"},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        ASSERT_TRUE(WriteStartPage(c.page, sink.Sink())) << c.name;
        ASSERT_EQ(sink.writes.size(), 1u);
        EXPECT_EQ(sink.writes[0].bytes, Hex(c.golden)) << c.name;
        EXPECT_EQ(sink.writes[0].role, ChunkRole::PageData);
    }
}

TEST(JobStream, CustomPaperShorterThanTheRasterIsSentTaller)
{
    platform_testing::TempMachine machine;
    PageRecord page = A4Page(1);
    page.paperCode = 0;
    page.paperWidth = 5000;
    page.paperHeight = 100;
    RecordingSink sink;
    ASSERT_TRUE(WriteStartPage(page, sink.Sink()));
    // Items 24, 25 and 26 follow item 16 (at 16 + 13 x 12).
    EXPECT_EQ(std::vector<BYTE>(sink.writes[0].bytes.begin() + 172, sink.writes[0].bytes.begin() + 208),
              Hex("0000000C 0018 0100 00001388"
                  "0000000C 0019 0100 00001AF6" // 6784 + 118
                  "0000000C 001A 0100 00000000"));
}

TEST(JobStream, EndChunksAndPause)
{
    platform_testing::TempMachine machine;
    RecordingSink sink;
    ASSERT_TRUE(WriteEndPage(sink.Sink()));
    ASSERT_TRUE(WritePauseChunk(sink.Sink()));
    ASSERT_TRUE(WriteStreamEnd(sink.Sink()));
    ASSERT_EQ(sink.writes.size(), 5u);
    EXPECT_EQ(sink.writes[0].bytes, Hex("00000010 00000006 00000000 0000 5A5A"));
    EXPECT_EQ(sink.writes[1].bytes, Hex("00000010 00000003 00000000 0000 5A5A"));
    EXPECT_EQ(sink.writes[2].bytes, Hex("00000010 0000000B 00000000 0000 5A5A"));
    EXPECT_EQ(sink.writes[3].bytes, Hex("00000010 00000001 00000000 0000 5A5A"));
    EXPECT_EQ(sink.writes[4].bytes, Hex("1B 252D3132333435 58"));
    EXPECT_EQ(sink.writes[0].role, ChunkRole::PageData);
    EXPECT_EQ(sink.writes[1].role, ChunkRole::PageData);
    for (size_t i = 2; i < 5; ++i) EXPECT_EQ(sink.writes[i].role, ChunkRole::Direct);
}

// Data sizes around the 65,536-byte piece: (size, expected chunk sizes).
TEST(JobStream, JbigDataChunkBoundaries)
{
    platform_testing::TempMachine machine;
    const std::pair<size_t, std::vector<size_t>> cases[] = {
        {0, {}},
        {100, {144}},
        {96, {16 + 128}}, // already a multiple of 32: a whole 32 more
        {1, {16 + 32}},
        {65536, {65552}},
        {65537, {65552, 16 + 32}},
        {2 * 65536 + 100, {65552, 65552, 144}},
    };
    for (const auto& [size, expected] : cases) {
        std::vector<BYTE> data(size);
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>(i * 7 + 1);
        RecordingSink sink;
        ASSERT_TRUE(WriteJbigData(data.data(), data.size(), sink.Sink()));
        ASSERT_EQ(sink.writes.size(), expected.size()) << size;
        size_t done = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto& chunk = sink.writes[i].bytes;
            ASSERT_EQ(chunk.size(), expected[i]) << size;
            EXPECT_EQ(std::vector<BYTE>(chunk.begin(), chunk.begin() + 16),
                      stream_test::EmptyHeader(static_cast<DWORD>(chunk.size()), 5));
            const size_t piece = std::min<size_t>(65536, size - done);
            EXPECT_TRUE(std::equal(chunk.begin() + 16, chunk.begin() + 16 + piece, data.begin() + done)) << size;
            EXPECT_TRUE(std::all_of(chunk.begin() + 16 + piece, chunk.end(), [](BYTE b) { return b == 0; })) << size;
            done += piece;
        }
    }
}

TEST(JobStream, FirstFailedWriteEndsTheWriter)
{
    platform_testing::TempMachine machine;
    for (size_t failAt = 0; failAt < 3; ++failAt) {
        RecordingSink sink;
        sink.failFrom = failAt;
        EXPECT_FALSE(WriteStreamStart(sink.Sink())) << failAt;
        EXPECT_EQ(sink.writes.size(), failAt);
    }
    std::vector<BYTE> data(3 * 65536);
    RecordingSink sink;
    sink.failFrom = 1;
    EXPECT_FALSE(WriteJbigData(data.data(), data.size(), sink.Sink()));
    EXPECT_EQ(sink.writes.size(), 1u);
    EXPECT_FALSE(WriteStreamEnd(StreamSink{}));
}

} // namespace
