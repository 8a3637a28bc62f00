// The one-step wireless installation as a user walks it: a printer of a
// wireless model on USB, a wireless adapter and a connected wireless
// network; the user starts SetupX64 and installs with the preselected
// one-step wireless method. The stand-in Wi-Fi tool reports success and the
// printer's address, the printer answers the page's search over SLP from
// the other end of a link, and the wizard installs a queue for it on a
// standard TCP/IP port named after the printer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../../discovery/tests/slp_responder.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/ip_helper.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/spooler.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/wlan.h"
#include "platform_testing/network_namespace.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"
#include "setup_ids.h"
#include "fixtures/test_printer_inf.h"
#include "wifi_test_support.h"

namespace {

const std::u16string kMedium = u"C:\\ZE-RUV Wireless";
const char* const kModel = "ZE-RUV 7306MF";

// The model on the driver-package path, announced on the network as "7306",
// platform type "1" (standard TCP/IP ports), with the Wi-Fi tool.
std::string WirelessConfig() {
    const std::string model = kModel;
    // The model string is spliced into every ID attribute, so the USB, printer-name and network
    // entries all point at the same model. The `&amp;` in the USB entry is the XML escape for `&`.
    // Once parsed, the prefix reads `USB\VID_2F6A&PID_7306`, the id plugged in below.
    return "<SERTUP_INFO><Headingline><Content>ZE-RUV Wireless</Content></Headingline>"
           "<MultiFunc><Type>0</Type></MultiFunc><MODEL><Model_Info type='4'>" + model + "</Model_Info></MODEL>"
           "<USB><USB_Info ID='" + model + "'>USB\\VID_2F6A&amp;PID_7306</USB_Info></USB>"
           "<PriName><PriModel ID='" + model + "'>ZE-RUV Test Printer</PriModel></PriName>"
           "<KEYTYPE><Typename ID='ZE-RUV Test Printer'>Printer</Typename></KEYTYPE>"
           "<NETPLATFORM><Nettype>1</Nettype></NETPLATFORM><NETMDL><MDL ID='" + model + "'>7306</MDL></NETMDL>"
           "<INF><Infinpackage ID='PRINTER'>Driver\\x64\\printer.inf</Infinpackage></INF>"
           "<DLL_NORMAL><source_dll ID='DRV'>PrintRender.dll</source_dll><source_dll ID='UI'>PrintProps.dll</source_dll>"
           "<source_dll ID='DIFX'>DIFx\\%Systembit%\\difxapi.dll</source_dll></DLL_NORMAL>"
           "<DLL_SETUP><source_dll ID='English'>Lang\\%Systembit%\\SetupEnglish.dll</source_dll></DLL_SETUP>"
           "<CreateFolder><wifiexe>WifiSetup\\%Systembit%\\WifiTool.exe</wifiexe><uisname>Uninstall</uisname>"
           "<uisexe>Uninstaller_%Systembit%.exe</uisexe><Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder>"
           "<STOPPROCESS><files ID='Wi-Fi'>WifiTool.exe</files></STOPPROCESS>"
           "<FOLDER><sourcefolder2temp>Driver\\%Systembit%</sourcefolder2temp><sourcefolder2temp>DIFx</sourcefolder2temp></FOLDER>"
           "<PONEMENT><depfiles>PrintRender.dll#</depfiles><processor>winprint</processor></PONEMENT>"
           "<manufacturer><Company>CORVANE HALVEST</Company><DrvPackageVer>1.0.0.1</DrvPackageVer></manufacturer>"
           "</SERTUP_INFO>";
}

// The Windows path is mapped onto the host file system, and its folders are created first so the
// write does not fail on a fresh machine. Binary mode keeps the bytes exactly as given.
void PutFile(const std::u16string& windowsPath, const std::string& bytes) {
    auto host = platform::HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, and the iterators then yield an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WirelessEndToEnd : public ::testing::Test {
protected:
    platform_testing::TempMachine machine;
};

TEST_F(WirelessEndToEnd, UserInstallsAPrinterByOneStepWireless) {
    // A fixed virtual clock gives the installation the same time on every run. The real clock is
    // restored at the end of the test.
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0}));
    ASSERT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
    platform::NetworkAdapter radio;
    radio.name = "{radio}";
    radio.description = u"Dual Band Wireless";
    radio.type = IF_TYPE_IEEE80211;
    radio.addresses = {{"10.9.0.1", 24}};
    ASSERT_TRUE(platform::SetMachineAdapters({radio}));
    const GUID radioId = {0x5A5A, 1, 2, {3}};
    ASSERT_TRUE(platform::SetWlanInterfaces(
        {{radioId, u"Dual Band Wireless", wlan_interface_state_connected, u"Office", "office"}}));
    // The vendor-product id must match the configuration's USB entry so the wizard preselects this
    // model.
    ASSERT_EQ(platform_testing::PlugUsbPrinter({u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1}),
              static_cast<DWORD>(ERROR_SUCCESS));

    // The paths use x64 wherever the configuration writes %Systembit%, so the files land where a
    // 64-bit run of the wizard resolves them.
    platform_testing::InstallProgram("SetupX64.exe", kMedium + u"\\SetupX64.exe");
    platform_testing::InstallProgram("SetupEnglish.dll", kMedium + u"\\Lang\\x64\\SetupEnglish.dll");
    platform_testing::InstallProgram("Bmprcx64.dll", kMedium + u"\\Bmprcx64.dll");
    // The driver-package library is placed under the name the configuration's DIFX entry gives it.
    platform_testing::InstallProgram("driver_package_library.so", kMedium + u"\\DIFx\\x64\\difxapi.dll");
    platform_testing::InstallProgram("wifi_tool_stub", kMedium + u"\\WifiSetup\\x64\\WifiTool.exe");
    PutFile(kMedium + u"\\SetupCFG.xml", WirelessConfig());
    PutFile(kMedium + u"\\Driver\\x64\\printer.inf", kTestPrinterInf);
    // Only the presence of the DLL_NORMAL files matters here, so their content is plain text.
    for (const char16_t* file : {u"PrintRender.dll", u"PrintProps.dll"})
        PutFile(kMedium + u"\\Driver\\x64\\" + file, "driver file");
    // The tool: success, the printer's address for the IPv6 search.
    const std::vector<std::uint8_t> result = wizard_test::ToolResult(0, 0, "", "10.9.0.2");
    // The tool program installed above reads this file and answers the wizard with it.
    PutFile(u"C:\\WifiStub\\result.bin", std::string(result.begin(), result.end()));

    // The user: Install with the preselected method, then watches until the
    // finish page has been up 3 s.
    const auto script = platform::TestUserScriptPath(u"SetupX64.exe");
    std::filesystem::create_directories(script.parent_path());
    // Only `read` writes to the user's result file, which is checked below. `waitfor` holds the
    // script until the finish label exists.
    std::ofstream(script) << "dialog\n"
                          << "read " << IDC_PRINTER << "\n"
                          << "click " << IDC_INSTALL << "\n"
                          << "waitfor " << IDC_COMPLETE_LABEL << "\n"
                          << "wait 3000\n";

    // The body returns the failures it found as text. It starts from an empty string and only
    // appends to it, so an empty result means every check passed.
    const auto body = []() -> std::string {
        // The printer answers SLP over IPv6 from the other end of the link.
        const pid_t printer = wizard_test::StartPeer([](int ready) {
            discovery_testing::RunSlpResponder(discovery_testing::SlpAttributeReply("7306", "PRN-7306", "10.9.0.2"),
                                               true, ready);
        });
        // A negative process id means the responder process was not created, so nothing else in
        // the body can be checked.
        if (printer < 0)
            return "the printer did not start";

        // The command line is quoted because the installer folder's name contains a space. It is a
        // mutable string because CreateProcessW may write into the buffer it is given.
        std::u16string line = u"\"" + kMedium + u"\\SetupX64.exe\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return "SetupX64 did not start";
        WaitForSingleObject(process.hProcess, INFINITE);
        // If GetExitCodeProcess fails, `code` stays STILL_ACTIVE, which is not 0, so the failure
        // still shows up as a bad exit code.
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // The responder is stopped only after the wizard has exited, so it stays available for the
        // whole search.
        wizard_test::StopPeer(printer);

        std::string failures;
        if (code != 0)
            failures += "exit code " + std::to_string(code) + "\n";
        const std::string said = ReadHostFile(platform::TestUserResultPath(u"SetupX64.exe"));
        // The result file must hold exactly one line. That line shows the printer control
        // displayed the model name `ZE-RUV 7306MF`.
        if (said != "read " + std::to_string(IDC_PRINTER) + " " + kModel + "\n")
            failures += "the user saw: " + said + "\n";
        const std::string toolLine = ReadHostFile(platform::HostPath(u"C:\\WifiStub\\command_line.txt"));
        // The tool must be run with four quoted arguments: its own full path, the model, the
        // language ID from DLL_SETUP, and "1".
        if (toolLine != "\"" + platform::ToUtf8(kMedium) + "\\WifiSetup\\x64\\WifiTool.exe\" \"" + kModel +
                            "\" \"English\" \"1\"")
            failures += "the tool ran as " + toolLine + "\n";
        // The queue on the next free standard port, addressed by the printer's name.
        HANDLE queue = nullptr;
        // The expected queue name is the model followed by " 0000", for example "ZE-RUV 7306MF
        // 0000".
        const std::u16string queueName = platform::ToUtf16(kModel) + u" 0000";
        // OpenPrinterW takes a non-const name, hence the const_cast. No queue means the port
        // cannot be checked either, so the failures so far are returned at once.
        if (!OpenPrinterW(const_cast<LPWSTR>(queueName.c_str()), &queue, nullptr))
            return failures + "no queue " + platform::ToUtf8(queueName) + "\n";
        DWORD needed = 0;
        // The first call, with no buffer, only reports the size that level 2 needs.
        GetPrinterW(queue, 2, nullptr, 0, &needed);
        // The size is at least 1 so `data()` points at real storage. If `needed` stayed 0, the
        // second call fails and is reported as unreadable.
        std::vector<BYTE> bytes(needed ? needed : 1);
        if (GetPrinterW(queue, 2, bytes.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(bytes.data());
            // A null port name becomes the empty string, which then fails the comparison with
            // PNET001.
            const std::string port = info->pPortName ? platform::ToUtf8(info->pPortName) : "";
            if (port != "PNET001")
                failures += "the queue's port is " + port + "\n";
        } else {
            failures += "the queue cannot be read\n";
        }
        ClosePrinter(queue);
        return failures;
    };
    // The body runs inside a network namespace built from the Wi-Fi link setup. There the
    // responder answers from the far end of the link.
    EXPECT_IN_NETWORK_NAMESPACE(wizard_test::kWifiLinkSetup, body);
    platform::UseRealClock();
}

} // namespace
