// Job intake: reading and deleting "%dINFO", and what ends the job.
#include "fax_fixture.h"
#include "fax_files.h"
#include "intake/fax_intake.h"
#include "page_output.h"

using namespace faxtest;

namespace {

// Every test here runs against job id 57 unless it sets pdev.jobId, so the info file it reads is
// "57INFO" in the work folder.
class IntakeTest : public FaxJobTest {};

// Reads recipient i from its 32-byte block, which starts at offset 2 of FaxSettings. The cast
// stops at the first zero byte, so each block must keep a terminator.
std::string Number(const FAXDEVDATA& dev, int i) {
    return reinterpret_cast<const char*>(dev.FaxSettings.data() + 2 + 32 * i);
}

} // namespace

// The file holds a 20-byte signature, a count byte at offset 20, one 32-byte block per number, a
// cover flag byte and a 32-byte cover name. Intake copies the count into byte 1 and the numbers
// into the blocks.
TEST_F(IntakeTest, ReadsNumbersAndCoverThenDeletesTheFile) {
    WriteWorkFile("57INFO", InfoFile({"5551234", "0044 20 7946"}, 1, "57Cover"));
    ASSERT_EQ(InitFaxParam(pdev), FaxIntake::Ok);
    EXPECT_FALSE(std::filesystem::exists(WorkFile("57INFO")));
    EXPECT_EQ(dev.FaxSettings[0], 1); // resolution byte untouched
    EXPECT_EQ(dev.FaxSettings[1], 2);
    EXPECT_EQ(Number(dev, 0), "5551234");
    EXPECT_EQ(Number(dev, 1), "0044 20 7946");
    EXPECT_EQ(job.coverFlag, 1u);
    EXPECT_STREQ(job.coverName, "57Cover");
    EXPECT_EQ(job.jobTime.wYear, 2019);
    EXPECT_EQ(job.jobTime.wMinute, 46);
    EXPECT_EQ(job.jobTime.wMilliseconds, 89);
}

// 99 is the largest count accepted. A 31-character number uses the whole block except its last
// byte, which stays the terminator.
TEST_F(IntakeTest, FullListOf99Numbers) {
    std::vector<std::string> numbers(99, "1234");
    numbers[98] = std::string(31, '9'); // fills its block up to the terminator
    WriteWorkFile("57INFO", InfoFile(numbers, 0, ""));
    ASSERT_EQ(InitFaxParam(pdev), FaxIntake::Ok);
    EXPECT_EQ(dev.FaxSettings[1], 99);
    EXPECT_EQ(Number(dev, 98), std::string(31, '9'));
    EXPECT_EQ(job.coverFlag, 0u);
}

// All of these fail intake, and each one must still cancel the job and delete "57INFO".
TEST_F(IntakeTest, FailuresTable) {
    auto full = InfoFile({"111", "222"}, 0, "");
    std::vector<std::uint8_t> count100 = InfoFile(std::vector<std::string>(99, "1"), 0, "");
    // Offset 20 is the count byte.
    count100[20] = 100;
    // Inserts 32 zero bytes right after the 99th number block, at 21 + 32 * 99. The file is then
    // long enough for a 100th number, so the count is refused for its value (TooManyNumbers) and
    // not reported as a short file.
    count100.insert(count100.begin() + 21 + 32 * 99, 32, 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        FaxIntake expected;
    } cases[] = {
        {"wrong signature", InfoFile({"111"}, 0, "", "000000-FAXINFO-00002"), FaxIntake::BadSignature},
        {"empty: user cancelled", {}, FaxIntake::Cancelled},
        {"signature cut short", std::vector<std::uint8_t>(full.begin(), full.begin() + 12), FaxIntake::BadSignature},
        {"no recipients", InfoFile({}, 0, ""), FaxIntake::NoRecipients},
        {"count 100", count100, FaxIntake::TooManyNumbers},
        {"count 255", [&] { auto f = full; f[20] = 255; return f; }(), FaxIntake::TooManyNumbers},
        {"no count byte", std::vector<std::uint8_t>(full.begin(), full.begin() + 20), FaxIntake::ShortRead},
        {"second number missing", std::vector<std::uint8_t>(full.begin(), full.begin() + 21 + 32), FaxIntake::ShortRead},
        {"number cut inside", std::vector<std::uint8_t>(full.begin(), full.begin() + 21 + 40), FaxIntake::ShortRead},
        {"no cover flag", std::vector<std::uint8_t>(full.begin(), full.begin() + 21 + 64), FaxIntake::ShortRead},
        {"cover name one byte short", std::vector<std::uint8_t>(full.begin(), full.end() - 1), FaxIntake::ShortRead},
    };
    // The truncation cases cut the file at 12 bytes (inside the signature), 20 (before the count),
    // 21 + 32 (one of two numbers), 21 + 40 (inside the second number), 21 + 64 (before the cover
    // flag) and at one byte short of the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWorkFile("57INFO", c.file);
        EXPECT_EQ(InitFaxParam(pdev), c.expected);
        EXPECT_TRUE(FaxIntakeCancelsJob(c.expected));
        EXPECT_FALSE(std::filesystem::exists(WorkFile("57INFO")));
    }
}

// Only the file for this job's id is read. Another job's file is left in place, and its absence
// here gives Missing.
TEST_F(IntakeTest, MissingFileFailsAndOthersFilesStay) {
    WriteWorkFile("58INFO", InfoFile({"111"}, 0, ""));
    EXPECT_EQ(InitFaxParam(pdev), FaxIntake::Missing);
    EXPECT_TRUE(std::filesystem::exists(WorkFile("58INFO")));
}

// The cover is kept only when the flag is exactly 1 and the name is exactly "<jobId>Cover".
// Another id, a different letter case, a trailing dot, an empty name or any path prefix clears the
// flag, and intake still succeeds.
TEST_F(IntakeTest, CoverNamesOtherThanThisJobsAreDropped) {
    struct Case {
        std::uint8_t flag;
        const char* name;
        DWORD expectedFlag;
    } cases[] = {
        {1, "57Cover", 1},      {1, "..\\57Cover", 0}, {1, "..\\x", 0},     {1, "C:\\x", 0},
        {1, "58Cover", 0},      {1, "57cover", 0},     {1, "57Cover.", 0},  {1, "", 0},
        {1, "\\\\host\\x", 0}, {2, "57Cover", 0},     {0, "57Cover", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWorkFile("57INFO", InfoFile({"111"}, c.flag, c.name));
        ASSERT_EQ(InitFaxParam(pdev), FaxIntake::Ok);
        EXPECT_EQ(job.coverFlag, c.expectedFlag);
        EXPECT_FALSE(std::filesystem::exists(WorkFile("57INFO")));
    }
}

// With job id 13 the expected name is "13Cover". "12Cover" is refused, so both the flag and the
// stored name end up empty.
TEST_F(IntakeTest, CoverOfAnotherJobIdIsRefused) {
    pdev.jobId = 13;
    WriteWorkFile("13INFO", InfoFile({"111"}, 1, "12Cover"));
    ASSERT_EQ(InitFaxParam(pdev), FaxIntake::Ok);
    EXPECT_EQ(job.coverFlag, 0u);
    EXPECT_STREQ(job.coverName, "");
}

// A plain file stands where the AppData folder should be. Intake must report NoWorkFolder and must
// not read or delete a "57INFO" found in the current folder.
TEST_F(IntakeTest, UnknownAppDataFolderFailsWithoutTouchingTheCurrentFolder) {
    // A file where the user's application data should be: the folder can
    // neither be found nor created.
    std::filesystem::path appData = Host("C:\\Users\\User\\AppData");
    std::filesystem::remove_all(appData);
    std::filesystem::create_directories(appData.parent_path());
    std::ofstream(appData).close();
    std::filesystem::path current = machine.host(u"C:\\57INFO");
    std::vector<std::uint8_t> info = InfoFile({"111"}, 0, "");
    std::ofstream(current, std::ios::binary).write(reinterpret_cast<const char*>(info.data()), info.size());
    EXPECT_EQ(InitFaxParam(pdev), FaxIntake::NoWorkFolder);
    EXPECT_TRUE(std::filesystem::exists(current));
}

// The case with no file and the case with an empty file both abort before any page is written.
// FaxOutputSheet still returns true, and it calls job control for job 57 in a fixed order: cancel
// first, then delete.
TEST_F(IntakeTest, FailedIntakeCancelsThenDeletesTheJob) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "empty file" : "no file");
        if (present) {
            WriteWorkFile("57INFO", {});
        }
        std::vector<std::uint8_t> sheet(16 * 16, 255);
        pdev.pSheet = sheet.data();
        pdev.sendPageFormat[0] = pdev.sendPageFormat[1] = 16;
        RecordingJobControl control;
        EXPECT_TRUE(FaxOutputSheet(pdev, control));
        EXPECT_EQ(control.calls, (std::vector<std::pair<DWORD, DWORD>>{{57, kJobControlCancel}, {57, kJobControlDelete}}));
        EXPECT_EQ(outputPageCount, 0u);
        EXPECT_FALSE(std::filesystem::exists(WorkFile("57INFO")));
    }
}

// On success GetQuenloDir writes kWorkFolder into the buffer and creates the folder. A null buffer
// or a zero size returns false.
TEST_F(IntakeTest, WorkFolderIsCreated) {
    char buffer[260];
    ASSERT_TRUE(GetQuenloDir(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, kWorkFolder);
    EXPECT_TRUE(std::filesystem::is_directory(Host(kWorkFolder)));
    EXPECT_FALSE(GetQuenloDir(nullptr, 260));
    EXPECT_FALSE(GetQuenloDir(buffer, 0));
}

// The fixture the address book's own tests compare with, pinned byte by byte.
TEST(FaxJobInfoFixture, FieldByField) {
    // The expected file is built from the 20-character signature, a count of 1, the number "12"
    // padded with zeros to 32 bytes, a cover flag of 1 and "57Cover" padded to 32 bytes.
    std::vector<std::uint8_t> expected;
    for (char c : std::string("000000-FAXINFO-00001")) {
        expected.push_back(static_cast<std::uint8_t>(c));
    }
    expected.push_back(1);
    expected.insert(expected.end(), {'1', '2'});
    expected.insert(expected.end(), 30, 0);
    expected.push_back(1);
    expected.insert(expected.end(), {'5', '7', 'C', 'o', 'v', 'e', 'r'});
    expected.insert(expected.end(), 25, 0);
    EXPECT_EQ(faxfixture::EncodeFaxJobInfo(faxfixture::JobInfo(57, {"12"}, true)), expected);
    // A number too long for its block keeps its terminator.
    std::vector<std::uint8_t> longNumber = faxfixture::EncodeFaxJobInfo({{std::string(40, '9')}, 0, ""});
    // With one number the file is 20 + 1 + 32 + 1 + 32 = 86 bytes.
    ASSERT_EQ(longNumber.size(), 86u);
    // A 40-digit number is cut to 31 digits, and byte 31 of its block stays 0.
    EXPECT_EQ(longNumber[21 + 30], '9');
    EXPECT_EQ(longNumber[21 + 31], 0);
}
