// The user's settings file, written by the sheet, then cut short: the sheet
// and the print command keep every favourite and watermark that reads whole,
// and say once, in the user's language, that damaged settings were left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cfgfile/settings_store.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/shipped_languages.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"

namespace {

using platform::TestUser;
using platform_testing::ShippedLanguage;
using Names = std::vector<std::u16string>;

std::filesystem::path SettingsHostPath() {
    std::u16string path;
    EXPECT_TRUE(printprops::GetSettingsFilePath(path));
    return platform::HostPath(path);
}
std::filesystem::path KeptHostPath() { return SettingsHostPath().string() + ".damaged"; }

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the document sheet showed: the favourites, the watermarks and the
// message boxes (the sheet's window beside them).
struct SheetSeen {
    HWND sheet = nullptr;
    Names favorites, watermarks;
    std::vector<platform::MessageBoxRecord> boxes;
};

SheetSeen OpenSheet(HANDLE printer, const SheetAction& act = {}) {
    SheetSeen seen;
    RunDocumentSheet(printer, [&](HWND sheet, TestUser& user) {
        seen.sheet = sheet;
        seen.favorites = TestUser::Items(SheetItem(sheet, IDC_BASIC_FAVORITES));
        EXPECT_TRUE(user.ChoosePage(sheet, kPaperTab));
        EXPECT_TRUE(user.ChoosePage(sheet, kWatermarkTab));
        seen.watermarks = TestUser::Items(SheetItem(sheet, IDC_WM_LIST));
        if (act)
            act(sheet, user);
        seen.boxes = user.MessageBoxes();
        user.PressSheetButton(sheet, act ? IDOK : IDCANCEL);
    });
    return seen;
}

// Two favourites and two text watermarks, saved on the sheet as a user does.
void SaveFavoritesAndWatermarks(HANDLE printer) {
    OpenSheet(printer, [](HWND sheet, TestUser& user) {
        for (const char16_t* text : {u"Urgent", u"Copy"}) {
            user.WhenDialogWaits([&](HWND dialog) {
                user.Replace(GetDlgItem(dialog, IDC_WMD_TEXT), text);
                user.Click(GetDlgItem(dialog, IDOK));
            });
            user.Click(SheetItem(sheet, IDC_WM_NEW_TEXT));
        }
        ASSERT_TRUE(user.ChoosePage(sheet, kBasicTab));
        for (const char16_t* name : {u"Office", u"Draft"}) {
            ASSERT_TRUE(user.Replace(SheetItem(sheet, IDC_BASIC_FAVORITES), name));
            ASSERT_TRUE(user.Click(SheetItem(sheet, IDC_BASIC_SAVE)));
        }
    });
}

// The file the sheet writes once the user has saved those.
std::string WrittenBySheet(HANDLE printer) {
    SaveFavoritesAndWatermarks(printer);
    return ReadBytes(SettingsHostPath());
}

// The command's own lines of its error output (a sanitizer's report may follow).
std::vector<std::string> CommandLines(const std::string& err) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
        if (err.compare(start, 12, "zeruv-print:") == 0)
            lines.push_back(err.substr(start, end - start));
    }
    return lines;
}

// Where an entry's record begins in the file.
std::size_t RecordOf(const std::string& file, const std::string& name) {
    const std::size_t header = file.find("<object:" + name + ",type:binary");
    EXPECT_NE(header, std::string::npos) << name;
    return file.find('>', header) + 1;
}

const Names kBuiltIn{u"[No Watermark]", u"Confidential", u"Watermark"};

TEST(DamagedSettingsFile, TheSheetShowsWhatReadsWholeAndSaysSoOnce) {
    const ShippedLanguage& english = platform_testing::kShippedLanguages[0];
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    const std::string written = WrittenBySheet(printer);
    const SheetSeen whole = OpenSheet(printer);
    ASSERT_EQ(whole.favorites, (Names{u"Default Settings", u"Office", u"Draft"}));
    ASSERT_EQ(whole.watermarks, (Names{u"[No Watermark]", u"Confidential", u"Watermark", u"Urgent", u"Copy"}));
    EXPECT_TRUE(whole.boxes.empty());

    const struct {
        const char* what;
        std::size_t cut;
        Names favorites, watermarks;
    } cases[] = {
        // What follows a cut favourite is gone: the watermarks start again from the built-in ones.
        {"inside a favourite", RecordOf(written, "Draft") + 2000, {u"Default Settings", u"Office"}, kBuiltIn},
        {"inside a watermark", RecordOf(written, "Copy") + 300, whole.favorites,
         {u"[No Watermark]", u"Confidential", u"Watermark", u"Urgent"}},
        // Nothing to keep beside it: the file is made anew.
        {"emptied to 0 bytes", 0, {u"Default Settings"}, kBuiltIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = written.substr(0, c.cut);
        WriteBytes(SettingsHostPath(), damaged);
        const SheetSeen first = OpenSheet(printer);
        EXPECT_EQ(first.favorites, c.favorites);
        EXPECT_EQ(first.watermarks, c.watermarks);
        ASSERT_EQ(first.boxes.size(), 1u);
        EXPECT_EQ(first.boxes[0].owner, first.sheet);
        EXPECT_EQ(first.boxes[0].caption, u"Warning");
        EXPECT_EQ(first.boxes[0].text, LanguageLibraryText(english, IDS_SETTINGS_DAMAGED));
        EXPECT_EQ(first.boxes[0].type, static_cast<UINT>(MB_ICONWARNING | MB_OK));
        EXPECT_EQ(ReadBytes(KeptHostPath()), damaged);

        // Told once: the file now holds what read whole.
        const SheetSeen second = OpenSheet(printer);
        EXPECT_EQ(second.favorites, c.favorites);
        EXPECT_EQ(second.watermarks, c.watermarks);
        EXPECT_TRUE(second.boxes.empty());
        std::filesystem::remove(KeptHostPath());
    }
}

TEST(DamagedSettingsFile, TheSheetSaysItInEveryShippedLanguage) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    OpenSheet(printer);
    const std::string written = ReadBytes(SettingsHostPath());
    const std::string damaged = written.substr(0, RecordOf(written, "Confidential") + 100);
    for (const ShippedLanguage& language : ShippedLanguagesRightToLeftLast()) {
        SCOPED_TRACE(language.code);
        UseLanguage(language);
        const std::u16string text = LanguageLibraryText(language, IDS_SETTINGS_DAMAGED);
        ASSERT_FALSE(text.empty());
        WriteBytes(SettingsHostPath(), damaged);
        const SheetSeen seen = OpenSheet(printer);
        ASSERT_EQ(seen.boxes.size(), 1u);
        EXPECT_EQ(seen.boxes[0].text, text);
        EXPECT_EQ(seen.boxes[0].caption, LanguageLibraryText(language, IDS_WARNING_CAPTION));
        const UINT rightToLeft = language.rightToLeft ? MB_RTLREADING | MB_RIGHT : 0;
        EXPECT_EQ(seen.boxes[0].type, static_cast<UINT>(MB_ICONWARNING | MB_OK) | rightToLeft);
        std::filesystem::remove(KeptHostPath());
    }
}

// The print command as a user runs it, on the queue of the printer's own
// drivers: the print goes on, and the damage is said once on its error output.
TEST(DamagedSettingsFile, ThePrintCommandSaysSoOnceAndPrints) {
    PrintPropsMachine m{49, PrintPropsMachine::Renderer::PrintRender};
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    const std::string written = WrittenBySheet(printer);
    const std::string damaged = written.substr(0, RecordOf(written, "Copy") + 300);
    WriteBytes(SettingsHostPath(), damaged);

    const std::string queue = platform::ToUtf8(kDriverName);
    const auto first = platform_testing::RunBuiltProgramCapturing("zeruv-print", {"-p", queue, "--test-page"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(first.out.starts_with("job 1: 1 page")) << first.out;
    std::u16string path;
    ASSERT_TRUE(printprops::GetSettingsFilePath(path));
    EXPECT_EQ(CommandLines(first.err),
              std::vector<std::string>{"zeruv-print: the printer settings file " + platform::ToUtf8(path) +
                                       " was damaged: saved settings that could not be read were left out, the "
                                       "others kept"});
    EXPECT_EQ(ReadBytes(KeptHostPath()), damaged);

    const auto second = platform_testing::RunBuiltProgramCapturing("zeruv-print", {"-p", queue, "--test-page"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(CommandLines(second.err), std::vector<std::string>{});
    const SheetSeen seen = OpenSheet(printer);
    EXPECT_EQ(seen.favorites, (Names{u"Default Settings", u"Office", u"Draft"}));
    EXPECT_EQ(seen.watermarks, (Names{u"[No Watermark]", u"Confidential", u"Watermark", u"Urgent"}));
    EXPECT_TRUE(seen.boxes.empty());
}

// The print command over a file the sheet wrote, damaged in one place: what
// reads whole is kept wherever it stands, the damage said once; an empty file
// is a damaged one too, and is made anew.
TEST(DamagedSettingsFile, ThePrintCommandKeepsEveryEntryThatReadsWhole) {
    PrintPropsMachine m{49, PrintPropsMachine::Renderer::PrintRender};
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    const std::string written = WrittenBySheet(printer);
    const Names favorites{u"Default Settings", u"Office", u"Draft"};
    const Names watermarks{u"[No Watermark]", u"Confidential", u"Watermark", u"Urgent", u"Copy"};
    const std::string office = "<object:Office,type:binary,len:5576,childobjs:0>";
    auto replaced = [&](const std::string& what, const std::string& with) {
        std::string text = written;
        const std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return at == std::string::npos ? text : text.replace(at, what.size(), with);
    };
    const std::size_t draftHeader = RecordOf(written, "Draft") - RecordOf(written, "Office") - 5576 - 9;
    const struct {
        const char* what;
        std::string text;
        Names favorites, watermarks;
    } cases[] = {
        {"the version entry's length 6 to 9", replaced("version,type:string,len:6", "version,type:string,len:9"),
         favorites, watermarks},
        {"a favourite's length 55x6", replaced(office, "<object:Office,type:binary,len:55x6,childobjs:0>"),
         {u"Default Settings", u"Draft"}, watermarks},
        {"a stray tag before a favourite", replaced("<object:Draft,", "<note>\n<object:Draft,"), favorites, watermarks},
        {"a favourite's length covering the next one",
         replaced(office, "<object:Office,type:binary,len:" + std::to_string(5576 + 9 + draftHeader + 5576) +
                              ",childobjs:0>"),
         favorites, watermarks},
        {"emptied to 0 bytes", "", {u"Default Settings"}, kBuiltIn},
    };
    std::u16string path;
    ASSERT_TRUE(printprops::GetSettingsFilePath(path));
    const std::string queue = platform::ToUtf8(kDriverName);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(SettingsHostPath(), c.text);
        const auto run = platform_testing::RunBuiltProgramCapturing("zeruv-print", {"-p", queue, "--test-page"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(CommandLines(run.err),
                  std::vector<std::string>{"zeruv-print: the printer settings file " + platform::ToUtf8(path) +
                                           " was damaged: saved settings that could not be read were left out, "
                                           "the others kept"});
        // An empty file holds nothing to keep.
        EXPECT_EQ(std::filesystem::exists(KeptHostPath()), !c.text.empty());
        if (!c.text.empty())
            EXPECT_EQ(ReadBytes(KeptHostPath()), c.text);
        const SheetSeen seen = OpenSheet(printer);
        EXPECT_EQ(seen.favorites, c.favorites);
        EXPECT_EQ(seen.watermarks, c.watermarks);
        EXPECT_TRUE(seen.boxes.empty());
        std::filesystem::remove(KeptHostPath());
        WriteBytes(SettingsHostPath(), written);
    }
}

// A damaged file the user may not change stays damaged: every opening of the
// sheet says so once, whichever pages it shows, and the file is kept beside
// itself once.
TEST(DamagedSettingsFile, AReadOnlyFileIsToldOncePerOpeningAndKeptOnce) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    const std::string written = WrittenBySheet(printer);
    const std::string damaged = written.substr(0, RecordOf(written, "Copy") + 300);
    WriteBytes(SettingsHostPath(), damaged);
    std::u16string path;
    ASSERT_TRUE(printprops::GetSettingsFilePath(path));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening + 1));
        const SheetSeen seen = OpenSheet(printer);
        ASSERT_EQ(seen.boxes.size(), 1u);
        EXPECT_EQ(seen.boxes[0].text, LanguageLibraryText(platform_testing::kShippedLanguages[0], IDS_SETTINGS_DAMAGED));
        EXPECT_EQ(seen.watermarks, (Names{u"[No Watermark]", u"Confidential", u"Watermark", u"Urgent"}));
    }
    EXPECT_EQ(ReadBytes(SettingsHostPath()), damaged);
    EXPECT_EQ(ReadBytes(KeptHostPath()), damaged);
    EXPECT_FALSE(std::filesystem::exists(KeptHostPath().string() + ".2"));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
}

} // namespace
