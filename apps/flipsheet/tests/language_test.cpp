// The guide's language: the driver key's "Language" word, else the system
// language, and the library that must load for it.
#include "flipsheet/language_library.h"
#include "flipsheet_fixture.h"

using namespace flipsheet_test;

namespace {

class GuideLanguage : public GuideMachine {};

int IndexOfKey(const std::u16string& driver) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\" + driver).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        key = nullptr;
    return GetLanguageIndex(key);
}

} // namespace

TEST_F(GuideLanguage, TheDriverWordDecidesElseTheSystemLanguage) {
    const struct {
        const char16_t* word; // null: no "Language" value
        LANGID system;
        int index;
    } cases[] = {
        {u"Hebrew", 0x0409, 11},
        {u"Polish", 0x0407, 13},       // a word outside the table: the system language
        {u"hebrew", 0x0411, 3},        // words compare with case
        {u"Norwegian", 0x0409, 9},     // there is no index 8
        {u"Traditional_Chinese", 0x0409, 12},
        {nullptr, 0x0419, 2},
        {nullptr, 0x3001, 4},
        {nullptr, 0x0C04, 1},
        {nullptr, 0x500A, 7},
        {nullptr, 0x040A, 0},          // Spanish of Spain is not in the table
        {nullptr, 0x0415, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.word ? platform::ToUtf8(c.word) : "none") << " " << c.system);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Driver");
        if (c.word)
            SetLanguageValue(u"Driver", c.word);
        SetSystemLanguage(c.system);
        EXPECT_EQ(IndexOfKey(u"Driver"), c.index);
    }
    EXPECT_EQ(GetLanguageIndex(nullptr), 0) << "no key: the system language";
}

TEST_F(GuideLanguage, OnlyAValueNamedExactlyLanguageCounts) {
    SetSystemLanguage(0x0411);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Driver", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const std::u16string hebrew = u"Hebrew";
    RegSetValueExW(key, u"language", 0, REG_SZ, reinterpret_cast<const BYTE*>(hebrew.c_str()), 14);
    RegSetValueExW(key, u"Languages", 0, REG_SZ, reinterpret_cast<const BYTE*>(hebrew.c_str()), 14);
    RegCloseKey(key);
    EXPECT_EQ(IndexOfKey(u"Driver"), 3);
    // Value names are one name in any case: start afresh with the exact one behind another.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Driver");
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Driver", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Languages", 0, REG_SZ, reinterpret_cast<const BYTE*>(hebrew.c_str()), 14);
    RegCloseKey(key);
    SetLanguageValue(u"Driver", u"German");
    EXPECT_EQ(IndexOfKey(u"Driver"), 13);
}

TEST_F(GuideLanguage, AMissingLibraryFallsBackToEnglish) {
    InstallLanguages({"enus", "de"});
    const struct {
        const char16_t* word;
        LANGID system;
        const char16_t* library;
        int index;
    } cases[] = {
        {u"German", 0x0409, u"7306de.dll", 13},
        {u"Polish", 0x0407, u"7306de.dll", 13},
        {u"Hebrew", 0x0409, u"7306enus.dll", 0}, // not installed
        {nullptr, 0x0419, u"7306enus.dll", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.word ? platform::ToUtf8(c.word) : "none"));
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Driver");
        if (c.word)
            SetLanguageValue(u"Driver", c.word);
        SetSystemLanguage(c.system);
        std::u16string library;
        EXPECT_EQ(SelectLanguageLibrary(u"SOFTWARE\\Driver", library), c.index);
        EXPECT_EQ(library, c.library);
    }
    InstallLanguages({"he"});
    SetLanguageValue(u"Driver", u"Hebrew");
    std::u16string library;
    int index = SelectLanguageLibrary(u"SOFTWARE\\Driver", library);
    EXPECT_EQ(index, 11);
    EXPECT_EQ(library, u"7306he.dll");
    EXPECT_TRUE(IsRightToLeftLanguage(index));
    EXPECT_FALSE(IsRightToLeftLanguage(13));
}
