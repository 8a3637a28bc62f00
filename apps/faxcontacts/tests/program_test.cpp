// FaxContacts.exe in its own process: started with FaxProps' command line,
// left by Send or Cancel, its exit code and files.
#include "faxcontacts_app.h"
#include "faxcontacts_fixture.h"
#include "faxcontacts_resource_ids.h"
#include "platform/controls.h"
#include "platform/processes.h"
#include "platform/test_user.h"
#include "platform/window.h"
#include "platform_testing/programs.h"

using namespace contacts_test;

namespace {

class ProgramTest : public ContactsTest {
protected:
    ProgramTest() {
        platform_testing::InstallProgram("FaxContacts", kProgram);
        PlaceEnglishLibrary();
        SetLanguageValue(u"English");
    }

    // Starts the program, waits for its window, posts `command` to it and
    // returns the exit code.
    DWORD RunWith(const std::u16string& arguments, WORD command) {
        std::u16string line = kProgram + arguments;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(CreateProcessW(kProgram.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                   &pi));
        HWND window = nullptr;
        DWORD code = STILL_ACTIVE;
        while (!(window = FindWindowW(u"#32770", u"Send Fax")) && GetExitCodeProcess(pi.hProcess, &code) &&
               code == STILL_ACTIVE)
            sched_yield();
        EXPECT_NE(window, nullptr);
        if (window)
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return code;
    }

    const std::u16string kProgram = kDriverFiles + u"FaxContacts.exe";
};

TEST_F(ProgramTest, CancelLeavesAnEmptyFileDeletesTheCoverAndExitsTwo) {
    PutHostFile(kWorkFolder + u"57Cover", {0xFF, 0xFF});
    EXPECT_EQ(RunWith(u" -Fax A -1 -0 -57 -USB", IDCANCEL), 2u);
    EXPECT_TRUE(HostFileExists(kWorkFolder + u"57INFO"));
    EXPECT_TRUE(ReadHostFile(kWorkFolder + u"57INFO").empty());
    EXPECT_FALSE(HostFileExists(kWorkFolder + u"57Cover"));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]CommandLine = " + platform::ToUtf8(kProgram) + " -Fax A -1 -0 -57 -USB \r\n"));
}

TEST_F(ProgramTest, SendWithNothingChosenExitsZeroWithNoNumbers) {
    EXPECT_EQ(RunWith(u" -Office -2 Fax -1 -0 -58 -10.0.0.5", IDC_SEND), 0u);
    auto file = ReadHostFile(kWorkFolder + u"58INFO");
    ASSERT_EQ(file.size(), 54u);
    EXPECT_EQ(file[20], 0);
}

// Sockets that cannot start end the program before anything is written.
TEST_F(ProgramTest, SocketFailureExitsMinusOne) {
    platform::TestUser user;
    CFaxContactsApp app;
    app.m_startSockets = [] { return FALSE; };
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), -1);
    EXPECT_EQ(user.UnansweredDialogs(), std::vector<std::u16string>{u"发送传真"});
    EXPECT_FALSE(HostFileExists(kWorkFolder + u"0INFO"));
}

} // namespace
