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
    g_strCoverTo = u"Alice Smith";
    g_strCoverFrom = u"Bob";
    g_strCoverSubject = u"Quarterly figures";
    g_strCoverNote = u"first\r\nsecond";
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
    EXPECT_EQ(g_strCoverTo, u"Alice Smith");
    EXPECT_EQ(g_strCoverFrom, u"Bob");
    EXPECT_EQ(g_strCoverSubject, u"Quarterly figures");
    EXPECT_EQ(g_strCoverNote, u"first\r\nsecond");
}

// Unticked at the last OK: the file is the signature and a zero block, and
// the next run starts from the defaults.
TEST_F(CoverDefaultsTest, SaveFlagOffWritesAZeroBlock) {
    g_nCoverStyle = 16;
    g_nCoverLanguage = 3;
    g_strCoverTo = u"kept only in this run";
    SaveCoverDefaults();
    EXPECT_EQ(ReadHostFile(kFile), SignedFile());
    EXPECT_EQ(g_nCoverStyle, 0);
    EXPECT_EQ(g_nCoverLanguage, 0);
    EXPECT_TRUE(g_strCoverTo.empty());

    g_nCoverStyle = 15;
    LoadCoverDefaults();
    EXPECT_EQ(g_nCoverStyle, 0);
}

// A shorter text over a longer one leaves nothing of the older behind its
// terminator in the file.
TEST_F(CoverDefaultsTest, StaleTailsAreZeroed) {
    g_nCoverSaveDefault = 1;
    g_strCoverNote = u"a long note that was there before";
    SaveCoverDefaults();
    g_strCoverNote = u"short";
    SaveCoverDefaults();
    auto file = ReadHostFile(kFile);
    ASSERT_EQ(file.size(), 2309u);
    EXPECT_EQ(std::string(file.begin() + 807, file.begin() + 818), std::string("short\0\0\0\0\0\0", 11));
}

// A crafted or damaged file cannot push the label index out of the table,
// choose a layout that draws nothing, nor leave a text without its
// terminator: each field falls back to its default.
TEST_F(CoverDefaultsTest, CraftedFileIsMadeSafe) {
    const struct {
        std::size_t offset;
        std::int32_t stored;
        int loaded;
        const int& setting;
    } fields[] = {{29, 0, 0, g_nCoverLanguage},      {29, 1, 1, g_nCoverLanguage},
                  {29, 14, 14, g_nCoverLanguage},    {29, 15, 0, g_nCoverLanguage},
                  {29, -1, 0, g_nCoverLanguage},     {29, 0x7fffffff, 0, g_nCoverLanguage},
                  {25, 15, 15, g_nCoverStyle},       {25, 17, 17, g_nCoverStyle},
                  {25, 14, 0, g_nCoverStyle},        {25, 18, 0, g_nCoverStyle},
                  {25, 0x41414141, 0, g_nCoverStyle}, {21, 1, 1, g_nCoverSaveDefault},
                  {21, 2, 0, g_nCoverSaveDefault},   {21, -1, 0, g_nCoverSaveDefault}};
    for (const auto& c : fields) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " value " << c.stored);
        auto bytes = SignedFile();
        PutLe32(bytes, c.offset, static_cast<std::uint32_t>(c.stored));
        std::fill(bytes.begin() + 33, bytes.end(), 'A'); // no terminator anywhere
        PutHostFile(kFile, bytes);
        LoadCoverDefaults();
        EXPECT_EQ(c.setting, c.loaded);
        EXPECT_EQ(g_strCoverTo, std::u16string(257, u'A'));
        EXPECT_EQ(g_strCoverSubject, std::u16string(257, u'A'));
        EXPECT_EQ(g_strCoverNote, std::u16string(1501, u'A'));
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
    g_strCoverTo = u"untouched";
    LoadCoverDefaults();
    EXPECT_EQ(g_nCoverSaveDefault, 1);
    EXPECT_EQ(g_nCoverStyle, 16);
    EXPECT_EQ(g_nCoverLanguage, 0);
    EXPECT_EQ(g_strCoverTo, u"untouched");
}

// The run keeps texts as typed; in the file they are cut at whole
// characters so that the terminator always fits: 128 double-byte characters
// and the terminator fill the To field.
TEST_F(CoverDefaultsTest, TextsFitTheirFieldsInADoubleByteCodePage) {
    auto settings = platform::GetMachineSettings();
    settings.ansiCodePage = 936;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    const std::u16string wide(128, u'传');
    g_nCoverSaveDefault = 1;
    g_strCoverTo = wide + u"真"; // 129 would need 259 bytes
    g_strCoverNote = std::u16string(750, u'真');
    g_strCoverSubject = std::u16string(300, u'x');
    SaveCoverDefaults();
    auto file = ReadHostFile(kFile);
    ASSERT_EQ(file.size(), 2309u);
    EXPECT_EQ(file[33 + 255], 0xAB); // the last byte of the 128th character
    EXPECT_EQ(file[33 + 256], 0);
    ResetCoverSettings();
    LoadCoverDefaults();
    EXPECT_EQ(g_strCoverTo, wide);
    EXPECT_EQ(g_strCoverNote.size(), 750u);
    EXPECT_EQ(g_strCoverSubject, std::u16string(257, u'x'));
}

// Texts in the scripts of the package's languages are saved whole where the
// code page holds them; where it does not, the file keeps the last default
// rather than question marks.
TEST_F(CoverDefaultsTest, TextsTheCodePageLacksNeverReplaceTheDefault) {
    const struct {
        UINT codePage;
        std::u16string_view to, subject;
    } cases[] = {
        {1256, u"مريم الأحمد", u"عرض الأسعار"},
        {936, u"王小明", u"报价单"},
        {1251, u"Иван Петров", u"Счёт"},
        {1255, u"שרה כהן", u"הצעת מחיר"},
        {932, u"山田太郎", u"見積書"},
    };
    for (const auto& c : cases) {
        for (const bool held : {true, false}) {
            SCOPED_TRACE(std::to_string(c.codePage) + (held ? " held" : " on 1252"));
            UseCodePage(held ? c.codePage : 1252);
            ResetCoverSettings();
            g_nCoverSaveDefault = 1;
            g_strCoverTo = u"Ann";
            SaveCoverDefaults();
            const auto earlier = ReadHostFile(kFile);
            g_strCoverTo = c.to;
            g_strCoverSubject = c.subject;
            EXPECT_EQ(CoverTextsFitTheFile(), held);
            SaveCoverDefaults();
            if (!held)
                EXPECT_EQ(ReadHostFile(kFile), earlier);
            ResetCoverSettings();
            LoadCoverDefaults();
            EXPECT_EQ(g_strCoverTo, held ? c.to : u"Ann");
            EXPECT_EQ(g_strCoverSubject, held ? c.subject : u"");
        }
    }
    // Unticked, the zero block is written whatever the texts hold.
    g_nCoverSaveDefault = 0;
    g_strCoverTo = u"שרה";
    SaveCoverDefaults();
    EXPECT_EQ(ReadHostFile(kFile).size(), 2309u);
    LoadCoverDefaults();
    EXPECT_EQ(g_strCoverTo, u"");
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
