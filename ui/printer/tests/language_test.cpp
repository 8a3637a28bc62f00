// Choice of the language library and help file, against the fixture
// libraries of the build placed in the plug-in's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/default_devmode.h"
#include "model/language.h"
#include "model/os_helpers.h"
#include "model/paper_table.h"
#include "model/process_state.h"
#include "model/res_string.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kDriver[] = u"ZE-RUV Printer";

class Language : public testing::Test {
protected:
    void SetUp() override {
        ResetProcessStateForTests();
        ASSERT_FALSE(PluginFolder().empty());
        for (const char* name : {"7306enus.dll", "7306de.dll", "7306ResBmp.dll"}) {
            Install(name);
        }
        SetDriverName(kDriver);
    }
    void TearDown() override { ResetProcessStateForTests(); }

    void Install(const char* name) {
        fs::path host = platform::HostPath(PluginFolder());
        fs::create_directories(host);
        fs::copy_file(platform_testing::BuildBinDir() / "printprops" / name, host / name,
                      fs::copy_options::overwrite_existing);
    }
    // The installer's form: REG_SZ without a terminator.
    void StoreLanguage(std::u16string_view word) {
        HKEY key = nullptr;
        std::u16string path = u"Software\\" + std::u16string(kDriver);
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(word.data()),
                                 static_cast<DWORD>(word.size() * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void SetSystemLanguage(LANGID id) {
        platform::MachineSettings s = platform::GetMachineSettings();
        s.systemLanguage = id;
        ASSERT_TRUE(platform::SetMachineSettings(s));
    }

    platform_testing::TempMachine machine;
};

} // namespace

TEST_F(Language, GermanFromTheRegistry) {
    StoreLanguage(u"German");
    EXPECT_EQ(GetLanguageDllPath(), u"7306de.dll");
    EXPECT_TRUE(IsDecimalComma());
    EXPECT_FALSE(IsRightToLeft());
    EXPECT_EQ(GetHelpFileName(), u"\\3\\7306de.chm");
    HMODULE library = nullptr;
    ASSERT_EQ(LoadLanguageLibrary(library), 0u);
    EXPECT_EQ(LoadResText(library, IDS_DEFAULT_FAVORITE, 256), u"Standardeinstellungen");
    FreeLibrary(library);
    // The default device mode carries the German names.
    std::vector<std::uint8_t> dm(5064, 0);
    ASSERT_TRUE(InitDefaultDevmode(dm, kDriver));
    EXPECT_EQ(dm[220 + 336], 'S');
    EXPECT_EQ(dm[220 + 1960 + 4 + 2], 'K'); // "[Kein Wasserzeichen]"
}

TEST_F(Language, SystemLanguageWhenNoValue) {
    SetSystemLanguage(0x040A); // Spanish with traditional sort is not listed
    EXPECT_EQ(GetSystemLanguageName(), u"English");
    EXPECT_EQ(GetLanguageDllPath(), u"7306enus.dll");
    SetSystemLanguage(0x0407);
    EXPECT_EQ(GetLanguageDllPath(), u"7306de.dll");
    // Before any UI context the key is "Software\" alone: the system decides.
    StoreLanguage(u"Japanese");
    SetDriverName(u"");
    EXPECT_EQ(GetHelpFileName(), u"\\3\\7306de.chm");
}

TEST_F(Language, MissingLibraryFallsBackToEnglish) {
    StoreLanguage(u"Japanese");
    EXPECT_EQ(GetLanguageDllPath(), u"7306enus.dll");
    EXPECT_EQ(GetHelpFileName(), u"\\3\\7306ja.chm");
    HMODULE library = nullptr;
    ASSERT_EQ(LoadLanguageLibrary(library), 0u);
    EXPECT_EQ(LoadResText(library, IDS_NO_WATERMARK, 64), u"[No Watermark]");
    FreeLibrary(library);
    // Not even the English one: an error code and no handle.
    fs::remove(platform::HostPath(PluginFolder() + u"7306enus.dll"));
    library = reinterpret_cast<HMODULE>(1);
    EXPECT_NE(LoadLanguageLibrary(library), 0u);
    EXPECT_EQ(library, nullptr);
}

// Within one export call a missing library is looked for once under its
// chosen name, whichever driver chose it; another chosen name is looked for
// on its own, and the next call looks again and finds a library installed
// meanwhile.
TEST_F(Language, AMissingLibraryIsLookedForOncePerCall) {
    fs::path english = platform::HostPath(PluginFolder() + u"7306enus.dll");
    fs::path kept = english;
    kept += ".kept";
    fs::rename(english, kept);
    HMODULE library = reinterpret_cast<HMODULE>(1);
    {
        LanguageLookupScope call;
        DWORD error = LoadLanguageLibrary(library);
        EXPECT_NE(error, 0u);
        EXPECT_EQ(library, nullptr);
        fs::rename(kept, english);
        {
            LanguageLookupScope nested;
            library = reinterpret_cast<HMODULE>(1);
            EXPECT_EQ(LoadLanguageLibrary(library), error);
            EXPECT_EQ(library, nullptr);
        }
        // Another driver that chooses the same file meets the same answer.
        SetDriverName(u"ZE-RUV Fax");
        library = reinterpret_cast<HMODULE>(1);
        EXPECT_EQ(LoadLanguageLibrary(library), error);
        EXPECT_EQ(library, nullptr);
        // A language stored meanwhile chooses another file: looked for on its own.
        SetDriverName(kDriver);
        StoreLanguage(u"German");
        ASSERT_EQ(LoadLanguageLibrary(library), 0u);
        EXPECT_EQ(LoadResText(library, IDS_DEFAULT_FAVORITE, 256), u"Standardeinstellungen");
        FreeLibrary(library);
        StoreLanguage(u"English");
        EXPECT_EQ(LoadLanguageLibrary(library), error);
    }
    ASSERT_EQ(LoadLanguageLibrary(library), 0u);
    EXPECT_EQ(LoadResText(library, IDS_NO_WATERMARK, 64), u"[No Watermark]");
    FreeLibrary(library);
}

// Within one export call the defaults are built once for one device name,
// paper country and language library; a change of any of them builds them
// again, and nothing outlives the call.
TEST_F(Language, OneCallBuildsTheSameDefaultsOnce) {
    auto build = [](std::u16string_view name) {
        std::vector<BYTE> dm(5064, 0xCC);
        EXPECT_TRUE(InitDefaultDevmode(dm, name));
        return dm;
    };
    auto setCountry = [](DWORD country) {
        platform::MachineSettings s = platform::GetMachineSettings();
        s.country = country;
        ASSERT_TRUE(platform::SetMachineSettings(s));
    };
    // German first: what a language sets for the rest of the process (the
    // decimal comma, the no-watermark name) is then set for every build.
    setCountry(49);
    StoreLanguage(u"German");
    const std::vector<BYTE> german = build(u"P");
    StoreLanguage(u"English");
    const std::vector<BYTE> english = build(u"P"), other = build(u"Q");
    setCountry(1);
    const std::vector<BYTE> letter = build(u"P");
    setCountry(49);
    ASSERT_NE(english, german);
    ASSERT_NE(english, letter);

    fs::path library = platform::HostPath(PluginFolder() + u"7306enus.dll");
    {
        LanguageLookupScope call;
        EXPECT_EQ(build(u"P"), english);
        EXPECT_EQ(build(u"Q"), other);
        // Built once: the library is not read again within the call.
        fs::remove(library);
        EXPECT_EQ(build(u"P"), english);
        EXPECT_EQ(build(u"Q"), other);
        Install("7306enus.dll");
        StoreLanguage(u"German");
        EXPECT_EQ(build(u"P"), german);
        StoreLanguage(u"English");
        setCountry(1);
        EXPECT_EQ(build(u"P"), letter);
        setCountry(49);
        fs::remove(library);
    }
    // The next call reads the folder again.
    EXPECT_NE(build(u"P"), english);
    Install("7306enus.dll");
    EXPECT_EQ(build(u"P"), english);
}

TEST_F(Language, BrokenLibraryFallsBackToEnglish) {
    StoreLanguage(u"German");
    std::ofstream(platform::HostPath(PluginFolder() + u"7306de.dll"), std::ios::binary | std::ios::trunc) << "MZ broken";
    EXPECT_EQ(GetLanguageDllPath(), u"7306enus.dll");
    EXPECT_TRUE(IsDecimalComma()); // the flags follow the word, not the library found
    HMODULE library = nullptr;
    ASSERT_EQ(LoadLanguageLibrary(library), 0u);
    EXPECT_EQ(LoadResText(library, IDS_NO_WATERMARK, 64), u"[No Watermark]");
    FreeLibrary(library);
}

TEST_F(Language, StoredValueReadSafely) {
    std::u16string word = u"unchanged";
    SetDriverName(u"No Such Driver");
    GetLanguageName(word);
    EXPECT_EQ(word, u"unchanged");
    SetDriverName(kDriver);
    StoreLanguage(std::u16string(128, u'x')); // 256 bytes, no terminator
    GetLanguageName(word);
    EXPECT_EQ(word, std::u16string(127, u'x'));
    StoreLanguage(std::u16string(200, u'y')); // more than is read: ignored
    GetLanguageName(word);
    EXPECT_EQ(word, std::u16string(127, u'x'));
    StoreLanguage(u"german"); // words compare exactly
    EXPECT_EQ(GetLanguageDllPath(), u"7306enus.dll");
    EXPECT_FALSE(IsDecimalComma());
}

TEST_F(Language, WordsAndFlags) {
    struct Case {
        std::u16string_view word, code;
        bool rtl, comma;
    } cases[] = {
        {u"Simplified_Chinese", u"zhcn", false, false}, {u"Russian", u"ru", false, true},
        {u"Arabic", u"ar", true, false},                {u"Spanish", u"esmx", false, false},
        {u"Norwegian", u"no", false, true},             {u"Hebrew", u"he", true, false},
        {u"Traditional_Chinese", u"zhtw", false, false}, {u"Turkish", u"tr", false, true},
        {u"Klingon", u"enus", false, false},
    };
    for (const Case& c : cases) {
        const LanguageRow& row = LanguageRowOf(c.word);
        EXPECT_EQ(row.code, c.code) << platform::ToUtf8(c.word);
        EXPECT_EQ(row.rightToLeft, c.rtl);
        EXPECT_EQ(row.decimalComma, c.comma);
    }
    struct Id {
        LANGID id;
        std::u16string_view word;
    } ids[] = {{0x0C04, u"Simplified_Chinese"}, {0x0404, u"Traditional_Chinese"}, {0x4809, u"English"},
               {0x4001, u"Arabic"},             {0x500A, u"Spanish"},             {0x081D, u"Swedish"},
               {0x1407, u"German"},             {0x0816, u"English"},             {0x041F, u"Turkish"}};
    for (const Id& i : ids) {
        EXPECT_EQ(LanguageWordOf(i.id), i.word) << std::hex << i.id;
    }
    // The flags stay set once chosen, until a test resets them.
    StoreLanguage(u"Hebrew");
    GetLanguageDllPath();
    StoreLanguage(u"English");
    GetLanguageDllPath();
    EXPECT_TRUE(IsRightToLeft());
    ResetProcessStateForTests();
    EXPECT_FALSE(IsRightToLeft());
}

// The fixtures hold what the model reads: every paper name in both languages
// and the pictures of the bitmap library.
TEST_F(Language, FixtureLibrariesHoldTheIds) {
    for (const char16_t* name : {u"7306enus.dll", u"7306de.dll"}) {
        std::u16string path = PluginFolder() + name;
        HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(library, nullptr);
        for (const PaperEntry& paper : PaperTable()) {
            std::u16string text = LoadResText(library, paper.nameId, 64);
            EXPECT_EQ(text.find(u"missing!"), std::u16string::npos) << paper.nameId;
        }
        FreeLibrary(library);
    }
    std::u16string path = PluginFolder() + u"7306ResBmp.dll";
    HMODULE bitmaps = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(bitmaps, nullptr);
    for (int id : {IDB_DUPLEX_PORTRAIT_NONE, IDB_BANNER, IDB_DUPLEX_PORTRAIT_LONG, IDB_DUPLEX_PORTRAIT_SHORT}) {
        EXPECT_NE(FindResourceW(bitmaps, MAKEINTRESOURCEW(id), RT_BITMAP), nullptr) << id;
    }
    FreeLibrary(bitmaps);
}
