/*
 * Checks WalkJobStream and DecodeJbigPage against hand-written hex streams. A well-formed stream
 * is listed chunk by chunk with offsets, sizes and items, and each malformed one is refused with a
 * message. JBIG headers that declare a page too large are refused before decoding, both by the
 * library and by the jobwalk command. Streams are built from shared pieces for the leading exit,
 * the tag and the END_DOC chunk, and Hex drops spaces so each field can be read separately.
 */
#include "printer/stream_walker.h"
#include "stream_test_support.h"

#include <platform_testing/temp_machine.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using stream_test::Hex;

namespace {

// kExit is 9 bytes and kStart is 13, so the first chunk after the start sits at offset 13.
const std::string kExit = "1B 252D3132333435 58";
const std::string kStart = kExit + "4A5A4A5A";
// A bare 16-byte header (4 + 4 + 4 + 2 + 2 bytes) with no items.
const std::string kEndDoc = "00000010 00000001 00000000 0000 5A5A";

TEST(StreamWalker, ListsChunksAndItems)
{
    platform_testing::TempMachine machine;
    std::string error;
    // Size 0x28 = 40: the 16-byte header plus two 12-byte items, whose 24 bytes match the 0x18 in
    // the header.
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
    // The second chunk follows the first: 13 + 40 = 53.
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
        {"chunks other than END_DOC without the start", "00000010 00000002 00000000 0000 5A5A" + kEndDoc + kExit},
        {"END_DOC alone without the exit", kEndDoc},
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
    // Each stream must be refused and must leave an error message.
    for (const auto& [name, hex] : cases) {
        std::string error;
        EXPECT_FALSE(WalkJobStream(Hex(hex), error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

// The start is written with the first page, so a document without pages is
// END_DOC and the universal exit: 25 bytes.
TEST(StreamWalker, DocumentWithoutPages)
{
    platform_testing::TempMachine machine;
    const std::vector<BYTE> stream = Hex(kEndDoc + kExit);
    // END_DOC's 16 bytes plus the 9-byte exit.
    ASSERT_EQ(stream.size(), 25u);
    std::string error;
    const auto walked = WalkJobStream(stream, error);
    ASSERT_TRUE(walked) << error;
    ASSERT_EQ(walked->chunks.size(), 1u);
    EXPECT_STREQ(ChunkTypeName(walked->chunks[0].type), "END_DOC");
    EXPECT_TRUE(walked->pages.empty());
}

TEST(StreamWalker, UndecodablePageIsAnError)
{
    platform_testing::TempMachine machine;
    StreamPage page;
    std::string error;
    // A page with no header at all does not decode.
    EXPECT_FALSE(DecodeJbigPage(page, error));
    // A header for a 16 x 16 page with no data behind it.
    page.jbigHeader = Hex("00 00 01 00 00000010 00000010 00000080 00 00 03 5C");
    error.clear();
    EXPECT_FALSE(DecodeJbigPage(page, error));
    EXPECT_FALSE(error.empty());
}

// A header declaring a page far larger than any paper is refused before the
// decoder allocates anything, by the reader and by the command.
TEST(StreamWalker, OversizedPageIsRefusedBeforeDecoding)
{
    platform_testing::TempMachine machine;
    const std::string bigHeader = "00 00 01 00 1D000040 00000010 00000080 00 00 03 5C"; // 486,539,328 x 16
    const std::string job = kStart + "00000010 00000002 00000000 0000 5A5A"                    // START_PAGE
                            "00000024 00000004 00000000 0000 5A5A" + bigHeader +              // JBIG_BIH
                            "00000030 00000005 00000000 0000 5A5A" + std::string(64, 'F') +   // JBIG_BID
                            "00000010 00000006 00000000 0000 5A5A"                             // END_JBIG
                            "00000010 00000003 00000000 0000 5A5A" + kEndDoc + kExit;
    std::string error;
    // Walking accepts the oversized header; the size limits are applied only when decoding.
    const auto walked = WalkJobStream(Hex(job), error);
    ASSERT_TRUE(walked) << error;
    ASSERT_EQ(walked->pages.size(), 1u);
    EXPECT_FALSE(DecodeJbigPage(walked->pages[0], error));
    // The message gives both sides in decimal.
    EXPECT_NE(error.find("486539328 x 16"), std::string::npos) << error;

    // Too many pixels in all, each side within bounds.
    StreamPage page;
    // Each side is 0xFFFF = 65535.
    page.jbigHeader = Hex("00 00 01 00 0000FFFF 0000FFFF 00000080 00 00 03 5C");
    EXPECT_FALSE(DecodeJbigPage(page, error));
    EXPECT_NE(error.find("65535 x 65535"), std::string::npos) << error;
    // A page of allowed sides in 255 planes.
    page.jbigHeader = Hex("00 00 FF 00 00004000 00004000 00000080 00 00 03 5C");
    EXPECT_FALSE(DecodeJbigPage(page, error));
    EXPECT_NE(error.find("255 planes"), std::string::npos) << error;

    const auto dir = machine.root();
    const std::vector<BYTE> bytes = Hex(job);
    std::ofstream(dir / "big.prn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Standard error goes to a file so the command's own message can be checked.
    const std::string run = "'" + (platform_testing::BuildBinDir() / "jobwalk").string() + "' '" +
                            (dir / "big.prn").string() + "' '" + (dir / "out").string() + "' > /dev/null 2> '" +
                            (dir / "err.txt").string() + "'";
    // The command must exit with a nonzero status for the oversized page.
    EXPECT_NE(std::system(run.c_str()), 0);
    std::ifstream in(dir / "err.txt");
    const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("486539328 x 16"), std::string::npos) << message;
}

} // namespace
