// Language word to library and help file, and loading the library.
#include "faxcontacts_fixture.h"
#include "faxcontacts_resource_ids.h"
#include "language.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"

using namespace contacts_test;

namespace {

// Each word maps to a library and a help file named after it. Words missing from the table, such
// as Swedish and Norwegian, fall back to the English pair, and so does a word in another case,
// such as "german". Hebrew gets its own library but the English help file. Only Hebrew and Arabic
// turn right-to-left on.
TEST(FaxContactsLanguage, WordsToFiles) {
    const struct {
        std::u16string word, library, help;
        bool rightToLeft;
    } cases[] = {
        {u"Simplified_Chinese", u"FaxContactszhcn.dll", u"7306faxzhcn.chm", false},
        {u"English", u"FaxContactsenus.dll", u"7306faxenus.chm", false},
        {u"Spanish", u"FaxContactsesmx.dll", u"7306faxesmx.chm", false},
        {u"Polish", u"FaxContactspl.dll", u"7306faxpl.chm", false},
        {u"Hebrew", u"FaxContactshe.dll", u"7306faxenus.chm", true},
        {u"Arabic", u"FaxContactsar.dll", u"7306faxar.chm", true},
        {u"Swedish", u"FaxContactsenus.dll", u"7306faxenus.chm", false},
        {u"Norwegian", u"FaxContactsenus.dll", u"7306faxenus.chm", false},
        {u"german", u"FaxContactsenus.dll", u"7306faxenus.chm", false}, // words compare exactly
        {u"Klingon", u"FaxContactsenus.dll", u"7306faxenus.chm", false},
    };
    for (const auto& c : cases) {
        LanguageFiles files = LanguageFilesFor(c.word);
        EXPECT_EQ(files.library, c.library) << platform::ToUtf8(c.word);
        EXPECT_EQ(files.help, c.help) << platform::ToUtf8(c.word);
        EXPECT_EQ(files.rightToLeft, c.rightToLeft) << platform::ToUtf8(c.word);
    }
}

// Rows pin exact ids rather than ranges. For example, 0x040A gives English while 0x080A and 0x500A
// give Spanish, and 0x0C04 gives Simplified_Chinese while 0x0404 gives Traditional_Chinese.
TEST(FaxContactsLanguage, SystemLanguageIds) {
    const struct {
        LANGID id;
        std::u16string word;
    } cases[] = {
        {0x0804, u"Simplified_Chinese"}, {0x1404, u"Simplified_Chinese"}, {0x0404, u"Traditional_Chinese"},
        {0x0C04, u"Simplified_Chinese"}, {0x0409, u"English"},            {0x4809, u"English"},
        {0x040A, u"English"},            {0x080A, u"Spanish"},            {0x500A, u"Spanish"},
        {0x540A, u"English"},            {0x0401, u"Arabic"},             {0x3C01, u"Arabic"},
        {0x040D, u"Hebrew"},             {0x0816, u"Portuguese"},         {0x081D, u"Swedish"},
        {0x0814, u"Norwegian"},          {0x0415, u"Polish"},             {0x041F, u"Turkish"},
        {0x180C, u"French"},             {0x1C0C, u"English"},            {0x1407, u"German"},
        {0x0419, u"Russian"},            {0x0411, u"Japanese"},           {0x0810, u"Italian"},
        {0x0412, u"English"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageWordFor(c.id), c.word) << std::hex << c.id;
}

// LoadLanguageLibrary hands its module back through module_, and the destructor frees that module
// so a loaded library never outlives its test.
class LanguageLoadTest : public ContactsTest {
protected:
    // Writes the machine-wide system language, which loading and help lookup fall back to when no
    // language value is set. If the write fails, ASSERT_TRUE returns from this helper only, not
    // from the calling test.
    void SetSystemLanguage(LANGID id) {
        auto settings = platform::GetMachineSettings();
        settings.systemLanguage = id;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
    }
    HMODULE module_ = nullptr;
    ~LanguageLoadTest() override {
        if (module_)
            FreeLibrary(module_);
    }
};

// With the English library placed and named, loading returns 1, records the word, leaves
// right-to-left off and logs the language. Pointing the fax resource module at that library makes
// LoadFaxString return its English text.
TEST_F(LanguageLoadTest, EnglishLibraryFromTheDriverFolder) {
    PlaceEnglishLibrary();
    SetLanguageValue(u"English");
    EXPECT_EQ(LoadLanguageLibrary(module_), 1);
    ASSERT_NE(module_, nullptr);
    EXPECT_EQ(g_strLanguage, u"English");
    EXPECT_EQ(g_bRightToLeft, 0);
    EXPECT_TRUE(DebugLogHas("Language = English"));
    SetFaxResourceModule(module_);
    EXPECT_EQ(LoadFaxString(IDS_UNGROUPED), u"Not grouped");
}

// Without its library the program shows its own texts; the word is emptied
// but right-to-left stays, and help still follows the word.
TEST_F(LanguageLoadTest, MissingLibraryKeepsOwnTexts) {
    SetLanguageValue(u"Hebrew");
    // A return of 0 with a null module means the program keeps its own resources, which is why
    // IDS_UNGROUPED still reads as 未分组 below.
    EXPECT_EQ(LoadLanguageLibrary(module_), 0);
    EXPECT_EQ(module_, nullptr);
    EXPECT_EQ(g_strLanguage, u"");
    EXPECT_EQ(g_bRightToLeft, 1);
    EXPECT_EQ(LoadFaxString(IDS_UNGROUPED), u"未分组");
    EXPECT_EQ(GetHelpFileForLanguage(), kDriverFiles + u"7306faxenus.chm");
}

TEST_F(LanguageLoadTest, SystemLanguageWhenTheValueIsMissing) {
    PlaceEnglishLibrary();
    SetSystemLanguage(0x040A);
    EXPECT_EQ(LoadLanguageLibrary(module_), 1);
    EXPECT_EQ(g_strLanguage, u"English");
    EXPECT_EQ(GetHelpFileForLanguage(), kDriverFiles + u"7306faxenus.chm");
    // No language value has been set in this test, so help follows the system language on each
    // call: switching it to 0x0C0A now picks the Spanish help file.
    SetSystemLanguage(0x0C0A);
    EXPECT_EQ(GetHelpFileForLanguage(), kDriverFiles + u"7306faxesmx.chm");
    // A value longer than the 127 characters read counts as missing.
    SetLanguageValue(std::u16string(130, u'x'));
    EXPECT_EQ(ReadLanguageValue(), u"");
    // Swedish has no help file of its own, so it falls back to the English one.
    SetLanguageValue(u"Swedish");
    EXPECT_EQ(GetHelpFileForLanguage(), kDriverFiles + u"7306faxenus.chm");
}

} // namespace
