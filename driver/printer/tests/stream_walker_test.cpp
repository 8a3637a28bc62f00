#include "printer/stream_walker.h"
#include "stream_test_support.h"

#include <platform_testing/temp_machine.h>

#include <gtest/gtest.h>

using stream_test::Hex;

namespace {

const std::string kExit = "1B 252D3132333435 58";
const std::string kStart = kExit + "4A5A4A5A";
const std::string kEndDoc = "00000010 00000001 00000000 0000 5A5A";

TEST(StreamWalker, ListsChunksAndItems)
{
    platform_testing::TempMachine machine;
    std::string error;
    const auto walked = WalkJobStream(Hex(kStart +
                                          "00000028 00000000 00000002 0018 5A5A"
                                          "0000000C 0001 0100 00000000"
                                          "0000000C 0002 0100 00000001" +
                                          kEndDoc + kExit),
                                      error);
    ASSERT_TRUE(walked) << error;
    ASSERT_EQ(walked->chunks.size(), 2u);
    EXPECT_EQ(walked->chunks[0].offset, 13u);
    EXPECT_EQ(walked->chunks[0].size, 40u);
    ASSERT_EQ(walked->chunks[0].items.size(), 2u);
    EXPECT_EQ(walked->chunks[0].items[1].id, 2);
    EXPECT_EQ(walked->chunks[0].items[1].value, 1u);
    EXPECT_EQ(walked->chunks[1].offset, 53u);
    EXPECT_STREQ(ChunkTypeName(walked->chunks[1].type), "END_DOC");
    EXPECT_TRUE(walked->pages.empty());
}

TEST(StreamWalker, RefusesMalformedStreams)
{
    platform_testing::TempMachine machine;
    const std::pair<const char*, std::string> cases[] = {
        {"no universal exit", "4A5A4A5A" + kEndDoc + kExit},
        {"no tag", kExit + kEndDoc + kExit},
        {"no final exit", kStart + kEndDoc},
        {"truncated header", kStart + "00000010 00000001" + kExit},
        {"no ZZ", kStart + "00000010 00000001 00000000 0000 5A00" + kExit},
        {"size below the header", kStart + "00000008 00000001 00000000 0000 5A5A" + kExit},
        {"size past the end", kStart + "7FFFFFFF 00000001 00000000 0000 5A5A" + kExit},
        {"item bytes disagree", kStart + "0000001C 00000000 00000001 0018 5A5A 0000000C 0001 0100 00000000" + kExit},
        {"item count overflows", kStart + "0000001C 00000000 40000001 000C 5A5A 0000000C 0001 0100 00000000" + kExit},
        {"bad item size", kStart + "0000001C 00000000 00000001 000C 5A5A 0000000D 0001 0100 00000000" + kExit},
        {"data outside a page", kStart + "00000014 00000005 00000000 0000 5A5A 01020304" + kExit},
        {"page never ends", kStart + "00000010 00000002 00000000 0000 5A5A" + kEndDoc + kExit},
        {"short JBIG header",
         kStart + "00000010 00000002 00000000 0000 5A5A 00000014 00000004 00000000 0000 5A5A 01020304" + kExit},
    };
    for (const auto& [name, hex] : cases) {
        std::string error;
        EXPECT_FALSE(WalkJobStream(Hex(hex), error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(StreamWalker, UndecodablePageIsAnError)
{
    platform_testing::TempMachine machine;
    StreamPage page;
    std::string error;
    EXPECT_FALSE(DecodeJbigPage(page, error));
    // A header for a 16 x 16 page with no data behind it.
    page.jbigHeader = Hex("00 00 01 00 00000010 00000010 00000080 00 00 03 5C");
    error.clear();
    EXPECT_FALSE(DecodeJbigPage(page, error));
    EXPECT_FALSE(error.empty());
}

TEST(StreamWalker, PageHeadersOfNonsenseSizesAreRefusedBeforeDecoding)
{
    platform_testing::TempMachine machine;
    // Each would have the decoder ask for gigabytes before it reads any data.
    for (const char* header : {"00 00 01 00 000000C0 FFFFFF10 00000002 08 00 03 1C",  // height
                               "00 00 01 00 FFFFFF00 00000010 00000080 00 00 03 5C",  // width
                               "00 00 FF 00 00008000 00008000 00000080 00 00 03 5C"}) // 255 planes
    {
        StreamPage page;
        page.jbigHeader = Hex(header);
        page.jbigData = Hex("FF02");
        std::string error;
        EXPECT_FALSE(DecodeJbigPage(page, error)) << header;
        EXPECT_NE(error.find("JBIG header asks for"), std::string::npos) << error;
    }
}

} // namespace
