#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "fixtures/test_printer_inf.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/snapshot.h"
#include "platform/spooler.h"
#include "platform_testing/programs.h"
#include "platform_testing/windows_baseline.h"
#include "platform/libraries.h"
#include "setup_engine/install_progress.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/file_copy.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/printer_install.h"

using namespace engine_test;

namespace {

const std::u16string kMedium = u"C:\\Windows\\System32"; // the test program's folder plays the installer medium
const std::u16string kInstallFolder = u"C:\\Program Files\\Vendor\\Product";
const std::u16string kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64";
const char* const kModel = "ZE-RUV 7306MF";

const char* const kPrinterInf = kTestPrinterInf;

// The package as the tests install it: one multifunction model with a fax
// driver, the driver files and the own port monitor in the medium's Driver
// folder, a help folder copied whole.
// `package`: the printer INF with its driver files and the driver-package
// library are copied into the install folder, as the driver-package path needs.
std::string Config(const std::string& extra = "", bool package = false, const std::string& multiFunc = "1") {
    const std::string printerInf = package ? "Driver\\x64\\printer.inf" : "printer.inf";
    const std::string packageFolders =
        package ? "<sourcefolder2temp>Driver\\%Systembit%</sourcefolder2temp><sourcefolder2temp>DIFx</sourcefolder2temp>" : "";
    return std::string("<SERTUP_INFO><Headingline><Content>ZE-RUV Test</Content></Headingline>"
                       "<MultiFunc><Type>" + multiFunc + "</Type></MultiFunc>"
                       "<MODEL><Model_Info type='4'>") + kModel + "</Model_Info></MODEL>"
           "<PriName><PriModel ID='" + kModel + "'>ZE-RUV Test Printer</PriModel></PriName>"
           "<FaxName><FaxModel ID='" + kModel + "'>ZE-RUV Test Fax</FaxModel></FaxName>"
           "<KEYTYPE><Typename ID='ZE-RUV Test Printer'>Printer</Typename></KEYTYPE>"
           "<INF><Infinpackage ID='PRINTER'>" + printerInf + "</Infinpackage></INF>"
           "<DLL_NORMAL><source_dll ID='DRV'>PrintRender.dll</source_dll><source_dll ID='DATA'>PrintRender.dat</source_dll>"
           "<source_dll ID='UI'>PrintProps.dll</source_dll><source_dll ID='Tcp'>7306tcpmon.dll</source_dll>"
           "<source_dll ID='FaxDR'>FaxRender.dll</source_dll><source_dll ID='FaxProps'>FaxProps.dll</source_dll>"
           "<source_dll ID='DIFX'>DIFx\\%Systembit%\\difxapi.dll</source_dll></DLL_NORMAL>"
           "<DLL_UNSETUP><source_dll ID='English'>Lang\\%Systembit%\\SetupEnglish.dll</source_dll></DLL_UNSETUP>"
           "<CreateFolder><uisname>Uninstall</uisname><uisexe>Uninstaller_%Systembit%.exe</uisexe>"
           "<iconname>\\Vendor\\Product\\Uninstall\\p.ico</iconname>"
           "<Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder>"
           "<FOLDER><sourcefolder2temp>Help</sourcefolder2temp>" + packageFolders + "</FOLDER>"
           "<COPYFILES><W7STYLE><Common ID='SYS32'>\\Windows\\System32</Common>"
           "<x64 ID='DRV64'>\\Windows\\System32\\spool\\drivers\\x64</x64></W7STYLE>"
           "<XPSTYLE><Common ID='SYS32'>\\Windows\\System32</Common>"
           "<x64 ID='DRV64'>\\Windows\\System32\\spool\\drivers\\x64</x64></XPSTYLE>"
           "<sourcefile ID='SYS32'>Driver\\%Systembit%\\7306tcpmon.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\PrintRender.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\PrintRender.dat</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\PrintProps.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\FaxRender.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\FaxProps.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\FaxWatch.exe</sourcefile>"
           "</COPYFILES>"
           "<PONEMENT><depfiles>PrintRender.dat#</depfiles><tcpmonitor>ZE-RUV 7306 Port Monitor</tcpmonitor>"
           "<faxdepfile>FaxProps.dll#</faxdepfile><processor>winprint</processor></PONEMENT>"
           "<Hardware><Hardware_Info ID='" + kModel + "'>USBPRINT\\CORVANE7306MF</Hardware_Info></Hardware>"
           "<StartUp><Process Param='-tray'>\\Program Files\\Vendor\\Product\\Monitor.exe</Process></StartUp>"
           "<manufacturer><Company>CORVANE HALVEST</Company><DrvPackageVer>1.0.0.1</DrvPackageVer><URL></URL></manufacturer>"
           "<ICON><iconfile>p.ico</iconfile></ICON>" + extra + "</SERTUP_INFO>";
}

class InstallWorkerTest : public EngineTest {
protected:
    InstallWorkerTest() {
        platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 15, 9, 0, 0, 0});
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        platform::CopyTruncated(u"C:\\Program Files", context.programFilesFolder, 260);
        platform::CopyTruncated(u"English", context.languageName, 256);
        platform::CopyTruncated(u"enus", context.suffix, 256);
        SetChosenModel(context, U(kModel));
        LayMediumFiles();
        PutFile(kMedium + u"\\p.ico", "icon");
        platform_testing::InstallProgram("InstallTextsFixture.dll", u"C:\\Setup\\InstallTexts.dll");
        texts = LoadLibraryExW(u"C:\\Setup\\InstallTexts.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        SetLangResourceModule(texts);
    }
    ~InstallWorkerTest() override {
        SetLangResourceModule(nullptr);
        if (texts)
            FreeLibrary(texts);
        platform::UseRealClock();
    }

    // The medium's INFs, driver files, help, port monitor and driver-package library.
    static void LayMediumFiles() {
        PutFile(kMedium + u"\\printer.inf", kPrinterInf);
        PutFile(kMedium + u"\\Driver\\x64\\printer.inf", kPrinterInf);
        platform_testing::InstallProgram("driver_package_library.so", kMedium + u"\\DIFx\\x64\\difxapi.dll");
        PutFile(kMedium + u"\\Help\\en\\p_enus.chm", "help");
        for (const char16_t* file : {u"PrintRender.dll", u"PrintRender.dat", u"PrintProps.dll", u"FaxRender.dll",
                                     u"FaxProps.dll"})
            PutFile(kMedium + u"\\Driver\\x64\\" + file, "driver file");
        platform_testing::InstallProgram("ipp_port_monitor.so", kMedium + u"\\Driver\\x64\\7306tcpmon.dll");
    }
    // A case of a table on the fresh machine the caller made: Windows and the
    // medium laid, the engine's state dropped, nothing posted yet.
    void StartCase() {
        ResetSetupEngine();
        SetLangResourceModule(texts);
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        LayMediumFiles();
        context.netInstallList.clear();
        posts.clear();
    }
    // The wizard's choice: the USB printer plugged in, or one network printer.
    void Connect(bool usb) {
        if (!usb) {
            AddNetPrinter(u"ZE-RUV Test Printer 0000", u"10.0.0.5");
            return;
        }
        const platform_testing::UsbPrinter printer{u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1};
        EXPECT_EQ(platform_testing::PlugUsbPrinter(printer), static_cast<DWORD>(ERROR_SUCCESS));
        context.connectionType = CONN_USB;
        context.modelConnected = 1;
        SetChosenUsbPort(context, u"USB001");
    }
    void AddNetPrinter(const char16_t* queue, const char16_t* address) {
        context.connectionType = CONN_NET;
        context.netInstallList.push_back(MakeNetInstallEntry(queue, address, u""));
    }
    int Install() {
        InstallWorker worker(context, [this](WPARAM w, LPARAM l) { posts.emplace_back(w, l); });
        const int done = worker.doInstall();
        faxFault = worker.FaxFault();
        return done;
    }
    static std::string Value(HKEY root, const std::u16string& key, const char16_t* name, DWORD* bytes = nullptr) {
        WCHAR data[1024] = {};
        DWORD size = sizeof data - 2, type = 0;
        HKEY handle = nullptr;
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return "<no key>";
        LONG rc = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size);
        RegCloseKey(handle);
        if (bytes)
            *bytes = size;
        return rc == ERROR_SUCCESS ? Utf8(data) : "<no value>";
    }
    static bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    HMODULE texts = nullptr;
    InstallContext context;
    std::vector<std::pair<WPARAM, LPARAM>> posts;
    DWORD faxFault = ERROR_SUCCESS;
};

TEST_F(InstallWorkerTest, NetworkInstallOnTheLegacyPathLeavesExactlyThePackagesTraces) {
    ASSERT_NO_FATAL_FAILURE(SetMachineVersion(5, 1));
    LoadText(Config());
    AddNetPrinter(u"ZE-RUV Test Printer 0000", u"10.0.0.5");
    // The start-up program lies where the configuration names it (another
    // package's program): only then does it get a Run value.
    PutFile(u"C:\\Program Files\\Vendor\\Product\\Monitor.exe", "program");
    const platform::MachineSnapshot before = platform::TakeMachineSnapshot();
    ASSERT_EQ(Install(), 1);
    const std::vector<std::string> diff = platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot());
    // Everything but values: files without sizes, the user's SID as <user>.
    std::vector<std::string> shape;
    for (std::string line : diff) {
        if (line.rfind("added value", 0) == 0)
            continue;
        if (std::size_t at = line.find(" ("); at != std::string::npos && line.rfind("added file", 0) == 0)
            line.resize(at);
        if (std::size_t at = line.find("S-1-5-21-"); at != std::string::npos)
            line.replace(at, line.find('\\', at) - at, "<user>");
        shape.push_back(line);
    }
    const std::vector<std::string> expected = {
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZE-RUV 7306MF",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\ZE-RUV Test Fax",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\ZE-RUV Test Printer",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Fax",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Fax\\Printer",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Fax\\Scanner",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Fax\\Scantool",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Printer",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Printer\\Printer",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Printer\\Scanner",
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\ZE-RUV Test Printer\\Scantool",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\ZE-RUV Test Fax",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\ZE-RUV Test Printer",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZE-RUV 7306 Port Monitor",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZE-RUV 7306 Port Monitor\\Ports",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZE-RUV 7306 Port Monitor\\Ports\\IPP_10.0.0.5_1",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZE-RUV 7306 Port Monitor\\Ports\\IPP_10.0.0.5_2",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\ZE-RUV Test Fax 0000",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\ZE-RUV Test Fax 0000\\PrinterDriverData",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\ZE-RUV Test Printer 0000",
        "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\ZE-RUV Test Printer 0000\\PrinterDriverData",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
        "added folder C:\\Program Files\\Vendor\\Product\\Help",
        "added folder C:\\Program Files\\Vendor\\Product\\Help\\en",
        "added file C:\\Program Files\\Vendor\\Product\\Help\\en\\p_enus.chm",
        "added folder C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor",
        "added folder C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor\\ZE-RUV 7306MF",
        "added file C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor\\ZE-RUV 7306MF\\Help.lnk",
        "added file C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor\\ZE-RUV 7306MF\\Uninstall.lnk",
        "added file C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor\\ZE-RUV 7306MF\\Wireless Setup.lnk",
        "added file C:\\Users\\User\\Desktop\\Scan ZE-RUV 7306MF.lnk",
        "added file C:\\Windows\\INF\\oem0.inf",
        "added file C:\\Windows\\INF\\oem0.pnf",
        "added file C:\\Windows\\System32\\7306tcpmon.dll",
        "added file C:\\Windows\\System32\\spool\\drivers\\x64\\3\\FaxProps.dll",
        "added file C:\\Windows\\System32\\spool\\drivers\\x64\\3\\FaxRender.dll",
        "added file C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintProps.dll",
        "added file C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dat",
        "added file C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll",
        "added folder C:\\Windows\\System32\\Vendor",
        "added folder C:\\Windows\\System32\\Vendor\\Product",
        "added folder C:\\Windows\\System32\\Vendor\\Product\\Uninstall",
        "added file C:\\Windows\\System32\\Vendor\\Product\\Uninstall\\p.ico",
        "added file C:\\Windows\\System32\\Vendor\\Product\\Uninstall\\SetupCFG.xml",
    };
    EXPECT_EQ(shape, expected);
    // FaxWatch is not in this medium: skipped with a trace line, nothing copied.
    EXPECT_NE(platform::ReadDebugLog().find("not in the package, skipped: C:\\Windows\\System32\\Driver\\x64\\FaxWatch.exe"),
              std::string::npos);

    // The model keys: REG_SZ without terminator, the 32-bit view's pair.
    const std::u16string modelKey = u"Software\\ZE-RUV Test Printer";
    DWORD bytes = 0;
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, modelKey, u"Language", &bytes), "English");
    EXPECT_EQ(bytes, 14u);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, modelKey, u"Suffix"), "enus");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, modelKey, u"IP"), "10.0.0.5");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, modelKey, u"Type"), "Printer");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Wow6432Node\\ZE-RUV Test Printer", u"Suffix"), "enus");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Test Fax", u"Language"), "English");
    // The uninstall entry's six values.
    const std::u16string entry = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + U(kModel);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, entry, u"DisplayName"), kModel);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, entry, u"DisplayIcon"), "C:\\Windows\\System32\\Vendor\\Product\\Uninstall\\p.ico");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, entry, u"URLInfoAbout", &bytes), "");
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, entry, u"DisplayVersion"), "1.0.0.1");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, entry, u"Publisher"), "CORVANE HALVEST");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, entry, u"UninstallString"), "\"C:\\Windows\\System32\\Vendor\\Product\\Uninstall\"");
    // The Run value, path and parameter quoted.
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", u"-tray"),
              "\"C:\\Program Files\\Vendor\\Product\\Monitor.exe\" \"-tray\"");
    // The printer and fax queues, each on a port of its own, the printer the default.
    EXPECT_EQ(QueueOf(u"ZE-RUV Test Printer 0000"), (Queue{u"IPP_10.0.0.5_1", u"ZE-RUV Test Printer", u"winprint"}));
    EXPECT_EQ(QueueOf(u"ZE-RUV Test Fax 0000"), (Queue{u"IPP_10.0.0.5_2", u"ZE-RUV Test Fax", u"winprint"}));
    WCHAR defaultPrinter[256] = {};
    DWORD chars = 256;
    ASSERT_TRUE(GetDefaultPrinterW(defaultPrinter, &chars));
    EXPECT_EQ(Utf8(defaultPrinter), "ZE-RUV Test Printer 0000");
    // Progress as the page receives it, then completion.
    const std::vector<std::pair<WPARAM, LPARAM>> reports = {
        {1, 3}, {1, 5}, {1, 10}, {1, 15}, {1, 25}, {1, 30}, {1, 40}, {1, 95}, {1, 100}, {2, 0}};
    EXPECT_EQ(posts, reports);
}

// Each install path with each connection, for a multifunction and a
// printer-only model: the worker runs to completion, every model key and the
// uninstall entry are written, and the queues the path can make are there.
TEST_F(InstallWorkerTest, EveryConfigurationRunsToCompletion) {
    const struct {
        bool package, usb;
        const char* multiFunc;
        const char* printerQueue; // port of the printer queue, "<no queue>" when the path makes none
        const char* faxQueue;
    } cases[] = {
        {false, false, "1", "IPP_10.0.0.5_1", "IPP_10.0.0.5_2"},
        {false, false, "0", "IPP_10.0.0.5_1", "IPP_10.0.0.5_2"},
        {true, false, "1", "IPP_10.0.0.5_1", "IPP_10.0.0.5_2"},
        {true, false, "0", "IPP_10.0.0.5_1", "IPP_10.0.0.5_2"},
        // A USB queue takes the driver's name (Plug and Play makes it), not the wizard's.
        {false, true, "1", "<no queue>", "<no queue>"},
        {false, true, "0", "<no queue>", "<no queue>"},
        {true, true, "1", "<no queue>", "<no queue>"},
        {true, true, "0", "<no queue>", "<no queue>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.package ? "package" : "legacy") + (c.usb ? " USB " : " network ") + c.multiFunc);
        platform_testing::TempMachine fresh;
        StartCase();
        ASSERT_NO_FATAL_FAILURE(SetMachineVersion(c.package ? 10 : 5, c.package ? 0 : 1));
        LoadText(Config("", c.package, c.multiFunc));
        Connect(c.usb);
        ASSERT_EQ(Install(), 1) << platform::ReadDebugLog();
        EXPECT_EQ(posts.back(), (std::pair<WPARAM, LPARAM>{kInstallDone, 0}));
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Test Printer", u"Language"), "English");
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Test Fax", u"Suffix"), "enus");
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + U(kModel),
                        u"Publisher"),
                  "CORVANE HALVEST");
        EXPECT_EQ(Utf8(QueueOf(u"ZE-RUV Test Printer 0000").port), c.printerQueue);
        EXPECT_EQ(Utf8(QueueOf(u"ZE-RUV Test Fax 0000").port), c.faxQueue);
        // The printer-only model's scanner steps never ran.
        EXPECT_EQ(Exists(u"C:\\Users\\User\\Desktop\\Scan ZE-RUV 7306MF.lnk"), std::string(c.multiFunc) == "1");
    }
}

TEST_F(InstallWorkerTest, TwoNetworkPrintersGiveTwoFaxQueues) {
    ASSERT_NO_FATAL_FAILURE(SetMachineVersion(5, 1));
    LoadText(Config());
    AddNetPrinter(u"ZE-RUV Test Printer 0000", u"10.0.0.5");
    AddNetPrinter(u"ZE-RUV Test Printer 0001", u"10.0.0.6");
    ASSERT_EQ(Install(), 1);
    EXPECT_EQ(QueueOf(u"ZE-RUV Test Fax 0000").port, u"IPP_10.0.0.5_2");
    EXPECT_EQ(QueueOf(u"ZE-RUV Test Fax 0001").port, u"IPP_10.0.0.6_2");
    // Every model key carries the first printer's address.
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Test Fax", u"IP"), "10.0.0.5");
}

// A missing prerequisite ends the installer with 1 before any file reaches
// the system's folders.
TEST_F(InstallWorkerTest, FatalExitsHappenBeforeAnythingIsCopied) {
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"printer INF missing", [] { DeleteFileW((kMedium + u"\\printer.inf").c_str()); }},
        {"folder to copy missing",
         [] {
             std::string config = Config();
             LoadText(config.replace(config.find("<FOLDER>"), 8, "<FOLDER><sourcefolder2temp>Absent</sourcefolder2temp>"));
         }},
        {"still-image service disabled",
         [] {
             platform::ServiceDefinition stisvc{u"stisvc", u"Windows Image Acquisition (WIA)", u"svchost.exe -k imgsvc",
                                                SERVICE_WIN32_SHARE_PROCESS, SERVICE_DISABLED, {}, SERVICE_STOPPED, 0};
             ASSERT_EQ(platform::InstallService(stisvc), static_cast<DWORD>(ERROR_SUCCESS));
         }},
    };
    ASSERT_NO_FATAL_FAILURE(SetMachineVersion(5, 1));
    AddNetPrinter(u"ZE-RUV Test Printer 0000", u"10.0.0.5");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadText(Config());
        c.damage();
        const platform::MachineSnapshot before = platform::TakeMachineSnapshot();
        EXPECT_EXIT(Install(), ::testing::ExitedWithCode(1), "");
        EXPECT_EQ(platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot()), std::vector<std::string>{});
        PutFile(kMedium + u"\\printer.inf", kPrinterInf);
    }
}

// A printer driver package the platform refuses (its INF damaged) fails the
// install: the page hears why, and what the install made goes again.
TEST_F(InstallWorkerTest, ARefusedPrinterDriverPackageFailsTheInstallAndTakesItBack) {
    ASSERT_NO_FATAL_FAILURE(SetMachineVersion(10, 0));
    LoadText(Config("", true));
    PutFile(kMedium + u"\\Driver\\x64\\printer.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\n[Manufacturer\r\n");
    AddNetPrinter(u"ZE-RUV Test Printer 0000", u"10.0.0.5");
    ModelEntry model{};
    platform::CopyTruncated(u"4", model.type, kModelFieldChars);
    platform::CopyTruncated(U(kModel), model.name, kModelFieldChars);
    context.models = {model};
    const platform::MachineSnapshot before = platform::TakeMachineSnapshot();
    EXPECT_EQ(Install(), 0);
    EXPECT_EQ(posts.back(), (std::pair<WPARAM, LPARAM>{kInstallFailed, ERROR_UNKNOWN_PRINTER_DRIVER}));
    EXPECT_EQ(Utf8(InstallStopText(ERROR_UNKNOWN_PRINTER_DRIVER)), "The printer driver could not be installed.");
    EXPECT_EQ(Utf8(QueueOf(u"ZE-RUV Test Printer 0000").port), "<no queue>");
    EXPECT_EQ(Utf8(QueueOf(u"ZE-RUV Test Fax 0000").port), "<no queue>");
    for (const std::string& line : platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot()))
        for (const char* name : {"ZE-RUV", "Vendor", "7306", "oem"})
            EXPECT_EQ(line.find(name), std::string::npos) << line;
}

// A fax driver package the system refuses (its INF damaged) on the
// driver-package path: the install completes with the printer, and its
// result names the fax fault; no fax queue is made, nor a port for one.
TEST_F(InstallWorkerTest, ARefusedFaxDriverPackageLeavesThePrinterAndNoFaxQueue) {
    for (const bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "network");
        platform_testing::TempMachine fresh;
        StartCase();
        // Cut short inside its first comment, as a copy that stopped.
        PutFile(kMedium + u"\\Driver\\x64\\fax.inf", "; The fax driver pack");
        ASSERT_NO_FATAL_FAILURE(SetMachineVersion(10, 0));
        LoadText(Config("<INF><Infinpackage ID='FAX'>Driver\\x64\\fax.inf</Infinpackage></INF>", true));
        Connect(usb);
        ASSERT_EQ(Install(), 1) << platform::ReadDebugLog();
        EXPECT_EQ(posts.back(), (std::pair<WPARAM, LPARAM>{kInstallDone, 0})) << "the pages stay as they are";
        EXPECT_EQ(faxFault, static_cast<DWORD>(ERROR_WRONG_INF_STYLE));
        // Neither the wizard's fax queue nor one Plug and Play names after the driver.
        EXPECT_EQ(Utf8(QueueOf(u"ZE-RUV Test Fax 0000").port), "<no queue>");
        EXPECT_EQ(Utf8(QueueOf(u"ZE-RUV Test Fax").port), "<no queue>");
        if (!usb) {
            EXPECT_EQ(Utf8(QueueOf(u"ZE-RUV Test Printer 0000").port), "IPP_10.0.0.5_1");
            EXPECT_EQ(Value(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZE-RUV 7306 Port Monitor\\Ports\\"
                            u"IPP_10.0.0.5_2",
                            u"HostName"),
                      "<no key>")
                << "no port is left for a fax queue never made";
        }
    }
}

TEST(InstallProgressBar, CreepsOnTheTimerAndNeverMovesBack) {
    InstallProgressBar bar;
    std::vector<int> positions;
    for (int tick = 0; tick < 100; ++tick) {
        bar.OnTimer();
        positions.push_back(bar.position());
    }
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 9), (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 23, 25}));
    EXPECT_EQ(positions[61], 95); // the timer alone stops there
    EXPECT_EQ(positions.back(), 95);

    InstallProgressBar late;
    late.OnReport(34);
    late.OnReport(30); // out of order: ignored
    EXPECT_EQ(late.position(), 34);
    late.OnTimer();
    EXPECT_EQ(late.position(), 36);
    late.OnReport(100);
    late.OnTimer();
    EXPECT_EQ(late.position(), 100);
}

} // namespace

namespace {

using engine_test::EngineTest;

class InstallFaultTest : public EngineTest {
protected:
    InstallFaultTest() { EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS)); }
    static std::string Content(const std::u16string& path) {
        std::ifstream in(platform::HostPath(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(InstallFaultTest, ARetriedCopyReplacesAReadOnlyTarget) {
    PutFile(u"C:\\Medium\\a.dll", "new");
    PutFile(u"C:\\Target\\a.dll", "old");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Target\\a.dll", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(CopyFileWithRetry(u"C:\\Medium\\a.dll", u"C:\\Target\\a.dll"));
    EXPECT_EQ(Content(u"C:\\Target\\a.dll"), "new");
}

TEST_F(InstallFaultTest, AnOutdatedControlRegisteredElsewhereIsLeftAlone) {
    LoadText("<SERTUP_INFO><DLL_NORMAL><source_dll ID='Flash'>Flash\\%Systembit%\\control.ocx</source_dll>"
             "</DLL_NORMAL></SERTUP_INFO>");
    PutFile(u"C:\\Windows\\System32\\Flash\\x64\\control.ocx", "ours");
    PutFile(u"C:\\Other\\control.ocx", "theirs");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}\\InprocServer32", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string server = u"C:\\Other\\control.ocx";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                   static_cast<DWORD>((server.size() + 1) * 2));
    RegCloseKey(key);
    InstallContext context;
    InstallWorker(context).InstallFlashControl();
    EXPECT_EQ(Content(u"C:\\Other\\control.ocx"), "theirs");
    EXPECT_EQ(Content(u"C:\\Windows\\System32\\control.ocx"), "ours");
}

} // namespace
