// The job information file: its bytes, and FaxRender's intake reading it back.
#include "command_line.h"
#include "fax_job.h"
#include "fax_job_files.h"
#include "faxcontacts_fixture.h"
#include "hand_over.h"
#include "intake/fax_intake.h"
#include "platform/test_user.h"

using namespace contacts_test;

namespace {

std::vector<std::uint8_t> Slot(const std::string& text) {
    std::vector<std::uint8_t> slot(32, 0);
    std::copy(text.begin(), text.end(), slot.begin());
    return slot;
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::vector<std::uint8_t> kSignature = {'0', '0', '0', '0', '0', '0', '-', 'F', 'A', 'X',
                                              'I', 'N', 'F', 'O', '-', '0', '0', '0', '0', '1'};

class HandOverTest : public ContactsTest {
protected:
    HandOverTest() {
        InitFaxFolder(nullptr);
        FaxContactsArgs args;
        args.jobId = u"12";
        ApplyFaxContactsArgs(args);
    }

    // A cover writer standing in for the cover page: the fixture's gray page.
    static bool WriteCover(const std::u16string& path) {
        return WriteWholeFile(path, faxfixture::CoverPage(0, 1));
    }

    platform::TestUser user_;
};

TEST_F(HandOverTest, ThreeNumbersAndACoverByteForByte) {
    EXPECT_EQ(g_strFaxFolder, kWorkFolder);
    HandOverChoice choice{{u"5551234", u"+44 20#", u"*99"}, u"ignored while the list has rows", true};
    EXPECT_TRUE(WriteInfoFileToUI(nullptr, choice, WriteCover));
    auto file = ReadHostFile(kWorkFolder + u"12INFO");
    auto expected = Join({kSignature, {3}, Slot("5551234"), Slot("+44 20#"), Slot("*99"), {1}, Slot("12Cover")});
    ASSERT_EQ(file.size(), 150u);
    EXPECT_EQ(file, expected);
    EXPECT_EQ(file[20], 3);
    EXPECT_EQ(file[117], 1);
    // The driver's test fixture writes the same layout.
    EXPECT_EQ(file, faxfixture::EncodeFaxJobInfo(faxfixture::JobInfo(12, {"5551234", "+44 20#", "*99"}, true)));
    EXPECT_EQ(ReadHostFile(kWorkFolder + u"12Cover"), faxfixture::CoverPage(0, 1));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]有封面；传真号码个数 = 3 \r\n"));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]OnOK：0 \r\n"));
}

TEST_F(HandOverTest, NumberBoxListEdgesAndA32CharacterNumber) {
    const std::string full(32, '7');
    const struct {
        std::vector<std::u16string> list;
        std::u16string box;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        // An empty list takes the number box.
        {{}, u"0123", Join({kSignature, {1}, Slot("0123"), {0}, Slot("")})},
        // Both empty: no number (the driver then refuses the job).
        {{}, u"", Join({kSignature, {0}, {0}, Slot("")})},
        // 32 characters fill the slot with no terminator.
        {{platform::ToUtf16(full)}, u"", Join({kSignature, {1}, Slot(full), {0}, Slot("")})},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteInfoFileToUI(nullptr, {c.list, c.box, false}, nullptr));
        EXPECT_EQ(ReadHostFile(kWorkFolder + u"12INFO"), c.expected);
    }
    EXPECT_FALSE(HostFileExists(kWorkFolder + u"12Cover"));
    EXPECT_EQ(EncodeFaxInfo(std::vector<std::u16string>(99, u"1"), false, u"")->size(), 54u + 32 * 99);
    EXPECT_FALSE(EncodeFaxInfo(std::vector<std::u16string>(100, u"1"), false, u""));
}

TEST_F(HandOverTest, CancelLeavesAnEmptyFile) {
    PutHostFile(kWorkFolder + u"12INFO", {1, 2, 3});
    EXPECT_TRUE(WriteNullFileToUI());
    EXPECT_TRUE(HostFileExists(kWorkFolder + u"12INFO"));
    EXPECT_TRUE(ReadHostFile(kWorkFolder + u"12INFO").empty());
    EXPECT_TRUE(DebugLogHas("[FaxContacts]WriteNullFileToUI: TRUE \r\n"));
}

// A file that cannot be made is told to the user; nothing else changes.
TEST_F(HandOverTest, UnwritableFileShowsTheMessageAndKeepsTheWindow) {
    std::filesystem::create_directories(platform::HostPath(kWorkFolder + u"12INFO"));
    EXPECT_FALSE(WriteInfoFileToUI(nullptr, {{u"1"}, u"", false}, nullptr));
    EXPECT_EQ(user_.UnansweredDialogs(), std::vector<std::u16string>{u"发送传真"});
    EXPECT_FALSE(WriteNullFileToUI());
    EXPECT_TRUE(DebugLogHas("WriteNullFileToUI: FALSE"));
    // A cover that cannot be rendered stops Send before the file.
    std::filesystem::remove(platform::HostPath(kWorkFolder + u"12INFO"));
    EXPECT_FALSE(WriteInfoFileToUI(nullptr, {{u"1"}, u"", true}, [](const std::u16string&) { return false; }));
    EXPECT_FALSE(HostFileExists(kWorkFolder + u"12INFO"));
    EXPECT_EQ(user_.UnansweredDialogs().size(), 2u);
}

// FaxRender's intake takes what Send wrote, cover included, and deletes it.
TEST_F(HandOverTest, FaxRenderReadsTheFileBack) {
    ASSERT_TRUE(WriteInfoFileToUI(nullptr, {{u"5551234", std::u16string(32, u'9')}, u"", true}, WriteCover));
    FAXDEVDATA dev{};
    FAXJOBSTATE job{};
    DWORD pages = 0;
    FaxPdev pdev{12, pages, dev, job};
    ASSERT_EQ(InitFaxParam(pdev), FaxIntake::Ok);
    EXPECT_EQ(dev.FaxSettings[1], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(dev.FaxSettings.data() + 2), "5551234");
    // The driver keeps 31 characters of a full slot, as it always terminates.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dev.FaxSettings.data() + 2 + 32)), std::string(31, '9'));
    EXPECT_EQ(job.coverFlag, 1u);
    EXPECT_STREQ(job.coverName, "12Cover");
    EXPECT_FALSE(HostFileExists(kWorkFolder + u"12INFO"));

    // The cancelled form ends the job.
    ASSERT_TRUE(WriteNullFileToUI());
    EXPECT_EQ(InitFaxParam(pdev), FaxIntake::Cancelled);
}

} // namespace
