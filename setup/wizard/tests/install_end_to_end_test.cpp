// The whole road of a USB installation as a user walks it: the installer
// medium in the machine, a printer of a wireless-capable model on USB, the
// user starts SetupX64, reads the licence and installs by USB; the install
// page runs the worker, the finish page ends the installer with exit code 0,
// and the machine holds what the install worker leaves for that printer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/ip_helper.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/snapshot.h"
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
const char* const kModel = "ZE-RUV 7306MF";


// The package of the install worker's own tests, on the driver-package
// path, with a model of USB and wireless connection and its USB id.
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

// The diff without values: files without sizes, the user's SID as <user>.
std::vector<std::string> Shape(const std::vector<std::string>& diff) {
    std::vector<std::string> shape;
    for (std::string line : diff) {
        if (line.rfind("added value", 0) == 0 || line.rfind("changed value", 0) == 0)
            continue;
        if (std::size_t at = line.find(" ("); at != std::string::npos && line.rfind("added file", 0) == 0)
            line.resize(at);
        if (std::size_t at = line.find("S-1-5-21-"); at != std::string::npos)
            line.replace(at, line.find('\\', at) - at, "<user>");
        shape.push_back(line);
    }
    return shape;
}

class InstallEndToEnd : public ::testing::Test {
protected:
    platform_testing::TempMachine machine;
};

TEST_F(InstallEndToEnd, UserReadsTheLicenceAndInstallsByUsb) {
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0}));
    ASSERT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(platform::SetMachineAdapters({})); // no wireless adapter: USB stays preselected
    wizard_test::LayInstallerMedium(Config(), {u"PrintRender.dll", u"PrintProps.dll"});
    ASSERT_EQ(platform_testing::PlugUsbPrinter({u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1}),
              static_cast<DWORD>(ERROR_SUCCESS));

    // The user: the licence link, the licence read and closed, then Install;
    // then the user only watches until the finish page has been up 3 s.
    const auto script = platform::TestUserScriptPath(u"SetupX64.exe");
    std::filesystem::create_directories(script.parent_path());
    std::ofstream(script) << "dialog\n"
                          << "read " << IDC_PRINTER << "\n"
                          << "click " << IDC_MAIN_LICENCE_LINK << "\n"
                          << "click " << IDC_INSTALL << "\n"
                          << "waitfor " << IDC_COMPLETE_LABEL << "\n"
                          << "wait 3000\n"
                          << "dialog\n"
                          << "read " << IDC_LICENCE_TEXT << "\n"
                          << "click " << IDC_LICENCE_BACK << "\n";

    const platform::MachineSnapshot before = platform::TakeMachineSnapshot();
    const DWORD code = platform_testing::RunMachineCommand(u"\"" + kMedium + u"\\SetupX64.exe\"");
    platform::UseRealClock();
    EXPECT_EQ(code, 0u);

    // The model the main page offered and the licence as the dialog showed
    // it; the finish page ended the installer, nobody had to.
    EXPECT_EQ(ReadHostFile(platform::TestUserResultPath(u"SetupX64.exe")),
              std::string("read ") + std::to_string(IDC_PRINTER) + " " + kModel + "\n" + "read " +
                  std::to_string(IDC_LICENCE_TEXT) + " The software is licensed, not sold.\n");

    const std::vector<std::string> shape =
        Shape(platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot()));
    // What the install worker leaves for a USB printer on the driver-package
    // path (Plug and Play, binding the driver to the printer, adds its queue,
    // the default printer), and what the finish page keeps for the update
    // tool.
    const std::vector<std::string> expected = {
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZE-RUV 7306MF",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\ZE-RUV Test Printer",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Printer",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Printer\\Printer",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Printer\\Scanner",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Printer\\Scantool",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\ZE-RUV Test Printer",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\ZE-RUV Test Printer",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\ZE-RUV Test Printer\\PrinterDriverData",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
        "added key HKEY_USERS\\<user>\\Software\\UpdateKeeper",
        "added key HKEY_USERS\\<user>\\Software\\UpdateKeeper\\ZE-RUV 7306MF",
        "added folder C:\\Program Files\\Vendor",
        "added folder C:\\Program Files\\Vendor\\Product",
        "added folder C:\\Program Files\\Vendor\\Product\\DIFx",
        "added folder C:\\Program Files\\Vendor\\Product\\DIFx\\x64",
        "added file C:\\Program Files\\Vendor\\Product\\DIFx\\x64\\difxapi.dll",
        "added folder C:\\Program Files\\Vendor\\Product\\Driver",
        "added folder C:\\Program Files\\Vendor\\Product\\Driver\\x64",
        "added file C:\\Program Files\\Vendor\\Product\\Driver\\x64\\printer.inf",
        "added file C:\\Program Files\\Vendor\\Product\\Driver\\x64\\PrintProps.dll",
        "added file C:\\Program Files\\Vendor\\Product\\Driver\\x64\\PrintRender.dll",
        "added folder C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor",
        "added folder C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor\\ZE-RUV 7306MF",
        "added file C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor\\ZE-RUV 7306MF\\Uninstall ZE-RUV Test.lnk",
        "added file C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor\\ZE-RUV 7306MF\\Wi-Fi Setup Tool.lnk",
        "added file C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor\\ZE-RUV 7306MF\\ZE-RUV Test Help.lnk",
        "added file C:\\Windows\\INF\\oem0.inf",
        "added file C:\\Windows\\INF\\oem0.pnf",
        "added folder C:\\Windows\\System32\\DriverStore\\FileRepository\\printer.inf_amd64_0900cb8b1820d200",
        "added file C:\\Windows\\System32\\DriverStore\\FileRepository\\printer.inf_amd64_0900cb8b1820d200\\printer.inf",
        "added file C:\\Windows\\System32\\DriverStore\\FileRepository\\printer.inf_amd64_0900cb8b1820d200\\PrintProps.dll",
        "added file C:\\Windows\\System32\\DriverStore\\FileRepository\\printer.inf_amd64_0900cb8b1820d200\\PrintRender.dll",
        "added file C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintProps.dll",
        "added file C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll",
        "added folder C:\\Windows\\System32\\Vendor",
        "added folder C:\\Windows\\System32\\Vendor\\Product",
        "added folder C:\\Windows\\System32\\Vendor\\Product\\Uninstall",
        "added file C:\\Windows\\System32\\Vendor\\Product\\Uninstall\\Bmprcx64.dll",
        "added file C:\\Windows\\System32\\Vendor\\Product\\Uninstall\\p.ico",
        "added file C:\\Windows\\System32\\Vendor\\Product\\Uninstall\\SetupCFG.xml",
        "added file C:\\Windows\\System32\\Vendor\\Product\\Uninstall\\SetupEnglish.dll",
    };
    EXPECT_EQ(shape, expected);
    // The wizard's choices as the worker wrote them: English, its suffix, USB.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Test Printer", 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR text[64] = {};
    DWORD size = sizeof text - sizeof(WCHAR);
    EXPECT_EQ(RegQueryValueExW(key, u"Language", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"English");
    RegCloseKey(key);
}

} // namespace
