// FaxContacts.exe in its own process: started with FaxProps' command line,
// left by Send or Cancel, its exit code and files; Cancel while the device
// never answers, on real time in a network namespace of the test's own.
#include <chrono>
#include <thread>

#include "faxcontacts_app.h"
#include "faxcontacts_fixture.h"
#include "faxcontacts_resource_ids.h"
#include "platform/controls.h"
#include "platform/processes.h"
#include "platform/test_user.h"
#include "platform/window.h"
#include "platform_testing/loopback_ports.h"
#include "platform_testing/network_namespace.h"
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

// The printer switched off behind a live queue: its port 9100 takes no
// connection (the listen queue is full), so reading the phone book hangs in
// the connect. The user closes the wait and cancels: the program ends at
// once, not after the connect's 20-second time-out. On real time, since the
// time-out is the point; the device's fixed port needs a namespace of its own.
// The bound leaves a loaded machine room to start the end (a run under load
// took 6.5 s) while staying well short of the time-out it proves unused.
TEST_F(ProgramTest, CancelEndsAtOnceWhileTheDeviceNeverAnswers) {
    using Clock = std::chrono::steady_clock;
    auto waitFor = [](auto found, Clock::duration limit) {
        const auto giveUp = Clock::now() + limit;
        while (!found() && Clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return found();
    };
    auto body = [&]() -> std::string {
        platform_testing::UnansweredTcpPort device(9100);
        if (device.Port() != 9100)
            return "port 9100 could not be taken";
        std::u16string line = kProgram + u" -Fax A -1 -0 -59 -127.0.0.1";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(kProgram.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return "FaxContacts did not start";
        std::string failure;
        HWND main = nullptr, wait = nullptr;
        if (!waitFor([&] { return (main = FindWindowW(u"#32770", u"Send Fax")) != nullptr; }, std::chrono::seconds(30)))
            failure = "no main window";
        if (failure.empty()) {
            PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_READ_PHONEBOOK, BN_CLICKED), 0);
            if (!waitFor([&] { return (wait = FindWindowW(u"#32770", u"Read")) != nullptr; }, std::chrono::seconds(30)))
                failure = "no wait dialog";
        }
        Clock::duration took{};
        if (failure.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the connect is under way
            PostMessageW(wait, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            waitFor([&] { return !IsWindow(wait); }, std::chrono::seconds(30));
            const auto cancelled = Clock::now();
            PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0)
                failure = "FaxContacts did not end";
            took = Clock::now() - cancelled;
        }
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        if (failure.empty() && code != 2)
            failure = "exit code " + std::to_string(code);
        if (failure.empty() && took > std::chrono::seconds(12))
            failure = "ending took " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
                      " ms";
        if (!failure.empty())
            TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return failure;
    };
    EXPECT_IN_NETWORK_NAMESPACE("", body);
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
