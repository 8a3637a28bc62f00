/*
 * Drives PrinterInstallSteps through whole installs on a simulated machine, then checks what the
 * spooler, the registry and the file system hold afterwards. The fixture lays a baseline Windows,
 * stages the printer package in the install folder, and installs the driver-package library and
 * the own port monitor library. Each test loads a configuration built by Config, picks the legacy
 * or package path through the machine version, and calls the steps in the order an install does.
 * Progress values the steps report are collected in progress.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_test_support.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/machine_settings.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/programs.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/printer_install.h"

using namespace engine_test;

namespace {

// This is the Program Files folder put in the context, joined with the Vendor and Product folders
// that Config's CreateFolder lists. The fixture stages the inf and driver files here.
const std::u16string kInstallFolder = u"C:\\Program Files\\Vendor\\Product";
// The legacy path expects the copy step's driver files here. After a package install, the driver's
// files turn up in its 3 subfolder.
const std::u16string kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64";
const std::u16string kDriver = u"ZE-RUV Test Printer";
// The USB printer that PlugUsbPrinter attaches. Its device id comes back through UsbPrintDeviceId.
const platform_testing::UsbPrinter kUsbPrinter{u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1};

// The printer package: one model for the driver-package path, two hardware
// ids the legacy update can match.
const char* const kInf = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                         "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\nProvider=ZE-RUV\r\n"
                         "[Manufacturer]\r\nZE-RUV=Models,NTamd64\r\n"
                         "[Models.NTamd64]\r\n"
                         "\"ZE-RUV Test Printer\" = Install, USBPRINT\\CORVANE7306MFA3C1, USBPRINT\\CORVANE7306MF\r\n"
                         "[Install]\r\nCopyFiles=@PrintRender.dll,@PrintRender.dat,@PrintProps.dll,@a.dll\r\n"
                         "DriverFile=PrintRender.dll\r\nDataFile=PrintRender.dat\r\nConfigFile=PrintProps.dll\r\n"
                         "[SourceDisksFiles]\r\nPrintRender.dll=1\r\nPrintRender.dat=1\r\nPrintProps.dll=1\r\na.dll=1\r\n";

// Builds the configuration for model M. netPrinter fills the model's NetPrinter entry and
// tcpMonitor names the own monitor. An empty tcpMonitor also leaves the Tcp library entry empty.
// Three hardware ids are listed in order, and the first is not in the package, so the USB test can
// see which id took.
std::string Config(const std::string& netPrinter, const std::string& tcpMonitor) {
    return "<SERTUP_INFO>"
           "<PriName><PriModel ID='M'>ZE-RUV Test Printer</PriModel></PriName>"
           "<INF><Infinpackage ID='PRINTER'>printer.inf</Infinpackage><Infinpackage ID='EWS'>Ews\\prn_ews.inf</Infinpackage></INF>"
           "<DLL_NORMAL><source_dll ID='DRV'>PrintRender.dll</source_dll><source_dll ID='DATA'>PrintRender.dat</source_dll>"
           "<source_dll ID='UI'>PrintProps.dll</source_dll><source_dll ID='Pro'>testpp.dll</source_dll>"
           "<source_dll ID='Tcp'>" + std::string(tcpMonitor.empty() ? "" : "7306tcpmon.dll") + "</source_dll>"
           "<source_dll ID='DIFX'>DIFx\\%Systembit%\\difxapi.dll</source_dll></DLL_NORMAL>"
           "<CreateFolder><Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder>"
           "<PONEMENT><depfiles>a.dll#</depfiles><processor>Test Processor</processor>"
           "<tcpmonitor>" + tcpMonitor + "</tcpmonitor></PONEMENT>"
           "<Hardware><Hardware_Info ID='M'>USBPRINT\\ABSENT0001</Hardware_Info>"
           "<Hardware_Info ID='M'>USBPRINT\\CORVANE7306MFA3C1</Hardware_Info>"
           "<Hardware_Info ID='M'>USBPRINT\\CORVANE7306MF</Hardware_Info></Hardware>"
           "<NETPLATFORM><NetPrinter ID='M'>" + netPrinter + "</NetPrinter><Nettype>0</Nettype></NETPLATFORM>"
           "<DEVICEFLAG><Flag ID='M'>USBPRINT\\CORVANE7306MF</Flag></DEVICEFLAG>"
           "</SERTUP_INFO>";
}

class PrinterInstallTest : public EngineTest {
protected:
    PrinterInstallTest() {
        // The destructor switches back to the real clock, so every test of the fixture runs at one
        // fixed time.
        platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 15, 9, 0, 0, 0});
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        // The third argument bounds the copy into the context's own buffer.
        platform::CopyTruncated(u"C:\\Program Files", context.programFilesFolder, 260);
        // Every ID='M' entry of Config belongs to this model, so selecting it makes them all
        // apply.
        SetChosenModel(context, u"M");
        PutFile(kInstallFolder + u"\\printer.inf", kInf);
        for (const char16_t* file : {u"PrintRender.dll", u"PrintRender.dat", u"PrintProps.dll", u"a.dll"})
            PutFile(kInstallFolder + u"\\" + file, "driver file");
        // The configured path carries %Systembit%. It is laid at the x64 folder this machine
        // resolves it to.
        platform_testing::InstallProgram("driver_package_library.so", kInstallFolder + u"\\DIFx\\x64\\difxapi.dll");
        // Placed under the name Config's Tcp entry gives, for the tests that configure an own
        // monitor.
        platform_testing::InstallProgram("ipp_port_monitor.so", u"C:\\Windows\\System32\\7306tcpmon.dll");
    }
    ~PrinterInstallTest() override { platform::UseRealClock(); }

    // The legacy path: Windows XP, with the copy step's driver files in place.
    static void UseLegacyPath() {
        // Version 5.1 keeps the steps on the legacy path, as InstallPath.LegacyForTheOlderSystems
        // checks.
        ASSERT_NO_FATAL_FAILURE(SetMachineVersion(5, 1));
        // testpp.dll is the configured 'Pro' library. The legacy install copies it on to the
        // prtprocs folder, as the first network test checks.
        for (const char16_t* file : {u"PrintRender.dll", u"PrintRender.dat", u"PrintProps.dll", u"a.dll", u"testpp.dll"})
            PutFile(kDriverFolder + u"\\" + file, "driver file");
    }
    // Switches the context to a network install and appends one entry. An empty port leaves the
    // steps to make one from the address.
    void AddNetPrinter(const char16_t* queue, const char16_t* address, const char16_t* port) {
        context.connectionType = CONN_NET;
        context.netInstallList.push_back(MakeNetInstallEntry(queue, address, port));
    }
    static bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // Reads a value under the device's Enum key, or gives "<no device>" when the key is missing.
    // The buffer starts zeroed, so a missing value reads as an empty string.
    static std::u16string DeviceValue(const std::u16string& id, const char16_t* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Enum\\" + id).c_str(), 0, KEY_READ, &key))
            return u"<no device>";
        BYTE data[512] = {};
        DWORD size = sizeof data;
        RegQueryValueExW(key, name, nullptr, nullptr, data, &size);
        RegCloseKey(key);
        return reinterpret_cast<const char16_t*>(data);
    }

    InstallContext context;
    std::vector<int> progress;
    // Members initialise in declaration order. steps must come after context and progress, since
    // it holds the context and its callback fills progress.
    PrinterInstallSteps steps{context, [this](int p) { progress.push_back(p); }};
};

// Of these versions only 6.1 workstation and 10.0 take the package path. 5.1, 6.0 of either kind
// and 6.1 server stay on the legacy path.
TEST(InstallPath, LegacyForTheOlderSystems) {
    platform_testing::TempMachine machine;
    const struct {
        DWORD major, minor;
        bool server;
        int package;
    } cases[] = {{5, 1, false, 0}, {6, 0, false, 0}, {6, 0, true, 0}, {6, 1, false, 1}, {6, 1, true, 0},
                 {10, 0, false, 1}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(SetMachineVersion(c.major, c.minor, c.server));
        EXPECT_EQ(UsesDriverPackagePath(), c.package) << c.major << "." << c.minor << " server " << c.server;
    }
}

TEST_F(PrinterInstallTest, NetworkThroughTheStandardMonitorWithTheWizardsPortName) {
    LoadText(Config("1", "ZE-RUV 7306 Port Monitor")); // the model's NetPrinter "1" wins over Nettype "0"
    ASSERT_NO_FATAL_FAILURE(UseLegacyPath());
    AddNetPrinter(u"ZE-RUV Test Printer 0000", u"10.0.0.5", u"PNET001");
    // The wizard's name PNET001 is used as given and no port is made for it. The legacy install
    // reports 40 once, stores the inf as oem0.inf and removes it from the install folder.
    steps.InstallPrinterQueues();
    EXPECT_EQ(QueueOf(u"ZE-RUV Test Printer 0000"), (Queue{u"PNET001", kDriver, u"Test Processor"}));
    EXPECT_EQ(progress, std::vector<int>{40});
    EXPECT_TRUE(Exists(u"C:\\Windows\\INF\\oem0.inf"));
    EXPECT_FALSE(Exists(kInstallFolder + u"\\printer.inf"));
    EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\spool\\prtprocs\\x64\\testpp.dll"));
}

TEST_F(PrinterInstallTest, NetworkThroughTheOwnMonitorGivesEachPrinterItsPort) {
    LoadText(Config("", "ZE-RUV 7306 Port Monitor"));
    ASSERT_NO_FATAL_FAILURE(UseLegacyPath());
    AddNetPrinter(u"Office 0000", u"10.0.0.5", u"");
    AddNetPrinter(u"Office 0001", u"10.0.0.5", u"");
    steps.InstallPrinterQueues();
    // With an own monitor configured, each entry gets the next free name for the same address: _1
    // for the first queue, then _2.
    EXPECT_EQ(QueueOf(u"Office 0000"), (Queue{u"IPP_10.0.0.5_1", kDriver, u"Test Processor"}));
    EXPECT_EQ(QueueOf(u"Office 0001"), (Queue{u"IPP_10.0.0.5_2", kDriver, u"Test Processor"}));
}

TEST_F(PrinterInstallTest, NetworkThroughTheStandardMonitorWhenNoOwnMonitorIsConfigured) {
    LoadText(Config("", ""));
    ASSERT_NO_FATAL_FAILURE(UseLegacyPath());
    AddNetPrinter(u"Office 0000", u"10.0.0.5", u"");
    steps.InstallPrinterQueues();
    // With no own monitor configured, the port comes from the standard monitor but follows the
    // same IPP_address_n pattern.
    EXPECT_EQ(QueueOf(u"Office 0000"), (Queue{u"IPP_10.0.0.5_1", kDriver, u"Test Processor"}));
}

TEST_F(PrinterInstallTest, NetworkOnThePackagePathInstallsTheDriverFromTheStore) {
    LoadText(Config("", ""));
    PutFile(kDriverFolder + u"\\testpp.dll", "print processor"); // the copy step's, on either path
    AddNetPrinter(u"Office 0000", u"10.0.0.5", u"");
    // The packages are preinstalled before the queues are made. The driver's files then appear
    // under the 3 subfolder, which shows it came from the driver store and not from the copy step.
    steps.PreinstallDriverPackages();
    steps.InstallPrinterQueues();
    EXPECT_EQ(QueueOf(u"Office 0000"), (Queue{u"IPP_10.0.0.5_1", kDriver, u"Test Processor"}))
        << platform::ReadDebugLog();
    EXPECT_TRUE(Exists(kDriverFolder + u"\\3\\PrintRender.dll"));
    EXPECT_TRUE(Exists(kDriverFolder + u"\\3\\a.dll"));
    const std::string log = platform::ReadDebugLog();
    // These strings are matched as the steps write them to the debug log, which is the only shown
    // trace of the EWS inf and the install result.
    EXPECT_NE(log.find("Got the EWS inf in unintallEws\\prn_ews.inf"), std::string::npos);
    EXPECT_NE(log.find("intall printer return is 0"), std::string::npos);
}

TEST_F(PrinterInstallTest, LegacyUsbRewritesThePortAndStopsAtTheFirstIdThatTakes) {
    LoadText(Config("", ""));
    ASSERT_NO_FATAL_FAILURE(UseLegacyPath());
    ASSERT_EQ(platform_testing::PlugUsbPrinter(kUsbPrinter), static_cast<DWORD>(ERROR_SUCCESS));
    // The queue needs the driver; on this path the copy step's files give it.
    std::u16string name = kDriver, env = u"Windows x64", drv = u"PrintRender.dll", data = u"PrintRender.dat",
                   ui = u"PrintProps.dll";
    DRIVER_INFO_3W driver{3, name.data(), env.data(), drv.data(), data.data(), ui.data(), nullptr, nullptr, nullptr, nullptr};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    context.connectionType = CONN_USB;
    context.modelConnected = 1;
    // A port the steps replace. After the install, chosenUsbPort holds USB001, the plugged
    // printer's port.
    SetChosenUsbPort(context, u"COM1:");
    steps.InstallPrinterQueues();
    EXPECT_EQ(std::u16string(context.chosenUsbPort), u"USB001");
    EXPECT_EQ(QueueOf(kDriver), (Queue{u"USB001", kDriver, u"WinPrint"}));
    // The USB path reports 50 after the 40 that the network path also reports.
    EXPECT_EQ(progress, (std::vector<int>{40, 50}));
    // The second id took; the third, which would match too, was not tried.
    const std::u16string device = platform_testing::UsbPrintDeviceId(kUsbPrinter);
    EXPECT_EQ(DeviceValue(device, u"DeviceDesc"), kDriver);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR matching[128] = {};
    DWORD size = sizeof matching;
    RegQueryValueExW(key, u"MatchingDeviceId", nullptr, nullptr, reinterpret_cast<LPBYTE>(matching), &size);
    RegCloseKey(key);
    // The class key matched the second Hardware_Info id, lower-cased. The first id matches
    // nothing, and the third was not reached even though the package lists it.
    EXPECT_EQ(std::u16string(matching), u"usbprint\\corvane7306mfa3c1");
    EXPECT_FALSE(Exists(kInstallFolder + u"\\printer.inf"));
}

TEST_F(PrinterInstallTest, UsbWithoutAConnectedPrinterMakesNoQueueButStoresTheInf) {
    LoadText(Config("", ""));
    ASSERT_NO_FATAL_FAILURE(UseLegacyPath());
    context.connectionType = CONN_USB;
    context.modelConnected = 0;
    steps.InstallPrinterQueues();
    // With modelConnected 0 no queue is made. The inf is still stored as oem0.inf and removed from
    // the install folder.
    EXPECT_EQ(QueueOf(kDriver).port, u"<no queue>");
    EXPECT_TRUE(Exists(u"C:\\Windows\\INF\\oem0.inf"));
    EXPECT_FALSE(Exists(kInstallFolder + u"\\printer.inf"));
}

TEST_F(PrinterInstallTest, PackageInstallWithoutThePrinterMarksItForReinstall) {
    LoadText(Config("", ""));
    ASSERT_EQ(platform_testing::PlugUsbPrinter(kUsbPrinter), static_cast<DWORD>(ERROR_SUCCESS));
    const std::u16string device = platform_testing::UsbPrintDeviceId(kUsbPrinter);
    // Plugging and then unplugging leaves the device's Enum key in place with no device present.
    ASSERT_EQ(platform::UnplugDevice(device), static_cast<DWORD>(ERROR_SUCCESS));
    steps.PreinstallDriverPackages();
    steps.InstallDriverPackages();
    HKEY key = nullptr;
    DWORD flags = 0, size = sizeof flags;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Enum\\" + device).c_str(), 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    RegQueryValueExW(key, u"ConfigFlags", nullptr, nullptr, reinterpret_cast<LPBYTE>(&flags), &size);
    RegCloseKey(key);
    // With the printer absent, installing the packages sets CONFIGFLAG_REINSTALL in ConfigFlags.
    // Other bits of the value are not checked.
    EXPECT_EQ(flags & CONFIGFLAG_REINSTALL, static_cast<DWORD>(CONFIGFLAG_REINSTALL));
}

} // namespace
