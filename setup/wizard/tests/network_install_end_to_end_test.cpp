// The whole road of a wired network installation as a user walks it: in a
// network namespace pair, snmpd on the far side answers as a printer of the
// model; the user starts SetupX64, picks the model and the wired network,
// Install; the search finds the device and the found-printers page lists it
// with its address as a link; the user installs it (ticked in the list, or
// typed into the address box); the installer ends by itself with exit code 0
// and the machine has the printer's queue on a standard TCP/IP port at the
// device's address, and the model's fax queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "installed_queue.h"
#include "installer_medium.h"
#include "peer_devices.h"
#include "platform/clock.h"
#include "platform/ip_helper.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform_testing/network_namespace.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"
#include "setup_ids.h"

namespace {

using installer_test::Queue;
using installer_test::QueueOf;
using installer_test::StandardPortText;
using wizard_test::kMedium;
using wizard_test::ReadHostFile;

// snmpd answers with the sysName "PRN-M7306": its tail names the model.
const char* const kModel = "M7306";
const char* const kDevice = "10.9.0.2";

// A package of two models: the first (preselected) offers USB and wireless,
// the second USB and the wired network, announced by its devices as "7306",
// found by SNMP and installed on standard TCP/IP ports; it has a fax driver.
std::string Config() {
    const std::string m = kModel;
    return wizard_test::MediumConfig(
           "<MODEL><Model_Info type='4'>ZE-RUV 7306MF</Model_Info><Model_Info type='2'>" + m + "</Model_Info></MODEL>"
           "<NETPLATFORM><Nettype>1</Nettype></NETPLATFORM><NETMDL><MDL ID='" + m + "'>7306</MDL></NETMDL>"
           "<PriName><PriModel ID='ZE-RUV 7306MF'>ZE-RUV Test Printer</PriModel>"
           "<PriModel ID='" + m + "'>ZE-RUV Test Printer</PriModel></PriName>"
           "<FaxName><FaxModel ID='" + m + "'>ZE-RUV Test Fax</FaxModel></FaxName>"
           "<DLL_NORMAL><source_dll ID='DRV'>PrintRender.dll</source_dll>"
           "<source_dll ID='UI'>PrintProps.dll</source_dll>"
           "<source_dll ID='FaxDR'>FaxRender.dll</source_dll><source_dll ID='FaxProps'>FaxProps.dll</source_dll>"
           "<source_dll ID='DIFX'>DIFx\\%Systembit%\\difxapi.dll</source_dll></DLL_NORMAL>"
           "<COPYFILES><W7STYLE><x64 ID='DRV64'>\\Windows\\System32\\spool\\drivers\\x64</x64></W7STYLE>"
           "<XPSTYLE><x64 ID='DRV64'>\\Windows\\System32\\spool\\drivers\\x64</x64></XPSTYLE>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\FaxRender.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\FaxProps.dll</sourcefile></COPYFILES>"
           "<PONEMENT><depfiles>PrintRender.dll#</depfiles><faxdepfile>FaxProps.dll#</faxdepfile>"
           "<processor>winprint</processor></PONEMENT>"
           "<Hardware><Hardware_Info ID='" + m + "'>USBPRINT\\CORVANE7306MF</Hardware_Info></Hardware>");
}

std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

// The user's way from the main page to the found-printers page: the model,
// the wired network, Install; then the rows the search found are read.
std::string ToTheFoundPrinters() {
    return "dialog\n"
           "choose " + std::to_string(IDC_PRINTER) + " " + kModel + "\n"
           "click " + std::to_string(IDC_METHOD_WIRED) + "\n"
           "click " + std::to_string(IDC_INSTALL) + "\n"
           "waitfor " + std::to_string(IDC_NET_LIST) + "\n"
           "rows " + std::to_string(IDC_NET_LIST) + "\n";
}

// Next, then the user only watches until the finish page has been up 3 s.
std::string NextToTheEnd() {
    return "click " + std::to_string(IDC_NET_NEXT) + "\n"
           "waitfor " + std::to_string(IDC_COMPLETE_LABEL) + "\n"
           "wait 3000\n";
}

class NetworkInstallEndToEnd : public ::testing::Test {
protected:
    NetworkInstallEndToEnd() {
        EXPECT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0}));
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        platform::UseHostAdapters(); // the namespace's links: 10.9.0.1 on our side
        wizard_test::LayInstallerMedium(Config(), {u"PrintRender.dll", u"PrintProps.dll", u"FaxRender.dll", u"FaxProps.dll"});
    }
    ~NetworkInstallEndToEnd() override { platform::UseRealClock(); }

    // Runs SetupX64 with this script while snmpd answers on the far side;
    // false when namespaces are refused here (why in `refused`).
    bool RunSetupBeside(const std::string& script) {
        const auto path = platform::TestUserScriptPath(u"SetupX64.exe");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << script;
        const std::filesystem::path snmpFolder = machine.root() / "snmp";
        const auto body = [&]() -> std::string {
            const pid_t snmpd = discovery_testing::StartSnmpd(snmpFolder, "PRN-M7306", "Office laser");
            if (snmpd < 0)
                return "snmpd did not answer";
            const DWORD code = platform_testing::RunMachineCommand(u"\"" + kMedium + u"\\SetupX64.exe\"");
            discovery_testing::StopPeerProcess(snmpd);
            return code == 0 ? "" : "SetupX64 ended with " + std::to_string(code);
        };
        const platform_testing::NamespaceOutcome outcome =
            platform_testing::RunInNetworkNamespace(discovery_testing::kPeerLinkSetup, body);
        if (!outcome.ran) {
            refused = outcome.message;
            return false;
        }
        EXPECT_EQ(outcome.message, "");
        return true;
    }

    // What the user read and every box the installer showed.
    static std::string UserSaw() { return ReadHostFile(platform::TestUserResultPath(u"SetupX64.exe")); }

    static std::string FoundRow() {
        // Row 0 comes ticked: the device's queue name, its address, no printer name.
        return "row " + std::to_string(IDC_NET_LIST) + " 0 1 ZE-RUV Test Printer 0000|" + kDevice + "|\n";
    }

    // The printer's queue on the standard TCP/IP port "PNET001" at the
    // device's address, and the fax queue on a port of its own there.
    static void ExpectQueuesAtTheDevice(const std::u16string& printerQueue) {
        EXPECT_EQ(QueueOf(printerQueue), (Queue{u"PNET001", u"ZE-RUV Test Printer", u"winprint"}));
        EXPECT_EQ(Utf8(StandardPortText(u"PNET001", u"IPAddress")), kDevice);
        EXPECT_EQ(Utf8(StandardPortText(u"PNET001", u"HostName")), kDevice);
        const Queue fax = QueueOf(u"ZE-RUV Test Fax 0000");
        EXPECT_EQ(fax.driver, u"ZE-RUV Test Fax");
        EXPECT_EQ(Utf8(StandardPortText(fax.port, u"IPAddress")), kDevice) << Utf8(fax.port);
        // The model keys carry the address for the package's tools.
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Test Printer", 0, KEY_READ, &key), ERROR_SUCCESS);
        WCHAR text[64] = {};
        DWORD size = sizeof text - sizeof(WCHAR);
        EXPECT_EQ(RegQueryValueExW(key, u"IP", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size), ERROR_SUCCESS);
        EXPECT_EQ(Utf8(text), kDevice);
        RegCloseKey(key);
    }

    platform_testing::TempMachine machine;
    std::string refused;
};

TEST_F(NetworkInstallEndToEnd, UserInstallsTheFoundPrinterFromTheList) {
    // The address is a link to the device's own pages; the user unticks
    // the row, looks again and ticks it.
    const std::string list = std::to_string(IDC_NET_LIST);
    if (!RunSetupBeside(ToTheFoundPrinters() + "clickcell " + list + " 0 1\n" + "checkitem " + list + " 0 0\n" +
                        "rows " + list + "\n" + "checkitem " + list + " 0 1\n" + NextToTheEnd()))
        GTEST_SKIP() << "network namespaces not permitted here: " << refused;
    EXPECT_EQ(UserSaw(), FoundRow() + "row " + list + " 0 0 ZE-RUV Test Printer 0000|" + kDevice + "|\n");
    const auto opened = platform::ShellRequests();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(Utf8(opened[0].file), std::string("http://") + kDevice);
    ExpectQueuesAtTheDevice(u"ZE-RUV Test Printer 0000");
}

TEST_F(NetworkInstallEndToEnd, UserTypesTheDevicesAddressInstead) {
    if (!RunSetupBeside(ToTheFoundPrinters() + "click " + std::to_string(IDC_NET_BY_HAND) + "\n" + "type " +
                        std::to_string(IDC_ADDRESS) + " " + kDevice + "\n" + NextToTheEnd()))
        GTEST_SKIP() << "network namespaces not permitted here: " << refused;
    EXPECT_EQ(UserSaw(), FoundRow());
    EXPECT_TRUE(platform::ShellRequests().empty());
    // A typed address is installed under the chosen model's name.
    ExpectQueuesAtTheDevice(std::u16string(u"M7306 0000"));
}

} // namespace
