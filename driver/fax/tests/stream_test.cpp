// The device frame header and the fax job stream, pinned against fixed bytes,
// and the 12 MB limit.
#include "fax_fixture.h"
#include "msghead/msghead.h"
#include "stream/fax_stream.h"

using namespace faxtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Records each successful write so tests can compare both the bytes and the way they were split
// into writes.
struct RecordingSink {
    Bytes bytes;
    std::vector<std::size_t> writes; // size of each write
    int failAt = -1;                 // index of the write that fails
    // The returned sink captures this, so it must not be used after the RecordingSink is gone.
    FaxByteSink sink() {
        return [this](std::span<const std::uint8_t> data) {
            // The failing write is not recorded. As a result writes.size() ends equal to failAt
            // when the stream stops at that write.
            if (static_cast<int>(writes.size()) == failAt) {
                return false;
            }
            writes.push_back(data.size());
            bytes.insert(bytes.end(), data.begin(), data.end());
            return true;
        };
    }
};

// Builds a 32-byte frame header of little-endian words: magic "1PFM", command 2 at offset 4, kind
// at 8 and length at 20. Every other byte is zero.
Bytes Head(std::uint8_t kind, std::uint8_t length) {
    return {0x31, 0x50, 0x46, 0x4D, 2, 0, 0, 0, kind, 0, 0, 0, 0, 0, 0, 0,
            0,    0,    0,    0,    length, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Copies each number without its terminator, so the rest of every block must already be zero. Byte
// 1 receives the count.
void SetNumbers(FAXDEVDATA& dev, std::initializer_list<const char*> numbers) {
    dev.FaxSettings[1] = static_cast<BYTE>(numbers.size());
    int i = 0;
    for (const char* n : numbers) {
        std::memcpy(dev.FaxSettings.data() + 2 + 32 * i++, n, std::strlen(n));
    }
}

// Leaves the fake TIFF file on disk so that StartFaxJob itself has to measure and remove it.
int CloseNothing(void*) { return 0; }

class StreamTest : public FaxJobTest {
protected:
    // As if the library had written the job's TIFF file with `size` bytes.
    std::filesystem::path FakeOpenTiff(std::size_t size) {
        // The file name must match the one derived from kJobClock and job 57, since the tests
        // expect StartFaxJob to find and delete it.
        job.jobTime = kJobClock;
        static int token = 0;
        job.hTiff = &token; // only compared with null before CloseTiff
        job.pfn_endTiff = &CloseNothing;
        std::string name = "2019460789_57";
        Bytes content(size, 0x5A);
        WriteWorkFile(name, content);
        return WorkFile(name);
    }
};

} // namespace

// Status sits at offset 16, and the length 0x01020304 is stored low byte first as 4, 3, 2, 1.
TEST(MsgHeadBytes, WrittenAndReadWordByWord) {
    MsgHead head = MakeMsgHead(kMsgCmdPhoneBookRead, kMsgKindGroups, 0x01020304);
    head.Status = kMsgStatusBusy;
    Bytes out;
    WriteMsgHead(out, head);
    EXPECT_EQ(out, (Bytes{0x31, 0x50, 0x46, 0x4D, 15, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                          2,    0,    0,    0,    4,  3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "1PFM");
    auto back = ReadMsgHead(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, 15u);
    EXPECT_EQ(back->kind, 2u);
    EXPECT_EQ(back->Status, 2u);
    EXPECT_EQ(back->length, 0x01020304u);
    // A header one byte short is rejected, and so is one whose magic has been changed.
    EXPECT_FALSE(ReadMsgHead(std::span(out).first(31)));
    out[0] = 0x32;
    EXPECT_FALSE(ReadMsgHead(out));
}

// The stream is the "@FAX" mark, a kind 1 header, the settings record, a kind 2 header and then
// the TIFF bytes. With 2 numbers the settings record is 2 + 32 * 2 = 66 bytes.
TEST(FaxStreamBytes, MarkSettingsAndTiffFrames) {
    FAXDEVDATA dev;
    dev.FaxSettings[0] = 1;
    SetNumbers(dev, {"5551234", "0812"});
    FaxTiffData tiff{4, {'I', 'I', 42, 0}};
    RecordingSink out;
    ASSERT_TRUE(SendFaxJob(out.sink(), FaxSettingsRecord(dev), &tiff));

    Bytes settings(66, 0);
    settings[0] = 1;
    settings[1] = 2;
    std::memcpy(settings.data() + 2, "5551234", 7);
    std::memcpy(settings.data() + 34, "0812", 4);
    EXPECT_EQ(out.bytes, Cat({{'@', 'F', 'A', 'X'}, Head(1, 66), settings, Head(2, 4), {'I', 'I', 42, 0}}));
    // Each of the five parts goes out as its own write.
    EXPECT_EQ(out.writes, (std::vector<std::size_t>{4, 32, 66, 32, 4}));
}

// With a count of zero the mark is written, then the job fails before any header.
TEST(FaxStreamBytes, NoNumbersWritesOnlyTheMark) {
    FAXDEVDATA dev;
    FaxTiffData tiff{4, {'I', 'I', 42, 0}};
    RecordingSink out;
    EXPECT_FALSE(SendFaxJob(out.sink(), FaxSettingsRecord(dev), &tiff));
    EXPECT_EQ(out.bytes, (Bytes{'@', 'F', 'A', 'X'}));
}

TEST(FaxStreamBytes, StopsAtTheFirstFailedWrite) {
    FAXDEVDATA dev;
    SetNumbers(dev, {"1"});
    FaxTiffData tiff{4, {'I', 'I', 42, 0}};
    // failAt runs over all five write positions, and no later write is attempted after a failure.
    // An empty sink, a null TIFF or an empty TIFF also fails.
    for (int failAt = 0; failAt < 5; ++failAt) {
        RecordingSink out;
        out.failAt = failAt;
        EXPECT_FALSE(SendFaxJob(out.sink(), FaxSettingsRecord(dev), &tiff));
        EXPECT_EQ(out.writes.size(), static_cast<std::size_t>(failAt));
    }
    EXPECT_FALSE(SendFaxJob(FaxByteSink{}, FaxSettingsRecord(dev), &tiff));
    RecordingSink out;
    EXPECT_FALSE(SendFaxJob(out.sink(), FaxSettingsRecord(dev), nullptr));
    FaxTiffData empty;
    EXPECT_FALSE(SendFaxJob(out.sink(), FaxSettingsRecord(dev), &empty));
}

// 12582912 bytes is exactly 12 MB and is sent, with a settings record of 2 + 32 = 34 bytes. One
// byte more is refused before anything is written and FileSizeOut is set to 1. In both cases the
// TIFF file is deleted.
TEST_F(StreamTest, TwelveMegabytesAreSentOneMoreIsRefused) {
    SetNumbers(dev, {"1"});
    {
        std::filesystem::path file = FakeOpenTiff(12582912);
        RecordingSink out;
        EXPECT_TRUE(StartFaxJob(pdev, out.sink()));
        EXPECT_EQ(job.FileSizeOut, 0u);
        ASSERT_EQ(out.writes, (std::vector<std::size_t>{4, 32, 34, 32, 12582912}));
        auto head = ReadMsgHead(std::span(out.bytes).subspan(4 + 32 + 34));
        ASSERT_TRUE(head);
        EXPECT_EQ(head->length, 12582912u);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    {
        std::filesystem::path file = FakeOpenTiff(12582913);
        RecordingSink out;
        EXPECT_FALSE(StartFaxJob(pdev, out.sink()));
        EXPECT_EQ(job.FileSizeOut, 1u);
        EXPECT_TRUE(out.bytes.empty());
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// With no TIFF opened, StartFaxJob succeeds, writes nothing and still removes "57INFO".
TEST_F(StreamTest, NothingConvertedEndsTrueAndWritesNothing) {
    WriteWorkFile("57INFO", InfoFile({"1"}, 0, ""));
    RecordingSink out;
    EXPECT_TRUE(StartFaxJob(pdev, out.sink()));
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_FALSE(std::filesystem::exists(WorkFile("57INFO")));
}

// Discarding closes the TIFF and deletes the TIFF, "57INFO" and "57Cover", but leaves job 58's
// cover file.
TEST_F(StreamTest, AbortedDocumentWritesNothingAndRemovesTheJobFiles) {
    TraceOn(); // which keeps the files of a job that was sent, not of an aborted one
    SetNumbers(dev, {"1"});
    std::filesystem::path tiff = FakeOpenTiff(100);
    WriteWorkFile("57INFO", InfoFile({"1"}, 0, ""));
    WriteWorkFile("57Cover", Bytes(10, 0));
    WriteWorkFile("58Cover", Bytes(10, 0));
    DiscardFaxJob(pdev);
    EXPECT_EQ(job.hTiff, nullptr);
    EXPECT_FALSE(std::filesystem::exists(tiff));
    EXPECT_FALSE(std::filesystem::exists(WorkFile("57INFO")));
    EXPECT_FALSE(std::filesystem::exists(WorkFile("57Cover")));
    EXPECT_TRUE(std::filesystem::exists(WorkFile("58Cover")));
}
