// Restarting the wizard in another language, as far as this process sees it.
#include <gtest/gtest.h>

#include <sched.h>

#include "platform/handles.h"
#include "platform/debug_log.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform_testing/programs.h"
#include "platform/sync.h"
#include "platform/win_errors.h"
#include "setup_wizard/installer_startup.h"
#include "setup_wizard/main_manage.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

bool MutexIsHeldElsewhere() {
    HANDLE probe = CreateMutexW(nullptr, FALSE, kInstallerMutexName);
    const bool exists = probe && GetLastError() == ERROR_ALREADY_EXISTS;
    if (probe)
        CloseHandle(probe);
    return exists;
}

class RestartTest : public WizardTest {
protected:
    RestartTest() {
        PutConfig(ConfigText({{"2", "Model A"}}));
        TakeBackInstallerMutex();
    }
    ~RestartTest() override { ReleaseInstallerMutex(); }
};

TEST_F(RestartTest, RefusedPastTheFirstPagesWithoutANameAndForTheSameLanguage) {
    CDlg_MainManage wizard(nullptr, u"English");
    for (LONG state : {WIZ_ASKWIFI, WIZ_WIFICONFIG, WIZ_SEARCH, WIZ_NETLIST, WIZ_INSTALLING, WIZ_COMPLETE}) {
        wizard.m_state = state;
        EXPECT_EQ(wizard.RestartWithLanguage(u"Hebrew"), 0) << state;
    }
    wizard.m_state = WIZ_MAIN;
    EXPECT_EQ(wizard.RestartWithLanguage(nullptr), 0);
    EXPECT_EQ(wizard.RestartWithLanguage(u""), 0);
    EXPECT_EQ(wizard.RestartWithLanguage(u"Simplified Chinese"), 0);
    EXPECT_EQ(wizard.RestartWithLanguage(u"English"), 0) << "the language it runs in";
    EXPECT_NE(InstallerMutex(), nullptr);
    EXPECT_TRUE(MutexIsHeldElsewhere());
}

// This test program is no file of the machine, so its restart cannot start.
TEST_F(RestartTest, FailedStartKeepsTheWizardAndTakesTheMutexBack) {
    CDlg_MainManage wizard(nullptr, u"English");
    wizard.m_state = WIZ_USBONLY;
    EXPECT_EQ(wizard.RestartWithLanguage(u"Hebrew"), 0);
    EXPECT_NE(InstallerMutex(), nullptr);
    EXPECT_TRUE(MutexIsHeldElsewhere());
}

// With the installer at this program's place, another language ends the
// wizard and an installer process opens its frame in that language.
TEST_F(RestartTest, AnotherLanguageClosesTheWizardAndStartsTheInstallerInIt) {
    PutLanguageLibraries();
    PutBitmapLibrary();
    WCHAR self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // Started by a name without extension, the program is found with ".exe".
    const std::u16string program = std::u16string(self) + u".exe";
    platform_testing::InstallProgram("SetupX64.exe", program);
    const std::u16string fileName = program.substr(program.find_last_of(u'\\') + 1);

    CDlg_MainManage frame(nullptr, u"English");
    const INT_PTR result = RunWizard(frame, [&](CDlg_MainManage& f) {
        EXPECT_EQ(f.RestartWithLanguage(u"Hebrew"), 1);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(InstallerMutex(), nullptr) << "left to the new installer";

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD started = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (platform::EqualsNoCase(entry.szExeFile, fileName) && entry.th32ProcessID != GetCurrentProcessId())
            started = entry.th32ProcessID;
    CloseHandle(snapshot);
    ASSERT_NE(started, 0u);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, started);
    ASSERT_NE(process, nullptr);
    DWORD code = STILL_ACTIVE;
    HWND newFrame = nullptr;
    while (!(newFrame = FindWindowW(kInstallFrameClass, nullptr)) && GetExitCodeProcess(process, &code) &&
           code == STILL_ACTIVE)
        sched_yield();
    ASSERT_NE(newFrame, nullptr) << "exit code " << code;
    EXPECT_NE(platform::ReadDebugLog().find("-Languange Hebrew"), std::string::npos) << platform::ReadDebugLog();
    EXPECT_TRUE(PostMessageW(newFrame, WM_COMMAND, IDCANCEL, 0));
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process);
}

} // namespace
