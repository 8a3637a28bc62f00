// The fax monitor in this process: its caption and message from the command
// line and the printer's fax language library, and its trace lines.
#include "fax_test_machine.h"
#include "faxcomn/fax_resource_ids.h"
#include "faxwatch/faxwatch_app.h"
#include "faxwatch/faxwatch_ids.h"
#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/test_user.h"
#include "platform_testing/dialog_layout.h"
#include "platform_testing/shipped_languages.h"
#include "platform_testing/programs.h"

using namespace fax_test;

namespace {

struct Shown {
    bool opened = false;
    std::u16string caption, message;
    bool topmost = false, visible = false;
    bool programIcon = false; // the big icon is the program's icon 128
    bool mirrored = false;
    std::vector<std::string> layoutFaults;
};

class Monitor : public FaxMachine {
protected:
    void SetUp() override {
        FaxMachine::SetUp();
        ASSERT_NE(AddFaxPrinter(u"Fax 1"), nullptr);
        for (const char* code : {"enus", "zhcn"})
            platform_testing::InstallProgram(std::string("faxcomn/7306fax") + code + ".dll",
                                             kProgramDir + u"\\7306fax" + platform::ToUtf16(code) + u".dll");
    }
    void TearDown() override {
        ResetFaxWatchState();
        FaxMachine::TearDown();
    }
    static void SetSuffix(const std::u16string& code) { SetHklmText(u"Software\\" + kDriverName, u"Suffix", code); }

    // Runs the monitor; the user reads its window and closes it with Enter.
    Shown Run(const std::u16string& arguments) {
        Shown shown;
        user_.WhenDialogWaits([&](HWND dialog) {
            shown.opened = true;
            shown.caption = platform::TestUser::Text(dialog);
            shown.message = platform::TestUser::Text(GetDlgItem(dialog, IDC_MONITOR_MESSAGE));
            shown.topmost = (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            shown.visible = IsWindowVisible(dialog) != 0;
            shown.programIcon = SendMessageW(dialog, WM_GETICON, 1, 0) != 0;
            shown.mirrored = (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
            for (const auto& fault : platform_testing::CheckDialogLayout(dialog))
                shown.layoutFaults.push_back(platform_testing::Describe(fault));
            user_.PressKey(dialog, VK_RETURN);
        });
        std::u16string line = kProgramDir + u"\\FaxWatch.exe " + arguments;
        EXPECT_FALSE(RunFaxWatch(GetModuleHandleW(nullptr), line.c_str()));
        EXPECT_TRUE(shown.opened);
        return shown;
    }
    platform::TestUser user_;
};

const std::u16string kTooLargeEnglish = u"The fax file exceeds the size limit.";
const std::u16string kTooLargeOwn = u"传真文件超过大小限制";

} // namespace

TEST_F(Monitor, CaptionAndMessageComeFromTheCommandLine) {
    SetSuffix(u"enus");
    const struct {
        std::u16string arguments, caption, message;
    } cases[] = {
        {u"-\"Fax 1\" -49", u"Fax 1", kTooLargeEnglish},
        {u"-\"Fax 1\" -48", u"Fax 1", u"Sending data to the device"},
        {u"-\"Fax 1\" --5", u"Fax 1", u"Err String!"},
        {u"-\"Fax 1\" -abc", u"Fax 1", u"Err String!"},
        {u"-\"Fax 1\" -0", u"Fax 1", u"Err String!"},
        {u"-\"Fax 1\" -4711", u"Fax 1", u"Err String!"}, // no such string
        {u"-\"Fax 1\"", u"Fax 1", u"Err String!"},
        {u"", u"DUREVE FAX MONITOR", u"Err String!"},
        // An empty printer argument: no printer, so the program's own strings.
        {u"\"\" -49", u"DUREVE FAX MONITOR", kTooLargeOwn},
        {u"- -49", u"DUREVE FAX MONITOR", kTooLargeOwn},
        // A printer the spooler does not know: no driver key, so the user's language.
        {u"-\"Fax 9\" -49", u"Fax 9", kTooLargeEnglish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.arguments));
        Shown shown = Run(c.arguments);
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.message, c.message);
        EXPECT_TRUE(shown.topmost);
        EXPECT_TRUE(shown.visible);
        EXPECT_TRUE(shown.programIcon);
    }
}

// Each shipped fax library's message, whole in its box; the window reads as
// the library does, mirrored for Arabic and Hebrew.
TEST_F(Monitor, EveryShippedLanguageShowsItsMessageWholeAndReadsItsWay) {
    for (const auto& l : platform_testing::kShippedLanguages) {
        SCOPED_TRACE(l.code);
        const std::u16string code = platform::ToUtf16(l.code);
        const std::u16string path = kProgramDir + u"\\7306fax" + code + u".dll";
        platform_testing::InstallProgram(std::string("faxcomn/7306fax") + l.code + ".dll", path);
        SetSuffix(code);
        Shown shown = Run(u"-\"Fax 1\" -49");
        HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        WCHAR message[260] = {};
        LoadStringW(library, IDS_FAX_FILE_TOO_LARGE, message, 260);
        FreeLibrary(library);
        EXPECT_EQ(shown.message, message);
        EXPECT_EQ(shown.mirrored, l.rightToLeft);
        EXPECT_EQ(shown.layoutFaults, std::vector<std::string>{});
        ResetFaxWatchState();
    }
}

TEST_F(Monitor, AMissingLibraryGivesTheProgramsOwnStringsWithoutAnEnglishRetry) {
    StartTrace(u"FaxWatch");
    UninitFaxLog(); // the monitor starts the log itself
    SetSuffix(u"frfr");
    Shown shown = Run(u"-\"Fax 1\" -49");
    EXPECT_EQ(shown.caption, u"Fax 1");
    EXPECT_EQ(shown.message, kTooLargeOwn);
    const std::string program = platform::ToUtf8(GetExeFileName());
    const std::string tag = "[FaxWatch: " + program + "] ";
    const std::string line = platform::ToUtf8(kProgramDir) + "\\FaxWatch.exe -\"Fax 1\" -49";
    const std::string library = platform::ToUtf8(kProgramDir) + "\\7306faxfrfr.dll";
    std::vector<std::string> records = TraceRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front(), tag + "*********** ZE-RUV V1.0.0.2 *************\r\n");
    const std::vector<std::string> expected = {
        tag + "FaxWatch cmdLine: " + line + "\r\n",
        tag + "Get resourse dll from regedit.\r\n",
        tag + "<ERROR> :UIResource, line:97 >>>> ERROR: LoadLibrary(" + library + ") failed. err: 126  \r\n",
    };
    std::vector<std::string> after(records.end() - 3, records.end());
    EXPECT_EQ(after, expected);
    EXPECT_FALSE(TraceHas("Try to load")) << "the monitor makes no second attempt";
    EXPECT_FALSE(TraceHas("enus"));
}

TEST_F(Monitor, WithoutTheMarkerFileNothingIsTraced) {
    SetHklmText(u"SOFTWARE\\Quenlo", u"faxtrace", kTraceFolder); // the switch names a file that is not there
    SetSuffix(u"frfr");
    Run(u"-\"Fax 1\" -49");
    EXPECT_FALSE(std::filesystem::exists(platform::HostPath(kMarker)));
}
