#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/snapshot.h"
#include "platform/spooler.h"
#include "platform_testing/programs.h"
#include "platform_testing/windows_baseline.h"
#include "platform/libraries.h"
#include "setup_engine/install_progress.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/printer_install.h"

using namespace engine_test;

namespace {

const std::u16string kMedium = u"C:\\Windows\\System32"; // the test program's folder plays the installer medium
const std::u16string kInstallFolder = u"C:\\Program Files\\Vendor\\Product";
const std::u16string kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64";
const char* const kModel = "ZE-RUV 7306MF";

const char* const kPrinterInf = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                                "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\nProvider=ZE-RUV\r\n"
                                "[Manufacturer]\r\nZE-RUV=Models,NTamd64\r\n[Models.NTamd64]\r\n"
                                "\"ZE-RUV Test Printer\" = Install, USBPRINT\\CORVANE7306MF\r\n"
                                "[Install]\r\nCopyFiles=@PrintRender.dll\r\nDriverFile=PrintRender.dll\r\n"
                                "[SourceDisksFiles]\r\nPrintRender.dll=1\r\n";

// The package as the tests install it: one multifunction model with a fax
// driver, the driver files and the own port monitor in the medium's Driver
// folder, a help folder copied whole.
std::string Config(const std::string& extra = "") {
    return std::string("<SERTUP_INFO><Headingline><Content>ZE-RUV Test</Content></Headingline>"
                       "<MultiFunc><Type>1</Type></MultiFunc>"
                       "<MODEL><Model_Info type='4'>") + kModel + "</Model_Info></MODEL>"
           "<PriName><PriModel ID='" + kModel + "'>ZE-RUV Test Printer</PriModel></PriName>"
           "<FaxName><FaxModel ID='" + kModel + "'>ZE-RUV Test Fax</FaxModel></FaxName>"
           "<KEYTYPE><Typename ID='ZE-RUV Test Printer'>Printer</Typename></KEYTYPE>"
           "<INF><Infinpackage ID='PRINTER'>prn.inf</Infinpackage></INF>"
           "<DLL_NORMAL><source_dll ID='DRV'>PrintRender.dll</source_dll><source_dll ID='DATA'>PrintRender.dat</source_dll>"
           "<source_dll ID='UI'>PrintProps.dll</source_dll><source_dll ID='Tcp'>7306tcpmon.dll</source_dll>"
           "<source_dll ID='FaxDR'>FaxRender.dll</source_dll><source_dll ID='FaxProps'>FaxProps.dll</source_dll>"
           "</DLL_NORMAL>"
           "<DLL_UNSETUP><source_dll ID='English'>Lang\\%Systembit%\\SetupEnglish.dll</source_dll></DLL_UNSETUP>"
           "<CreateFolder><uisname>Uninstall</uisname><uisexe>Uninstaller_%Systembit%.exe</uisexe>"
           "<iconname>\\Vendor\\Product\\Uninstall\\p.ico</iconname>"
           "<Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder>"
           "<FOLDER><sourcefolder2temp>Help</sourcefolder2temp></FOLDER>"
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
        PutFile(kMedium + u"\\prn.inf", kPrinterInf);
        PutFile(kMedium + u"\\p.ico", "icon");
        PutFile(kMedium + u"\\Help\\en\\p_enus.chm", "help");
        for (const char16_t* file : {u"PrintRender.dll", u"PrintRender.dat", u"PrintProps.dll", u"FaxRender.dll",
                                     u"FaxProps.dll"})
            PutFile(kMedium + u"\\Driver\\x64\\" + file, "driver file");
        platform_testing::InstallProgram("ipp_port_monitor.so", kMedium + u"\\Driver\\x64\\7306tcpmon.dll");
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

    void AddNetPrinter(const char16_t* queue, const char16_t* address) {
        context.connectionType = CONN_NET;
        context.netInstallList.push_back(MakeNetInstallEntry(queue, address, u""));
    }
    int Install() {
        InstallWorker worker(context, [this](WPARAM w, LPARAM l) { posts.emplace_back(w, l); });
        return worker.doInstall();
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
};

TEST_F(InstallWorkerTest, NetworkInstallOnTheLegacyPathLeavesExactlyThePackagesTraces) {
    ASSERT_NO_FATAL_FAILURE(SetMachineVersion(5, 1));
    LoadText(Config());
    AddNetPrinter(u"ZE-RUV Test Printer 0000", u"10.0.0.5");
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
        "added folder C:\\Program Files\\Vendor",
        "added folder C:\\Program Files\\Vendor\\Product",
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

} // namespace
