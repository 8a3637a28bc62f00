// The cover defaults file "phonebook.dat": its bytes at their offsets, what a
// crafted or foreign file can and cannot do, and the save flag.
#include <cstring>

#include "cover/cover_defaults.h"
#include "faxcontacts_resource_ids.h"
#include "faxcontacts_fixture.h"
#include "language.h"
#include "main_window_fixture.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform_testing/shipped_languages.h"
#include "hand_over.h"
#include "platform/machine_settings.h"
#include "platform/test_user.h"

using namespace contacts_test;
using platform_testing::ShippedLanguage;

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

// The next tip the program shows is answered with OK, its text kept.
void AnswerTip(platform::TestUser& user, std::vector<std::u16string>& tips) {
    user.WhenDialogWaits([&user, &tips](HWND tip) {
        tips.push_back(platform::TestUser::Text(GetDlgItem(tip, IDC_TIP_TEXT)));
        user.Click(GetDlgItem(tip, IDC_TIP_OK));
    });
}

// Every field set, saved as the program saves it at the end of a run.
void SaveEveryField() {
    g_nCoverSaveDefault = 1;
    g_nCoverStyle = 17;
    g_nCoverLanguage = 13;
    g_strCoverTo = u"Alice Smith";
    g_strCoverFrom = u"Bob";
    g_strCoverSubject = u"Quarterly figures";
    g_strCoverNote = u"first\r\nsecond";
    SaveCoverDefaults();
}

TEST_F(CoverDefaultsTest, SavedFileHasEveryFieldAtItsOffsetAndLoadsBack) {
    SaveEveryField();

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

// A crafted or damaged file cannot push the label index out of the table nor
// choose a layout that draws nothing: each damaged field falls back to its
// default, and the file reads as damaged. A damaged save flag beside texts was on: an unticked box
// writes a zero block.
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
                  {21, 2, 1, g_nCoverSaveDefault},   {21, -1, 1, g_nCoverSaveDefault}};
    for (const auto& c : fields) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " value " << c.stored);
        auto bytes = SignedFile();
        PutLe32(bytes, c.offset, static_cast<std::uint32_t>(c.stored));
        PutText(bytes, 33, "Alice"); // a text beside the numbers
        PutHostFile(kFile, bytes);
        EXPECT_EQ(LoadCoverDefaults(), c.loaded != c.stored);
        EXPECT_EQ(c.setting, c.loaded);
    }
}

// A text filled to the end of its field has no terminator: it does not read
// whole, so it takes its default (empty) and the file is told of as damaged;
// every other field is kept, and the file written anew keeps them.
TEST_F(CoverDefaultsTest, ATextWithoutItsTerminatorTakesItsDefault) {
    SaveEveryField();
    const auto whole = ReadHostFile(kFile);
    auto texts = [] { return std::vector<std::u16string>{g_strCoverTo, g_strCoverFrom, g_strCoverSubject, g_strCoverNote}; };
    const std::vector<std::u16string> all{u"Alice Smith", u"Bob", u"Quarterly figures", u"first\r\nsecond"};
    const struct {
        std::size_t offset, bytes, index;
    } fields[] = {{33, 258, 0}, {291, 258, 1}, {549, 258, 2}, {807, 1502, 3}};
    for (const auto& f : fields) {
        SCOPED_TRACE("field at " + std::to_string(f.offset));
        auto bytes = whole;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(f.offset), f.bytes, 'A');
        PutHostFile(kFile, bytes);
        ResetCoverSettings();
        EXPECT_TRUE(LoadCoverDefaults());
        auto kept = all;
        kept[f.index].clear();
        EXPECT_EQ(texts(), kept);
        EXPECT_EQ(g_nCoverStyle, 17);

        std::vector<std::u16string> tips;
        AnswerTip(user_, tips);
        TellOfDamagedCoverDefaults();
        EXPECT_EQ(tips, std::vector<std::u16string>{LoadFaxString(IDS_COVER_DEFAULTS_DAMAGED)});
        EXPECT_EQ(ReadHostFile(kFile + u".damaged"), bytes);
        ResetCoverSettings();
        EXPECT_FALSE(LoadCoverDefaults());
        EXPECT_EQ(texts(), kept);
        std::filesystem::remove(platform::HostPath(kFile + u".damaged"));
    }
}

TEST_F(CoverDefaultsTest, ForeignOrMissingFilesChangeNothing) {
    // Missing: nothing changes.
    EXPECT_FALSE(LoadCoverDefaults());
    EXPECT_EQ(g_nCoverStyle, 0);

    // Another signature (the job information file's), or another program's
    // short file: nothing is taken, and nothing is said to be damaged.
    auto foreign = SignedFile();
    PutText(foreign, 0, "000000-PHONEBOOK-0011");
    PutLe32(foreign, 25, 17);
    for (const auto& bytes : {foreign, std::vector<std::uint8_t>{'P', 'K', 3, 4}}) {
        PutHostFile(kFile, bytes);
        EXPECT_FALSE(LoadCoverDefaults());
        EXPECT_EQ(g_nCoverStyle, 0);
    }
}

// The file as the program writes it, cut at the boundaries of its fields and
// inside them: a field that reads whole is kept (a text once its terminator
// is read), every other falls back to its default. Told of once, the file is
// written with what was kept, the damaged one beside it.
TEST_F(CoverDefaultsTest, CutFilesKeepTheFieldsThatReadWhole) {
    SaveEveryField();
    const auto whole = ReadHostFile(kFile);
    ASSERT_EQ(whole.size(), 2309u);

    struct Kept {
        int save, style, language;
        std::u16string to, from, subject, note;
        bool operator==(const Kept&) const = default;
    };
    const Kept all{1, 17, 13, u"Alice Smith", u"Bob", u"Quarterly figures", u"first\r\nsecond"};
    const struct {
        std::size_t size;
        bool damaged;
        Kept kept;
    } cases[] = {
        {0, true, {}},                                      // empty: written over, never finished
        {10, true, {}},                                     // inside the signature
        {21, true, {}},                                     // the signature alone
        {23, true, {}},                                     // inside the save flag
        {25, true, {1, 0, 0}},                              // the save flag whole
        {27, true, {1, 0, 0}},                              // inside the style
        {29, true, {1, 17, 0}},                             // the style whole
        {33, true, {1, 17, 13}},                            // every number whole, no text
        {33 + 5, true, {1, 17, 13}},                        // inside the To text
        {33 + 11, true, {1, 17, 13}},                       // the To text without its terminator
        {33 + 12, true, {1, 17, 13, u"Alice Smith"}},       // its terminator read
        {291, true, {1, 17, 13, u"Alice Smith"}},           // the To field whole
        {549 + 3, true, {1, 17, 13, u"Alice Smith", u"Bob"}}, // inside the Subject text
        {807, true, {1, 17, 13, u"Alice Smith", u"Bob", u"Quarterly figures"}},
        {807 + 13, true, {1, 17, 13, u"Alice Smith", u"Bob", u"Quarterly figures"}},
        {807 + 14, false, all}, // only zeros behind the last terminator are missing
        {2309, false, all},
    };
    std::vector<std::u16string> tips;
    for (const auto& c : cases) {
        SCOPED_TRACE("cut at " + std::to_string(c.size));
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
        PutHostFile(kFile, cut);
        ResetCoverSettings();
        EXPECT_EQ(LoadCoverDefaults(), c.damaged);
        const Kept loaded{g_nCoverSaveDefault, g_nCoverStyle, g_nCoverLanguage, g_strCoverTo,
                          g_strCoverFrom, g_strCoverSubject, g_strCoverNote};
        EXPECT_EQ(loaded, c.kept);
        if (!c.damaged)
            continue;

        tips.clear();
        AnswerTip(user_, tips);
        TellOfDamagedCoverDefaults();
        EXPECT_EQ(tips, std::vector<std::u16string>{LoadFaxString(IDS_COVER_DEFAULTS_DAMAGED)});
        EXPECT_EQ(ReadHostFile(kFile + u".damaged"), cut);
        EXPECT_EQ(ReadHostFile(kFile).size(), 2309u);
        ResetCoverSettings();
        EXPECT_FALSE(LoadCoverDefaults());
        EXPECT_EQ((Kept{g_nCoverSaveDefault, g_nCoverStyle, g_nCoverLanguage, g_strCoverTo, g_strCoverFrom,
                        g_strCoverSubject, g_strCoverNote}),
                  c.kept);
        std::filesystem::remove(platform::HostPath(kFile + u".damaged"));
    }
}

// The address book started over a cut file: it says so once, over its
// window, in the language of its library, and the fields that read whole
// reach the next run.
TEST_F(CoverDefaultsTest, TheAddressBookSaysSoOnceInEveryShippedLanguage) {
    VirtualTime clock;
    g_strJobId = u"31";
    for (const ShippedLanguage& language : platform_testing::kShippedLanguages) {
        SCOPED_TRACE(language.code);
        HMODULE module = UseLanguage(language);
        ASSERT_NE(module, nullptr);

        ResetCoverSettings();
        g_nCoverSaveDefault = 1;
        g_strCoverTo = u"Alice Smith";
        g_strCoverNote = u"first";
        SaveCoverDefaults();
        auto cut = ReadHostFile(kFile);
        cut.resize(807 + 3); // inside the note
        PutHostFile(kFile, cut);

        std::vector<std::u16string> tips;
        for (int run = 0; run < 2; ++run) {
            const std::size_t unanswered = user_.UnansweredDialogs().size();
            if (run == 0)
                AnswerTip(user_, tips);
            CFaxContactsDlg window;
            ASSERT_TRUE(window.CreateModeless(nullptr));
            EXPECT_EQ(g_strCoverTo, u"Alice Smith");
            EXPECT_EQ(g_strCoverNote, u"");
            DestroyWindow(window.m_hWnd);
            EXPECT_EQ(user_.UnansweredDialogs().size(), unanswered); // no other window waited
        }
        EXPECT_EQ(tips, std::vector<std::u16string>{LoadFaxString(IDS_COVER_DEFAULTS_DAMAGED)});
        EXPECT_NE(LoadFaxString(IDS_COVER_DEFAULTS_DAMAGED), u"") << "the library lacks the text";
        EXPECT_EQ(ReadHostFile(kFile + u".damaged"), cut);
        std::filesystem::remove(platform::HostPath(kFile + u".damaged"));
        SetFaxResourceModule(nullptr);
        FreeLibrary(module);
    }
}

// A damaged file the user may not change stays damaged: every run of the
// address book says so once (and not that saving failed, for the run changed
// nothing), and the file is kept beside itself once, not at every run.
TEST_F(CoverDefaultsTest, AReadOnlyDamagedFileIsToldOncePerRunAndKeptOnce) {
    VirtualTime clock;
    g_strJobId = u"31";
    SaveEveryField();
    auto cut = ReadHostFile(kFile);
    cut.resize(807 + 3); // inside the note
    PutHostFile(kFile, cut);
    ASSERT_TRUE(SetFileAttributesW(kFile.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::filesystem::path folder = platform::HostPath(kFile).parent_path();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        std::vector<std::u16string> tips;
        const std::size_t unanswered = user_.UnansweredDialogs().size();
        AnswerTip(user_, tips);
        CFaxContactsDlg window;
        ASSERT_TRUE(window.CreateModeless(nullptr));
        EXPECT_EQ(g_strCoverTo, u"Alice Smith");
        DestroyWindow(window.m_hWnd);
        EXPECT_EQ(tips, std::vector<std::u16string>{LoadFaxString(IDS_COVER_DEFAULTS_DAMAGED)});
        EXPECT_EQ(user_.UnansweredDialogs().size(), unanswered);
    }
    EXPECT_EQ(ReadHostFile(kFile), cut);
    EXPECT_EQ(ReadHostFile(kFile + u".damaged"), cut);
    EXPECT_FALSE(std::filesystem::exists(platform::HostPath(kFile + u".damaged.2")));
    ASSERT_TRUE(SetFileAttributesW(kFile.c_str(), FILE_ATTRIBUTE_NORMAL));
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
