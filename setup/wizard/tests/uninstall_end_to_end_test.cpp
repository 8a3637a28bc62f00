// The whole road of a removal as a user walks it: the product installed by
// the installer from its medium, then the user starts the command of the
// product's uninstall entry, deletes everything, clicks Finish and declines
// the restart. Once the uninstaller and the batch it leaves behind have
// ended, the machine is as before the installation but for what the
// allow-list below names.
#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/handles.h"
#include "platform/ip_helper.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/snapshot.h"
#include "platform/system_info.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"
#include "setup_ids.h"
#include "installer_medium.h"

namespace {

using wizard_test::kMedium;
using wizard_test::ReadHostFile;
using platform_testing::RunMachineCommand;
const char* const kModel = "ZE-RUV 7306MF";

std::string Config() {
    return wizard_test::MediumConfig(std::string("<MODEL><Model_Info type='4'>") + kModel + "</Model_Info></MODEL>"
           "<USB><USB_Info ID='" + kModel + "'>USB\\VID_2F6A&amp;PID_7306</USB_Info></USB>"
           "<PriName><PriModel ID='" + kModel + "'>ZE-RUV Test Printer</PriModel></PriName>"
           "<DLL_NORMAL><source_dll ID='DRV'>PrintRender.dll</source_dll>"
           "<source_dll ID='UI'>PrintProps.dll</source_dll>"
           "<source_dll ID='DIFX'>DIFx\\%Systembit%\\difxapi.dll</source_dll></DLL_NORMAL>"
           "<PONEMENT><depfiles>PrintRender.dll#</depfiles><processor>winprint</processor></PONEMENT>"
           "<Hardware><Hardware_Info ID='" + kModel + "'>USBPRINT\\CORVANE7306MF</Hardware_Info></Hardware>");
}

std::u16string UninstallCommand() {
    HKEY key = nullptr;
    const std::u16string path = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + platform::ToUtf16(kModel);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR text[1024] = {};
    DWORD size = sizeof text - sizeof(WCHAR);
    RegQueryValueExW(key, u"UninstallString", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    return text;
}

// The batch runs in a command interpreter of its own, in real time.
bool WaitForBatchesToEnd() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!platform_testing::RunningProcesses(u"cmd.exe").empty())
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        else
            sched_yield();
    return true;
}

// The diff of keys, files and folders, the user's SID as <user>.
std::vector<std::string> WithoutValues(const std::vector<std::string>& diff) {
    std::vector<std::string> kept;
    for (std::string line : diff) {
        if (line.rfind("added value", 0) == 0 || line.rfind("changed value", 0) == 0 ||
            line.rfind("removed value", 0) == 0)
            continue;
        if (std::size_t at = line.find("S-1-5-21-"); at != std::string::npos)
            line.replace(at, line.find('\\', at) - at, "<user>");
        kept.push_back(line);
    }
    return kept;
}

TEST(UninstallEndToEnd, DeleteAllFinishAndNoRestartLeavesTheMachineAsBefore) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0}));
    ASSERT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(platform::SetMachineAdapters({}));
    wizard_test::LayInstallerMedium(Config(), {u"PrintRender.dll", u"PrintProps.dll"});
    platform_testing::InstallProgram("Uninstaller.exe", kMedium + u"\\Uninstaller_x64.exe");
    ASSERT_EQ(platform_testing::PlugUsbPrinter({u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1}),
              static_cast<DWORD>(ERROR_SUCCESS));
    const platform::MachineSnapshot before = platform::TakeMachineSnapshot();

    // The installation: Install by USB, the finish page ends the installer.
    const auto setupScript = platform::TestUserScriptPath(u"SetupX64.exe");
    std::filesystem::create_directories(setupScript.parent_path());
    std::ofstream(setupScript) << "dialog\n"
                               << "click " << IDC_INSTALL << "\n"
                               << "waitfor " << IDC_COMPLETE_LABEL << "\n"
                               << "wait 3000\n";
    ASSERT_EQ(RunMachineCommand(u"\"" + kMedium + u"\\SetupX64.exe\""), 0u);
    const std::u16string command = UninstallCommand();
    ASSERT_EQ(command, u"\"C:\\Windows\\System32\\Vendor\\Product\\Uninstall\\Uninstaller_x64.exe\"");
    const std::u16string program = command.substr(1, command.size() - 2);
    ASSERT_TRUE(std::filesystem::exists(platform::HostPath(program)));

    // The removal: Delete all on the list page, Finish, Cancel to the restart.
    const auto script = platform::TestUserScriptPath(u"Uninstaller_x64.exe");
    std::ofstream(script) << "answer " << IDCANCEL << "\n"
                          << "dialog\n"
                          << "read " << IDC_UNINSTALL_LABEL << "\n"
                          << "click " << IDOK << "\n"
                          << "waitfor " << IDC_UNINSTALL_DONE_LABEL << "\n"
                          << "click " << IDOK << "\n";
    EXPECT_EQ(RunMachineCommand(command), 0u);
    ASSERT_TRUE(WaitForBatchesToEnd());
    platform::UseRealClock();

    EXPECT_EQ(ReadHostFile(platform::TestUserResultPath(u"Uninstaller_x64.exe")),
              "read " + std::to_string(IDC_UNINSTALL_LABEL) + " This wizard removes ZE-RUV Test from your computer.\n" +
                  "box " + std::to_string(IDCANCEL) + " ZE-RUV Test|Please restart the computer.\n");
    EXPECT_TRUE(platform::ShutdownRequests().empty());
    // The batch was started hidden through the shell.
    bool hiddenBatch = false;
    for (const platform::ShellRequest& request : platform::ShellRequests())
        if (request.verb == u"open" && request.file.ends_with(u".bat"))
            hiddenBatch = request.showCommand == SW_HIDE;
    EXPECT_TRUE(hiddenBatch);
    EXPECT_FALSE(std::filesystem::exists(platform::HostPath(program))) << "the batch deleted the program";

    // What differs, and why: the 32-bit registry view, the user's Windows
    // settings key (its default printer went with the queue) and the update
    // tool's key of the user: the installation creates them, the removal
    // takes out only the product's entries below them. The plugged printer's
    // USB devices, which the worker removes, Plug and Play finds again as
    // they were. The uninstaller's folders below the system directory, which
    // the worker cannot remove while the program runs, go with the batch.
    const std::vector<std::string> left = WithoutValues(platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot()));
    const std::vector<std::string> allowed = {
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
        "added key HKEY_USERS\\<user>\\Software\\UpdateKeeper",
    };
    EXPECT_EQ(left, allowed);
}

} // namespace
