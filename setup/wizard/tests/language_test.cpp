// The wizard's language: which one it takes, the libraries it loads for it,
// the names the combo boxes show and the file suffix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/machine_settings.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/spooler_fixture.h"
#include "platform/dialogs.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/message_box.h"
#include "setup_wizard/wizard_languages.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

// Names the single model, Model A. The registry key and the queue's driver below use the same
// name.
const std::string kProduct = "<PriName><PriModel ID='Model A'>Model A</PriModel></PriName>";

// One row of the language choice: the inputs the frame can take a language from, and the language
// and lock it must settle on.
struct ChoiceCase {
    const char* name;
    const char16_t* commandLine;
    const char16_t* installed; // the earlier installation's "Language", or null
    // Whether a print queue on a driver named Model A exists before the frame starts.
    bool queueOnModelDriver;
    LANGID uiLanguage;
    std::vector<const char*> libraries; // language libraries beside the installer
    const char* chosen;
    // Expected m_installedBefore. The rows expect 1 only where neither the command line nor the
    // interface language decided.
    BYTE locked;
};
// Lets GoogleTest name a failing row by its description instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) { return out << c.name; }

// Also the order the test expects m_languages to list the libraries in, compared element by
// element.
const std::vector<const char*> kAll = {"English", "Simplified_Chinese", "Hebrew"};

// Rows run from the strongest source down. The command line beats both an installed language and a
// queue, and leaves the lock off. The interface language that gives Hebrew in the fourth row gives
// English in the sixth, where only the English library is laid. With no English library and an
// unlisted interface language, the first listed entry wins.
const ChoiceCase kChoices[] = {
    {"command line first", u"Hebrew", u"English", true, 0x0804, kAll, "Hebrew", 0},
    {"then the installed language, locked", u"", u"Simplified_Chinese", false, 0x040D, kAll, "Simplified_Chinese", 1},
    {"a queue on a configured driver locks", u"", nullptr, true, 0x0409, kAll, "English", 1},
    {"the interface language when listed", u"", nullptr, false, 0x040D, kAll, "Hebrew", 0},
    {"else English", u"", nullptr, false, 0x0419, kAll, "English", 0},
    {"listed only when its library exists", u"", nullptr, false, 0x040D, {"English"}, "English", 0},
    {"without English the first entry", u"", nullptr, false, 0x0419, {"Simplified_Chinese", "Hebrew"},
     "Simplified_Chinese", 0},
    {"an empty list gives English", u"", nullptr, false, 0x040D, {}, "English", 0},
};

class LanguageChoiceTest : public WizardTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Makes a queue named Office on LPT1: whose driver is `driver`, after laying three driver files in
// the x64 spool folder and registering them as a level-3 driver. Its ASSERTs return only from this
// helper, so the caller wraps it in ASSERT_NO_FATAL_FAILURE.
void AddQueueOnDriver(const std::u16string& driver) {
    const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\";
    for (const char16_t* file : {u"Render.dll", u"Render.dat", u"Props.dll"})
        PutMachineFile(dir + file, "x");
    ASSERT_TRUE(platform_testing::AddLevel3Driver(driver, u"Windows x64", u"Render.dll", u"Render.dat", u"Props.dll",
                                                  {}));
    // These are local copies because PRINTER_INFO_2W holds non-const pointers; they stay alive
    // until AddPrinterW returns.
    std::u16string name = u"Office", port = u"LPT1:", processor = u"winprint", driverName = driver;
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pDriverName = driverName.data();
    info.pPortName = port.data();
    info.pPrintProcessor = processor.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
}

TEST_P(LanguageChoiceTest, TakenInOrderOfPrecedence) {
    const ChoiceCase& c = GetParam();
    PutConfig(ConfigText({{"2", "Model A"}}, kProduct));
    for (const char* library : c.libraries) {
        // Simplified_Chinese, the only other name in the rows, maps to SetupStrings.dll.
        const std::string file = std::string(library) == "English"   ? "SetupEnglish.dll"
                                 : std::string(library) == "Hebrew" ? "SetupHebrew.dll"
                                                                    : "SetupStrings.dll";
        PutBuiltFile(file, u"Lang\\x64\\" + platform::ToUtf16(file));
    }
    // Laid in every row: without the bitmap library no language library loads, and every module
    // lookup below would see null.
    PutBitmapLibrary();
    if (c.installed) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Model A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string value = c.installed;
        RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() * 2));
        RegCloseKey(key);
    }
    if (c.queueOnModelDriver) {
        ASSERT_NO_FATAL_FAILURE(AddQueueOnDriver(u"Model A"));
    }
    platform::MachineSettings settings = platform::GetMachineSettings();
    settings.userLanguage = c.uiLanguage;
    ASSERT_TRUE(platform::SetMachineSettings(settings));

    // An empty command line names no language, so the rest of the order decides.
    CDlg_MainManage frame(nullptr, c.commandLine);
    EXPECT_EQ(platform::ToUtf8(frame.LanguageName()), c.chosen);
    EXPECT_EQ(frame.m_installedBefore, c.locked);
    std::vector<std::string> listed;
    for (const LanguageEntry& entry : frame.m_languages)
        listed.push_back(platform::ToUtf8(entry.languageName));
    EXPECT_EQ(listed, std::vector<std::string>(c.libraries.begin(), c.libraries.end()));
    // The chosen language's library is the resource module when it exists;
    // without one the program's own resources serve.
    const bool listedChosen = std::find(listed.begin(), listed.end(), c.chosen) != listed.end();
    // A library loads only for a listed choice. In the empty-list row English is chosen but not
    // listed, so m_hLangDll stays null.
    EXPECT_EQ(frame.m_hLangDll != nullptr, listedChosen);
    EXPECT_EQ(LangResourceModule(), frame.m_hLangDll);
}

INSTANTIATE_TEST_SUITE_P(Sources, LanguageChoiceTest, ::testing::ValuesIn(kChoices));

class LanguageLibrariesTest : public WizardTest {
protected:
    // Every language library is laid but the bitmap library is not, so each test decides whether
    // it exists.
    LanguageLibrariesTest() {
        PutConfig(ConfigText({{"2", "Model A"}}));
        PutLanguageLibraries();
    }
};

TEST_F(LanguageLibrariesTest, HebrewLoadsNoBitmapLibraryOthersLoadIt) {
    PutBitmapLibrary();
    {
        // Held in its own scope so that its destructor runs before the check that its libraries
        // were freed.
        CDlg_MainManage frame(nullptr, u"Hebrew");
        // Hebrew clears the flag and skips the bitmap library even though the file is laid.
        EXPECT_EQ(frame.m_bitmapFlag, 0u);
        EXPECT_EQ(frame.m_hBmpDll, nullptr);
        EXPECT_NE(frame.m_hLangDll, nullptr);
        BitmapModuleScope pictures(frame);
        EXPECT_EQ(LangResourceModule(), frame.m_hLangDll) << "Hebrew pictures come from its own library";
    }
    EXPECT_EQ(LangResourceModule(), nullptr) << "the frame freed its libraries";
    CDlg_MainManage frame(nullptr, u"English");
    EXPECT_EQ(frame.m_bitmapFlag, 1u);
    ASSERT_NE(frame.m_hBmpDll, nullptr);
    ASSERT_NE(frame.m_hLangDll, nullptr);
    {
        // While the scope lives, pictures come from the bitmap library; on leaving it, the
        // language library is current again.
        BitmapModuleScope pictures(frame);
        EXPECT_EQ(LangResourceModule(), frame.m_hBmpDll);
    }
    EXPECT_EQ(LangResourceModule(), frame.m_hLangDll);
}

// Without the bitmap library no language library loads either; pictures
// then stay with the module that is current, never a library not loaded.
TEST_F(LanguageLibrariesTest, MissingBitmapLibraryLeavesTheProgramsOwnResources) {
    CDlg_MainManage frame(nullptr, u"English");
    // The flag follows the language, not whether the bitmap library loaded.
    EXPECT_EQ(frame.m_bitmapFlag, 1u);
    EXPECT_EQ(frame.m_hBmpDll, nullptr);
    EXPECT_EQ(frame.m_hLangDll, nullptr);
    EXPECT_EQ(LangResourceModule(), nullptr);
    {
        BitmapModuleScope pictures(frame);
        EXPECT_EQ(LangResourceModule(), nullptr);
    }
    EXPECT_EQ(LangResourceModule(), nullptr);
}

TEST_F(LanguageLibrariesTest, ListedLanguagesShowTheirDisplayNames) {
    CDlg_MainManage frame(nullptr, u"English");
    std::vector<std::u16string> shown;
    for (const LanguageEntry& entry : frame.m_languages)
        shown.push_back(entry.displayName);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"English", u"中文（简体）", u"עברית"}));
}

TEST(LanguageTablesTest, DisplayNames) {
    const struct {
        const char16_t* language;
        const char16_t* shown;
    } cases[] = {
        {u"Arabic", u"العربية"},  {u"Traditional_Chinese", u"中文（繁體）"},
        {u"French", u"Français"}, {u"Italian", u"Italliano"},
        {u"Japanese", u"日本語"},  {u"Spanish", u"Español"},
        {u"German", u"deutsch"},  {u"Turkish", u"Türkçe"},
        {u"Polish", u"Polski"},   {u"Swedish", u"Svenska"},
        {u"Norwegian", u"Norsk"}, {u"Portuguese", u"Português"},
        {u"english", u""},        {u"Klingon", u""},
    };
    // Lowercase english and an unknown name both give an empty view: the lookup matches exact,
    // case-sensitive names, with no fallback.
    for (const auto& c : cases)
        EXPECT_EQ(LanguageDisplayName(c.language), std::u16string_view(c.shown)) << platform::ToUtf8(c.language);
    // Russian's name begins with a Latin p, then Cyrillic letters.
    EXPECT_EQ(LanguageDisplayName(u"Russian"), std::u16string_view(u"\u0070\u0443\u0441\u0441\u043A\u0438\u0439"));
}

TEST(LanguageTablesTest, RightToLeftOnlyForExactlyArabicAndHebrew) {
    constexpr UINT kMirrored = MB_RTLREADING | MB_RIGHT;
    const struct {
        const char16_t* language;
        bool mirrored;
    } cases[] = {
        {u"Arabic", true},   {u"Hebrew", true},     {u"Arabic2", false}, {u"HebrewX", false},
        {u"hebrew", false},  {u"Arab", false},      {u"", false},        {u"English", false},
    };
    // Only exact matches of Arabic and Hebrew give both flags. A longer name, a prefix, another
    // case or the empty name gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(RightToLeftStyle(c.language), c.mirrored ? kMirrored : 0u) << platform::ToUtf8(c.language);
}

TEST_F(WizardTest, SuffixFromTheConfigurationElseTheTable) {
    // German has its own suffix in the configuration. Polish has an empty entry, which the cases
    // expect to resolve to enus.
    PutConfig(ConfigText({{"2", "Model A"}}, "<SUFFIX><suffixName ID='German'>dede</suffixName>"
                                             "<suffixName ID='Polish'></suffixName></SUFFIX>"));
    CDlg_MainManage frame(nullptr, u"English");
    const struct {
        const char16_t* language;
        const char* suffix;
    } cases[] = {
        {u"German", "dede"},     {u"Spanish", "esmx"}, {u"Polish", "enus"},
        {u"Portuguese", "enus"}, {u"Hebrew", "he"},    {u"Simplified_Chinese", "zhcn"},
        {u"Traditional_Chinese", "zhtw"}, {u"Arabic", "ar"}, {u"Klingon", "enus"}, {u"English", "enus"},
    };
    for (const auto& c : cases) {
        // One frame serves every case. Each case overwrites the fixed-size name buffer, truncating
        // longer names, and ResolveSuffix recomputes the suffix from that buffer.
        platform::CopyTruncated(c.language, frame.m_context.languageName, std::size(frame.m_context.languageName));
        frame.ResolveSuffix();
        EXPECT_EQ(platform::ToUtf8(frame.m_context.suffix), c.suffix) << platform::ToUtf8(c.language);
    }
}

} // namespace
