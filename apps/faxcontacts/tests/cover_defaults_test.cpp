// The cover defaults file "phonebook.dat": its bytes at their offsets, what a
// crafted or foreign file can and cannot do, and the save flag.
#include <cstring>

#include "cover/cover_defaults.h"
#include "faxcontacts_fixture.h"
#include "hand_over.h"
#include "platform/machine_settings.h"
#include "platform/test_user.h"

using namespace contacts_test;

namespace {

const std::u16string kFile = kWorkFolder + u"phonebook.dat";
const std::string kSignature = "000000-PHONEBOOK-0010";

void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& text) {
    std::memcpy(bytes.data() + offset, text.data(), text.size());
}

// A signed file of the full size with everything else zero.
std::vector<std::uint8_t> SignedFile() {
    std::vector<std::uint8_t> bytes(2309, 0);
    PutText(bytes, 0, kSignature);
    return bytes;
}

class CoverDefaultsTest : public ContactsTest {
protected:
    CoverDefaultsTest() {
        ResetCoverSettings();
        InitFaxFolder(nullptr);
    }
    ~CoverDefaultsTest() override { ResetCoverSettings(); }

    platform::TestUser user_;
};

TEST_F(CoverDefaultsTest, SavedFileHasEveryFieldAtItsOffsetAndLoadsBack) {
    g_nCoverSaveDefault = 1;
    g_nCoverStyle = 17;
    g_nCoverLanguage = 13;
    StoreCoverText(g_szCoverTo, u"Alice Smith");
    StoreCoverText(g_szCoverFrom, u"Bob");
    StoreCoverText(g_szCoverSubject, u"Quarterly figures");
    StoreCoverText(g_szCoverNote, u"first\r\nsecond");
    SaveCoverDefaults();

    auto expected = SignedFile();
    PutLe32(expected, 21, 1);
    PutLe32(expected, 25, 17);
    PutLe32(expected, 29, 13);
    PutText(expected, 33, "Alice Smith");
    PutText(expected, 291, "Bob");
    PutText(expected, 549, "Quarterly figures");
    PutText(expected, 807, "first\r\nsecond");
    ASSERT_EQ(ReadHostFile(kFile), expected);

    ResetCoverSettings();
    LoadCoverDefaults();
    EXPECT_EQ(g_nCoverSaveDefault, 1);
    EXPECT_EQ(g_nCoverStyle, 17);
    EXPECT_EQ(g_nCoverLanguage, 13);
    EXPECT_EQ(CoverText(g_szCoverTo), u"Alice Smith");
    EXPECT_EQ(CoverText(g_szCoverFrom), u"Bob");
    EXPECT_EQ(CoverText(g_szCoverSubject), u"Quarterly figures");
    EXPECT_EQ(CoverText(g_szCoverNote), u"first\r\nsecond");
}

// Unticked at the last OK: the file is the signature and a zero block, and
// the next run starts from the defaults.
TEST_F(CoverDefaultsTest, SaveFlagOffWritesAZeroBlock) {
    g_nCoverStyle = 16;
    g_nCoverLanguage = 3;
    StoreCoverText(g_szCoverTo, u"kept only in this run");
    SaveCoverDefaults();
    EXPECT_EQ(ReadHostFile(kFile), SignedFile());
    EXPECT_EQ(g_nCoverStyle, 0);
    EXPECT_EQ(g_nCoverLanguage, 0);
    EXPECT_EQ(g_szCoverTo[0], '\0');

    g_nCoverStyle = 15;
    LoadCoverDefaults();
    EXPECT_EQ(g_nCoverStyle, 0);
}

// A shorter text over a longer one leaves nothing of the older behind its
// terminator, neither in the field nor in the file.
TEST_F(CoverDefaultsTest, StaleTailsAreZeroed) {
    g_nCoverSaveDefault = 1;
    StoreCoverText(g_szCoverNote, u"a long note that was there before");
    StoreCoverText(g_szCoverNote, u"short");
    EXPECT_EQ(std::string(g_szCoverNote + 6, 5), std::string(5, '\0'));
    // A field whose bytes behind the terminator were left dirty in memory.
    std::memcpy(g_szCoverTo, "To\0old tail", 11);
    SaveCoverDefaults();
    auto file = ReadHostFile(kFile);
    ASSERT_EQ(file.size(), 2309u);
    EXPECT_EQ(std::string(file.begin() + 33, file.begin() + 44), std::string("To\0\0\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(std::string(file.begin() + 807, file.begin() + 818), std::string("short\0\0\0\0\0\0", 11));
}

// A crafted file cannot push the label index out of the table nor leave a
// text without its terminator.
TEST_F(CoverDefaultsTest, CraftedFileIsMadeSafe) {
    const struct {
        std::int32_t stored;
        int loaded;
    } languages[] = {{0, 0}, {1, 1}, {14, 14}, {15, 0}, {-1, 0}, {0x7fffffff, 0}};
    for (const auto& c : languages) {
        auto bytes = SignedFile();
        PutLe32(bytes, 29, static_cast<std::uint32_t>(c.stored));
        std::fill(bytes.begin() + 33, bytes.end(), 'A'); // no terminator anywhere
        PutHostFile(kFile, bytes);
        LoadCoverDefaults();
        EXPECT_EQ(g_nCoverLanguage, c.loaded) << c.stored;
        EXPECT_EQ(CoverText(g_szCoverTo), std::u16string(257, u'A'));
        EXPECT_EQ(CoverText(g_szCoverSubject), std::u16string(257, u'A'));
        EXPECT_EQ(CoverText(g_szCoverNote), std::u16string(1501, u'A'));
    }
}

TEST_F(CoverDefaultsTest, ForeignMissingOrShortFiles) {
    // Missing: nothing changes.
    LoadCoverDefaults();
    EXPECT_EQ(g_nCoverStyle, 0);

    // Another signature (the job information file's): nothing is taken.
    auto foreign = SignedFile();
    PutText(foreign, 0, "000000-PHONEBOOK-0011");
    PutLe32(foreign, 25, 17);
    PutHostFile(kFile, foreign);
    LoadCoverDefaults();
    EXPECT_EQ(g_nCoverStyle, 0);
    PutHostFile(kFile, {'0', '0', '0'});
    LoadCoverDefaults();
    EXPECT_EQ(g_nCoverStyle, 0);

    // A cut file fills only the beginning of the block.
    auto cut = SignedFile();
    PutLe32(cut, 21, 1);
    PutLe32(cut, 25, 16);
    PutLe32(cut, 29, 9);
    cut.resize(21 + 8);
    PutHostFile(kFile, cut);
    StoreCoverText(g_szCoverTo, u"untouched");
    LoadCoverDefaults();
    EXPECT_EQ(g_nCoverSaveDefault, 1);
    EXPECT_EQ(g_nCoverStyle, 16);
    EXPECT_EQ(g_nCoverLanguage, 0);
    EXPECT_EQ(CoverText(g_szCoverTo), u"untouched");
}

// Texts are cut at whole characters so that the terminator always fits:
// 128 double-byte characters and the terminator fill the To field.
TEST_F(CoverDefaultsTest, TextsFitTheirFieldsInADoubleByteCodePage) {
    auto settings = platform::GetMachineSettings();
    settings.ansiCodePage = 936;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    const std::u16string wide(128, u'传');
    StoreCoverText(g_szCoverTo, wide);
    EXPECT_EQ(CoverText(g_szCoverTo), wide);
    StoreCoverText(g_szCoverTo, wide + u"真");
    EXPECT_EQ(CoverText(g_szCoverTo), wide); // 129 would need 259 bytes
    EXPECT_EQ(g_szCoverTo[257], '\0');
    StoreCoverText(g_szCoverNote, std::u16string(750, u'真'));
    EXPECT_EQ(CoverText(g_szCoverNote).size(), 750u);
    StoreCoverText(g_szCoverSubject, std::u16string(300, u'x'));
    EXPECT_EQ(CoverText(g_szCoverSubject), std::u16string(257, u'x'));
}

// The file cannot be made: the user is told, the settings stay in memory.
TEST_F(CoverDefaultsTest, UnwritableFileShowsTheMessage) {
    std::filesystem::create_directories(platform::HostPath(kFile));
    g_nCoverSaveDefault = 1;
    g_nCoverStyle = 17;
    SaveCoverDefaults();
    EXPECT_EQ(user_.UnansweredDialogs(), std::vector<std::u16string>{u"发送传真"});
    EXPECT_EQ(g_nCoverStyle, 17);
    EXPECT_TRUE(DebugLogHas("SaveCoverDefaults failed"));
}

} // namespace
