/*
 * Tests how the fax UI picks its resource library and help file. A Suffix value under the driver's
 * HKLM key decides first, then a code taken from the user's language, and the plug-in falls back
 * to the English library. The fixture installs two fixture libraries, adds a fax printer and
 * starts tracing. Each test then sets the language or suffix, loads through LoadFor and checks
 * which library's text came back and which lines reached the trace. FaxLanguageCode is checked on
 * its own against a table of language IDs for both users.
 */
#include "faxcomn/ui_resource.h"

#include "fax_test_machine.h"
#include "faxcomn/fax_resource_ids.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"
#include "platform/resources.h"
#include "platform_testing/programs.h"

using namespace fax_test;

namespace {

// The folder in UTF-8, because the expected trace lines print their paths in UTF-8 and are built
// from it.
const std::string kFolder = platform::ToUtf8(kProgramDir);

class UiResourceTest : public FaxMachine {
protected:
    void SetUp() override {
        FaxMachine::SetUp();
        // Only the enus and zhcn libraries are installed, so any other code, such as "fr" or "pl",
        // names a missing file and shows the fallback path.
        for (const char* code : {"enus", "zhcn"})
            platform_testing::InstallProgram(std::string("faxcomn/7306fax") + code + ".dll",
                                             kProgramDir + u"\\7306fax" + platform::ToUtf16(code) + u".dll");
        // This handle is passed to every LoadResourceDll and GetHelpFilePath call in the tests.
        printer_ = AddFaxPrinter(u"Fax");
        // Tracing starts last, after installation and printer setup, and every TraceHas check
        // below reads what it records.
        StartTrace();
    }
    // Changes only the machine settings' user language. The assert stops the test, because every
    // later expectation depends on the new language being in force.
    static void UserLanguage(LANGID language) {
        auto settings = platform::GetMachineSettings();
        settings.userLanguage = language;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
    }
    // Writing the value also makes the driver's key exist, which changes the source from "system"
    // to "regedit", as the tests below show.
    static void Suffix(const std::u16string& code) { SetHklmText(u"Software\\" + kDriverName, u"Suffix", code); }
    // Which fixture library the cell holds, told by its text 6501.
    static std::string Loaded(HMODULE module) {
        if (module == nullptr)
            return "none";
        WCHAR text[64] = {};
        LoadStringW(module, IDS_FAX_DOCUMENT_PAGE, text, 64);
        std::u16string page(text);
        // Tells the two installed libraries apart by that string. Any other text gives "other",
        // and a null module gives "none".
        return page == u"Fax Settings" ? "enus" : page == u"\u4f20\u771f\u8bbe\u7f6e" ? "zhcn" : "other";
    }
    std::string LoadFor(FaxResourceUser user = FaxResourceUser::Plugin) {
        // The cell starts non-null, so a "none" result proves LoadResourceDll wrote null on
        // failure rather than leaving the cell untouched.
        HMODULE cell = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(1));
        LoadResourceDll(&cell, printer_, user);
        std::string which = Loaded(cell);
        // Each module is freed, so every LoadFor call loads anew and the next call sees no library
        // left over.
        if (cell)
            FreeLibrary(cell);
        return which;
    }
    HANDLE printer_ = nullptr;
};

} // namespace

// A LANGID keeps the primary language in its low 10 bits and the sublanguage above them. So 0x5001
// is primary 0x01 with sublanguage 20, past Arabic's last, and 0x0009 is primary 9 with
// sublanguage 0. Only 0x0415 differs between the two users: "pl" for the plug-in and "plPL" for
// the monitor.
TEST(FaxLanguageCodeTest, TheTableGivesACodeByPrimaryLanguageAndSublanguage) {
    const struct {
        LANGID id;
        std::optional<std::u16string_view> plugin, monitor;
    } cases[] = {
        {0x0804, u"zhcn", u"zhcn"}, {0x0404, u"zhtw", u"zhtw"}, {0x0416, u"ptBR", u"ptBR"},
        {0x0816, u"ptPT", u"ptPT"}, {0x0C0A, u"esmx", u"esmx"}, {0x0409, u"enus", u"enus"},
        {0x4009, u"enus", u"enus"}, {0x0415, u"pl", u"plPL"},   {0x0000, u"NEUT", u"NEUT"},
        {0x047F, u"NEUT", u"NEUT"}, {0x181A, u"srBL", u"srBL"}, {0x141A, std::nullopt, std::nullopt},
        {0x0009, std::nullopt, std::nullopt}, // column 0 is empty
        {0x0430, std::nullopt, std::nullopt}, // no row for 0x30
        {0x5001, std::nullopt, std::nullopt}, // Arabic stops at sublanguage 16
        {0x048C, u"drAF", u"drAF"},
        {0x048D, std::nullopt, std::nullopt}, // beyond the last row
        {0x0BFF, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The ID is printed in hex with any failure, to match the table.
        EXPECT_EQ(FaxLanguageCode(c.id), c.plugin) << std::hex << c.id;
        EXPECT_EQ(FaxLanguageCode(c.id, FaxResourceUser::Monitor), c.monitor) << std::hex << c.id;
    }
}

TEST_F(UiResourceTest, TheSuffixWinsOverTheUsersLanguage) {
    // English as the user's language shows that the suffix, not the language, chose zhcn.
    UserLanguage(0x0409);
    Suffix(u"zhcn");
    EXPECT_EQ(LoadFor(), "zhcn");
    EXPECT_TRUE(TraceHas("] Get resourse dll from regedit.\r\n"));
    EXPECT_TRUE(TraceHas("] Try to load :" + kFolder + "\\7306faxzhcn.dll\r\n"));
    // A code naming no installed library falls back to English.
    Suffix(u"fr");
    // No "fr" library is installed, so the load fails and the English library is loaded instead,
    // as the trace line confirms.
    EXPECT_EQ(LoadFor(), "enus");
    EXPECT_TRUE(TraceHas("] Load " + kFolder + "\\7306faxfr.dll fail. Try to load default res dll(enus)\r\n"));
}

TEST_F(UiResourceTest, WithoutTheDriversKeyTheUsersLanguageChooses) {
    UserLanguage(0x0804);
    EXPECT_EQ(LoadFor(), "zhcn");
    EXPECT_TRUE(TraceHas("] Get resourse dll from system.\r\n"));
    // 0x0415 gives the code "pl". Its library is missing, so the plug-in falls back to English
    // after trying it.
    UserLanguage(0x0415);
    EXPECT_EQ(LoadFor(), "enus");
    EXPECT_TRUE(TraceHas("] Try to load :" + kFolder + "\\7306faxpl.dll\r\n"));
    UserLanguage(0x0430); // no code: straight to English
    EXPECT_EQ(LoadFor(), "enus");
    // With no code, the path tried is empty, so no language library is attempted before English.
    EXPECT_TRUE(TraceHas("] Try to load :\r\n"));
}

// A key with no Suffix value still counts as the source, so the code is empty even though 0x0804
// would give zhcn. The bare 7306fax.dll is tried and fails, and English follows, while the help
// path keeps the bare name.
TEST_F(UiResourceTest, AKeyWithoutSuffixTriesTheBareNameThenEnglish) {
    UserLanguage(0x0804);
    CreateHklmKey(u"Software\\" + kDriverName);
    EXPECT_EQ(LoadFor(), "enus");
    EXPECT_TRUE(TraceHas("] Try to load :" + kFolder + "\\7306fax.dll\r\n"));
    std::u16string help;
    ASSERT_TRUE(GetHelpFilePath(help, printer_));
    EXPECT_EQ(help, kProgramDir + u"\\7306fax.chm") << "no fallback for the help file";
}

// Each of these suffixes would lead outside the program folder through "..", a slash or a drive
// prefix. A zhcn library is placed at one such target, so a suffix that was obeyed would load zhcn
// instead of English.
TEST_F(UiResourceTest, ASuffixThatLeavesTheFolderIsRefused) {
    // Where "\..\zhcn" would lead.
    platform_testing::InstallProgram("faxcomn/7306faxzhcn.dll", kDriverDir + u"\\zhcn.dll");
    for (const std::u16string code : {u"\\..\\..\\zhcn", u"..\\zhcn", u"/zhcn", u"C:zhcn"}) {
        SCOPED_TRACE(platform::ToUtf8(code));
        Suffix(code);
        // The library and the help file both fall back to English for a refused suffix.
        EXPECT_EQ(LoadFor(), "enus");
        std::u16string help;
        ASSERT_TRUE(GetHelpFilePath(help, printer_));
        EXPECT_EQ(help, kProgramDir + u"\\7306faxenus.chm");
    }
    // A refusal is written as a UIResource error. Only the refusal line of "..\zhcn" is checked by
    // its text.
    EXPECT_TRUE(TraceHas("UIResource, line:"));
    EXPECT_TRUE(TraceHas(">>> Suffix refused: ..\\zhcn\r\n"));
}

TEST_F(UiResourceTest, TheLibraryIsLoadedAsDataOnly) {
    // A code library under the library's name: its resources would do, its code must not run.
    platform_testing::InstallProgram("libdllmain_library.so", kProgramDir + u"\\7306faxde.dll");
    Suffix(u"de");
    HMODULE cell = nullptr;
    LoadResourceDll(&cell, printer_);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(GetProcAddress(cell, "DllMain"), nullptr);
    // The entry point would write this log, so an empty read shows it never ran.
    EXPECT_EQ(ReadFile(u"C:\\dllmain.log"), "") << "no entry point ran";
    FreeLibrary(cell);
}

TEST_F(UiResourceTest, TheMonitorMakesNoEnglishRetry) {
    // For the monitor, 0x0415 gives "plPL", which is not installed.
    UserLanguage(0x0415);
    EXPECT_EQ(LoadFor(FaxResourceUser::Monitor), "none");
    // The monitor makes no English retry, so no "Try to load" line appears and the cell ends null.
    // Err 126 is the system's module-not-found code.
    EXPECT_FALSE(TraceHas("Try to load"));
    EXPECT_TRUE(TraceHas("] <ERROR> :UIResource, line:"));
    EXPECT_TRUE(TraceHas(">>>> ERROR: LoadLibrary(" + kFolder + "\\7306faxplPL.dll) failed. err: 126  \r\n"));
    Suffix(u"zhcn");
    // The suffix applies to the monitor too.
    EXPECT_EQ(LoadFor(FaxResourceUser::Monitor), "zhcn");
}

TEST_F(UiResourceTest, TheHelpFileFollowsTheLanguageCode) {
    std::u16string help;
    Suffix(u"zhcn");
    ASSERT_TRUE(GetHelpFilePath(help, printer_));
    EXPECT_EQ(help, kProgramDir + u"\\7306faxzhcn.chm");
    // Deleting the key hands the choice back to the user's language.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, (u"Software\\" + kDriverName).c_str()), ERROR_SUCCESS);
    UserLanguage(0x0416);
    ASSERT_TRUE(GetHelpFilePath(help, printer_));
    // The help path follows the language code even though no ptBR library is installed by this
    // fixture.
    EXPECT_EQ(help, kProgramDir + u"\\7306faxptBR.chm");
    UserLanguage(0x0430);
    ASSERT_TRUE(GetHelpFilePath(help, printer_));
    EXPECT_EQ(help, kProgramDir + u"\\7306faxenus.chm") << "a language without a code reads the English help";
}
