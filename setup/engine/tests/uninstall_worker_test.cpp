#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine_test_support.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/libraries.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/snapshot.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/setup_system.h"
#include "setup_engine/uninstall_steps.h"
#include "setup_engine/uninstall_worker.h"

using namespace engine_test;

namespace {

const std::u16string kMedium = u"C:\\Windows\\System32"; // the test program's folder plays the installer medium
const char* const kModel = "ZE-RUV 7306MF";
const std::u16string kPrinterQueue = u"ZE-RUV Test Printer 0000";
const std::u16string kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64";

// The printer INF; its ModelIndex section is what the uninstall recognises
// the system's copy by.
const char* const kPrinterInf = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                                "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\nProvider=ZE-RUV\r\n"
                                "[Manufacturer]\r\nZE-RUV=Models,NTamd64\r\n[Models.NTamd64]\r\n"
                                "\"ZE-RUV Test Printer\" = Install, USBPRINT\\CORVANE7306MF\r\n"
                                "[ModelIndex]\r\nZE-RUV Test Printer=7306MF\r\n"
                                "[Install]\r\nCopyFiles=@PrintRender.dll,@PrintProps.dll\r\nDriverFile=PrintRender.dll\r\n"
                                "DataFile=PrintRender.dll\r\nConfigFile=PrintProps.dll\r\n"
                                "[SourceDisksFiles]\r\nPrintRender.dll=1\r\nPrintProps.dll=1\r\n";

struct Product {
    const char* multiFunc = "1";
    bool ownPortMonitor = true; // else the standard TCP/IP monitor's ports
    bool package = false;       // the printer INF and the driver-package library go to the install folder
};

// One model with a printer and a fax driver, its own print processor, the
// port monitor (or none), the start-up program, the device flags and the
// INF entry by which the uninstall finds the system's copy of the INF.
std::string Config(const Product& product) {
    const std::string model = kModel;
    const std::string monitor = product.ownPortMonitor ? "<tcpmonitor>ZE-RUV 7306 Port Monitor</tcpmonitor>" : "";
    const std::string inf = product.package ? "Driver\\x64\\printer.inf" : "printer.inf";
    const std::string packageFolders =
        product.package ? "<sourcefolder2temp>Driver\\%Systembit%</sourcefolder2temp><sourcefolder2temp>DIFx</sourcefolder2temp>" : "";
    return "<SERTUP_INFO><Headingline><Content>ZE-RUV Test</Content></Headingline>"
           "<MultiFunc><Type>" + std::string(product.multiFunc) + "</Type></MultiFunc>"
           "<MODEL><Model_Info type='4'>" + model + "</Model_Info></MODEL>"
           "<PriName><PriModel ID='" + model + "'>ZE-RUV Test Printer</PriModel></PriName>"
           "<FaxName><FaxModel ID='" + model + "'>ZE-RUV Test Fax</FaxModel></FaxName>"
           "<KEYTYPE><Typename ID='ZE-RUV Test Printer'>Printer</Typename></KEYTYPE>"
           "<INF><Infinpackage ID='PRINTER'>" + inf + "</Infinpackage></INF>"
           "<InfInfo><Inf_Data>7306MF</Inf_Data></InfInfo>"
           "<DLL_NORMAL><source_dll ID='DRV'>PrintRender.dll</source_dll><source_dll ID='DATA'>PrintRender.dat</source_dll>"
           "<source_dll ID='UI'>PrintProps.dll</source_dll><source_dll ID='Tcp'>7306tcpmon.dll</source_dll>"
           "<source_dll ID='Pro'>7306proc.dll</source_dll>"
           "<source_dll ID='FaxDR'>FaxRender.dll</source_dll><source_dll ID='FaxProps'>FaxProps.dll</source_dll>"
           "<source_dll ID='DIFX'>DIFx\\%Systembit%\\difxapi.dll</source_dll></DLL_NORMAL>"
           "<CreateFolder><uisname>Uninstall</uisname><uisexe>Uninstaller_%Systembit%.exe</uisexe>"
           "<iconname>\\Vendor\\Product\\Uninstall\\p.ico</iconname><appexe>\\Scan\\ScanApp.exe</appexe>"
           "<Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder>"
           "<FOLDER><sourcefolder2temp>Help</sourcefolder2temp>" + packageFolders + "</FOLDER>"
           "<COPYFILES><XPSTYLE><Common ID='SYS32'>\\Windows\\System32</Common>"
           "<x64 ID='DRV64'>\\Windows\\System32\\spool\\drivers\\x64</x64></XPSTYLE>"
           "<W7STYLE><Common ID='SYS32'>\\Windows\\System32</Common>"
           "<x64 ID='DRV64'>\\Windows\\System32\\spool\\drivers\\x64</x64></W7STYLE>"
           "<sourcefile ID='SYS32'>Driver\\%Systembit%\\7306tcpmon.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\PrintRender.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\PrintRender.dat</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\PrintProps.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\7306proc.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\FaxRender.dll</sourcefile>"
           "<sourcefile ID='DRV64'>Driver\\%Systembit%\\FaxProps.dll</sourcefile>"
           "</COPYFILES>"
           "<PONEMENT><depfiles>PrintRender.dat#</depfiles><faxdepfile>FaxProps.dll#</faxdepfile>" + monitor +
           "<processor>ZE-RUV 7306 Processor</processor></PONEMENT>"
           "<StartUp><Process Param='-tray'>\\Program Files\\Vendor\\Product\\Monitor.exe</Process></StartUp>"
           "<manufacturer><Company>CORVANE HALVEST</Company><DrvPackageVer>1.0.0.1</DrvPackageVer><URL></URL>"
           "<Print_INF>ModelIndex</Print_INF></manufacturer>"
           "<DEVICEFLAG><Flag ID='" + model + "' Drv='ZE-RUV Test Printer'>USBPRINT\\CORVANE7306MF</Flag></DEVICEFLAG>"
           "<USB><USB_Info ID='" + model + "'>USB\\VID_2F6A&amp;PID_7306</USB_Info></USB>"
           "<ICON><iconfile>p.ico</iconfile></ICON></SERTUP_INFO>";
}

const platform_testing::UsbPrinter kUsbPrinter{u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1};

std::vector<std::u16string> PresentDevices(const char16_t* enumerator) {
    std::vector<std::u16string> ids;
    HDEVINFO list = SetupDiGetClassDevsW(nullptr, enumerator, nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(list, i, &device); ++i) {
        WCHAR id[256] = {};
        SetupDiGetDeviceInstanceIdW(list, &device, id, 256, nullptr);
        ids.emplace_back(id);
    }
    SetupDiDestroyDeviceInfoList(list);
    return ids;
}

// The friendly name of the one USB device, set or read.
bool SetUsbDeviceName(const std::u16string& name) {
    HDEVINFO list = SetupDiGetClassDevsW(nullptr, u"USB", nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    const bool set = SetupDiEnumDeviceInfo(list, 0, &device) &&
                     SetupDiSetDeviceRegistryPropertyW(list, &device, SPDRP_FRIENDLYNAME,
                                                       reinterpret_cast<const BYTE*>(name.c_str()),
                                                       static_cast<DWORD>((name.size() + 1) * sizeof(char16_t)));
    SetupDiDestroyDeviceInfoList(list);
    return set;
}

std::u16string UsbDeviceName() {
    HDEVINFO list = SetupDiGetClassDevsW(nullptr, u"USB", nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    WCHAR name[64] = {};
    if (SetupDiEnumDeviceInfo(list, 0, &device))
        SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_FRIENDLYNAME, nullptr, reinterpret_cast<BYTE*>(name),
                                          sizeof name - sizeof(WCHAR), nullptr);
    SetupDiDestroyDeviceInfoList(list);
    return name;
}

HANDLE AddForeignQueue(std::u16string name, std::u16string driver) {
    std::u16string port = u"LPT1:", processor = u"winprint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pDriverName = driver.data();
    info.pPortName = port.data();
    info.pPrintProcessor = processor.data();
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool KeyExists(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void SetString(HKEY root, const std::u16string& path, const char16_t* name, const std::u16string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() * 2));
    RegCloseKey(key);
}

// What a machine keeps of a product once it is gone again: the 32-bit
// registry view's root and the user's Windows settings key, which Windows
// makes and a real machine always has, and the user's default printer
// ("Device"), which the install set to the product's queue and which is
// not the user's choice any more once that queue is gone.
bool AllowedLeftover(const std::string& line) {
    static const char* const kAllowed[] = {
        "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion",
        "added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
    };
    return std::find(std::begin(kAllowed), std::end(kAllowed), line) != std::end(kAllowed) ||
           line.find("value \"Device\" in HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows (") !=
               std::string::npos;
}

std::vector<std::string> DiffBeyondAllowList(const platform::MachineSnapshot& before) {
    std::vector<std::string> left;
    for (std::string line : platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot())) {
        if (std::size_t at = line.find("S-1-5-21-"); at != std::string::npos)
            line.replace(at, line.find('\\', at) - at, "<user>");
        if (!AllowedLeftover(line))
            left.push_back(line);
    }
    return left;
}

class UninstallWorkerTest : public EngineTest {
protected:
    UninstallWorkerTest() {
        platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 15, 9, 0, 0, 0});
        platform_testing::InstallProgram("InstallTextsFixture.dll", u"C:\\Setup\\InstallTexts.dll");
        LayMachine();
    }
    ~UninstallWorkerTest() override {
        SetLangResourceModule(nullptr);
        if (texts)
            FreeLibrary(texts);
        platform::UseRealClock();
    }

    // A fresh baseline machine with the installer medium on it.
    void LayMachine() {
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        PutFile(kMedium + u"\\printer.inf", kPrinterInf);
        PutFile(kMedium + u"\\Driver\\x64\\printer.inf", kPrinterInf);
        platform_testing::InstallProgram("driver_package_library.so", kMedium + u"\\DIFx\\x64\\difxapi.dll");
        PutFile(kMedium + u"\\p.ico", "icon");
        PutFile(kMedium + u"\\Help\\en\\p_enus.chm", "help");
        for (const char16_t* file : {u"PrintRender.dll", u"PrintRender.dat", u"PrintProps.dll", u"7306proc.dll", u"FaxRender.dll",
                                     u"FaxProps.dll"})
            PutFile(kMedium + u"\\Driver\\x64\\" + file, "driver file");
        platform_testing::InstallProgram("ipp_port_monitor.so", kMedium + u"\\Driver\\x64\\7306tcpmon.dll");
        if (!texts)
            texts = LoadLibraryExW(u"C:\\Setup\\InstallTexts.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        SetLangResourceModule(texts);
    }

    void UseProduct(const Product& product) {
        LoadText(Config(product));
        ModelEntry model{};
        platform::CopyTruncated(u"4", model.type, kModelFieldChars);
        platform::CopyTruncated(U(kModel), model.name, kModelFieldChars);
        request.models = {model};
        context.models = request.models;
        platform::CopyTruncated(u"C:\\Program Files", context.programFilesFolder, 260);
        platform::CopyTruncated(u"English", context.languageName, 256);
        platform::CopyTruncated(u"enus", context.suffix, 256);
        SetChosenModel(context, U(kModel));
        context.connectionType = CONN_NET;
        context.netInstallList = {MakeNetInstallEntry(kPrinterQueue, u"10.0.0.5", u"")};
    }

    // Things of other makers named like the product's, which nothing may touch.
    void LayLookAlikes() {
        ASSERT_EQ(platform_testing::LayForeignLookAlikes(platform_testing::LookAlikesFor(u"ZE-RUV Test Printer")),
                  static_cast<DWORD>(ERROR_SUCCESS));
        SetString(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Test Printer Plus\\Printer", u"Path", u"C:\\Other");
        SetString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Wow6432Node\\ZE-RUV Test Printer Plus", u"Language", u"English");
        // An INF of another product's model of the same name, and one without the section.
        PutFile(u"C:\\Windows\\INF\\oem7.inf", "[ModelIndex]\r\nZE-RUV Test Printer=7306mf\r\n");
        PutFile(u"C:\\Windows\\INF\\oem8.inf", "[Version]\r\nClass=Printer\r\n");
        PutFile(u"C:\\Program Files\\Vendor\\Other\\readme.txt", "another product of the maker");
        PutFile(u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vendor\\Other Model\\Help.lnk", "link");
        PutFile(u"C:\\Users\\User\\Desktop\\Scan ZE-RUV 7306MF Notes.txt", "the user's own");
    }

    int Install() { return InstallWorker(context).doInstall(); }
    void Uninstall() {
        posts.clear();
        UninstallWorker(request, [this](WPARAM w, LPARAM l) { posts.emplace_back(w, l); }).Run();
    }

    HMODULE texts = nullptr;
    InstallContext context;
    UninstallRequest request;
    std::vector<std::pair<WPARAM, LPARAM>> posts;
};

// Baseline, install, use, delete all: only the allow-list stays, the
// look-alikes are untouched and a second delete all changes nothing.
TEST_F(UninstallWorkerTest, DeleteAllTakesBackEverythingTheInstallDid) {
    const struct {
        const char* name;
        DWORD major, minor;
        Product product;
    } cases[] = {
        {"legacy, multifunction, own port monitor", 5, 1, {"1", true}},
        {"legacy, printer only, standard TCP/IP ports", 5, 1, {"0", false}},
        {"driver packages, multifunction, own port monitor", 10, 0, {"1", true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform_testing::TempMachine fresh;
        ResetSetupEngine();
        LayMachine();
        ASSERT_NO_FATAL_FAILURE(SetMachineVersion(c.major, c.minor));
        UseProduct(c.product);
        ASSERT_NO_FATAL_FAILURE(LayLookAlikes());
        const platform::MachineSnapshot baseline = platform::TakeMachineSnapshot();
        ASSERT_EQ(Install(), 1);
        ASSERT_EQ(engine_test::QueueOf(kPrinterQueue).driver, u"ZE-RUV Test Printer");
        // The programs keep the user's settings below the product key.
        SetString(HKEY_CURRENT_USER, u"Software\\Vendor\\Product\\Settings", u"Last", u"1");
        // The uninstaller runs in another language than the install did.
        SetLangResourceModule(nullptr);

        Uninstall();
        EXPECT_EQ(DiffBeyondAllowList(baseline), std::vector<std::string>{}) << platform::ReadDebugLog();
        EXPECT_EQ(platform::ServiceState(platform::kSpoolerService), static_cast<DWORD>(SERVICE_RUNNING));
        const std::vector<std::pair<WPARAM, LPARAM>> reports = {{0x121, 5},  {0x121, 20}, {0x121, 30}, {0x121, 40},
                                                                {0x121, 50}, {0x121, 60}, {0x121, 75}, {0x121, 80},
                                                                {0x121, 100}, {0x212, 0}};
        EXPECT_EQ(posts, reports);

        const platform::MachineSnapshot after = platform::TakeMachineSnapshot();
        Uninstall();
        EXPECT_EQ(platform::DiffMachineSnapshots(after, platform::TakeMachineSnapshot()), std::vector<std::string>{});
        EXPECT_EQ(posts.back(), (std::pair<WPARAM, LPARAM>{kUninstallDone, 0}));
        SetLangResourceModule(texts);
    }
}

// The machine's calls, except that the spooler refuses to stop.
class SpoolerThatWontStop final : public SystemCalls {
public:
    explicit SpoolerThatWontStop(SystemCalls& machine) : machine_(machine) {}
    ServiceHandle OpenServiceManager(DWORD access) override { return machine_.OpenServiceManager(access); }
    ServiceHandle OpenService(ServiceHandle manager, std::u16string_view name, DWORD access) override {
        ServiceHandle handle = machine_.OpenService(manager, name, access);
        if (handle && platform::EqualsNoCase(name, platform::kSpoolerService))
            spooler_ = handle;
        return handle;
    }
    BOOL QueryServiceStatus(ServiceHandle service, ServiceStatus& status) override {
        return machine_.QueryServiceStatus(service, status);
    }
    BOOL ControlService(ServiceHandle service, DWORD control, ServiceStatus& status) override {
        if (service == spooler_ && control == SERVICE_CONTROL_STOP) {
            SetLastError(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
            return FALSE;
        }
        return machine_.ControlService(service, control, status);
    }
    BOOL StartService(ServiceHandle service) override { return machine_.StartService(service); }
    BOOL EnumDependentServices(ServiceHandle service, DWORD state, std::vector<std::u16string>& names) override {
        return machine_.EnumDependentServices(service, state, names);
    }
    BOOL CloseServiceHandle(ServiceHandle handle) override { return machine_.CloseServiceHandle(handle); }
    BOOL ReadTokenGroups(std::vector<TokenGroup>& groups) override { return machine_.ReadTokenGroups(groups); }
    BOOL EnablePrivilege(std::u16string_view name) override { return machine_.EnablePrivilege(name); }
    BOOL ExitWindows(UINT flags, DWORD reason) override { return machine_.ExitWindows(flags, reason); }
    BOOL GetVersion(OsVersion& version) override { return machine_.GetVersion(version); }
    BOOL IsServerR2() override { return machine_.IsServerR2(); }
    BOOL GetNativeProcessorArchitecture(WORD& architecture) override {
        return machine_.GetNativeProcessorArchitecture(architecture);
    }

private:
    SystemCalls& machine_;
    ServiceHandle spooler_ = nullptr;
};

// The spooler removes the drivers and monitors while it runs; their files go
// only once it is stopped, and a spooler that will not stop keeps them.
TEST_F(UninstallWorkerTest, DriverFilesGoOnlyWhileTheSpoolerIsStopped) {
    ASSERT_NO_FATAL_FAILURE(SetMachineVersion(5, 1));
    UseProduct({});
    ASSERT_EQ(Install(), 1);
    const std::u16string monitorLibrary = u"C:\\Windows\\System32\\7306tcpmon.dll";
    const std::u16string processorCopy = kDriverFolder + u"\\7306proc.dll";
    ASSERT_TRUE(Exists(monitorLibrary));
    ASSERT_TRUE(Exists(processorCopy));
    const std::u16string driverKey =
        u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\ZE-RUV Test Printer";

    SpoolerThatWontStop calls(SetupSystem());
    SetSetupSystem(&calls);
    Uninstall();
    SetSetupSystem(nullptr);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, driverKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZE-RUV 7306 Port Monitor"));
    EXPECT_TRUE(Exists(monitorLibrary));
    EXPECT_TRUE(Exists(processorCopy));
    EXPECT_EQ(platform::ServiceState(platform::kSpoolerService), static_cast<DWORD>(SERVICE_RUNNING));

    // Stopped already: nothing is deleted, the spooler is started.
    platform::ServiceDefinition spooler{platform::kSpoolerService, u"Print Spooler", u"%SystemRoot%\\System32\\spoolsv.exe",
                                        SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, {u"RPCSS", u"http"},
                                        SERVICE_STOPPED, 2000};
    ASSERT_EQ(platform::InstallService(spooler), static_cast<DWORD>(ERROR_SUCCESS));
    RemoveDriverFiles(request.models);
    EXPECT_TRUE(Exists(monitorLibrary));
    EXPECT_EQ(platform::ServiceState(platform::kSpoolerService), static_cast<DWORD>(SERVICE_RUNNING));

    // Running and stoppable: the files go and the spooler runs again.
    RemoveDriverFiles(request.models);
    EXPECT_FALSE(Exists(monitorLibrary));
    EXPECT_FALSE(Exists(processorCopy));
    EXPECT_EQ(platform::ServiceState(platform::kSpoolerService), static_cast<DWORD>(SERVICE_RUNNING));
}

// A file of the product's driver groups that another driver still names stays.
TEST_F(UninstallWorkerTest, DriverFilesOtherDriversUseStay) {
    const platform_testing::ForeignLookAlikes foreign = platform_testing::LookAlikesFor(u"ZE-RUV Test Printer");
    ASSERT_EQ(platform_testing::LayForeignLookAlikes(foreign), static_cast<DWORD>(ERROR_SUCCESS));
    LoadText("<SERTUP_INFO><COPYFILES><W7STYLE><x64 ID='V3'>\\Windows\\System32\\spool\\drivers\\x64\\3</x64></W7STYLE>"
             "<sourcefile ID='V3'>Driver\\x64\\" + Utf8(foreign.sharedFile) + "</sourcefile>"
             "<sourcefile ID='V3'>Driver\\x64\\Leftover.dll</sourcefile></COPYFILES></SERTUP_INFO>");
    PutFile(kDriverFolder + u"\\3\\Leftover.dll");
    RemoveDriverFiles({});
    EXPECT_TRUE(Exists(kDriverFolder + u"\\3\\" + foreign.sharedFile));
    EXPECT_FALSE(Exists(kDriverFolder + u"\\3\\Leftover.dll"));
}

// Delete one removes the queue and leaves the product; the USB printing
// devices go only with the last queue of a multifunction model's driver.
TEST_F(UninstallWorkerTest, DeleteOneRemovesTheQueueAndOnlyTheLastQueuesDevices) {
    const struct {
        const char* multiFunc;
        DWORD sameDriverCount;
        bool devicesRemoved;
    } cases[] = {{"1", 1, true}, {"1", 2, false}, {"0", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("multifunction ") + c.multiFunc + ", same-driver count " + std::to_string(c.sameDriverCount));
        platform_testing::TempMachine fresh;
        ResetSetupEngine();
        LayMachine();
        ASSERT_NO_FATAL_FAILURE(SetMachineVersion(5, 1));
        UseProduct({c.multiFunc, true});
        ASSERT_EQ(Install(), 1);
        ASSERT_EQ(platform_testing::PlugUsbPrinter(kUsbPrinter), static_cast<DWORD>(ERROR_SUCCESS));
        request.deleteAll = false;
        request.printerToDelete = kPrinterQueue;
        request.driverToDelete = u"ZE-RUV Test Printer";
        request.sameDriverCount = c.sameDriverCount;
        Uninstall();
        EXPECT_EQ(engine_test::QueueOf(kPrinterQueue).port, u"<no queue>");
        EXPECT_EQ(engine_test::QueueOf(u"ZE-RUV Test Fax 0000").driver, u"ZE-RUV Test Fax");
        EXPECT_TRUE(Exists(kDriverFolder + u"\\3\\PrintRender.dll"));
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Test Printer"));
        EXPECT_EQ(PresentDevices(u"USBPRINT").empty(), c.devicesRemoved);
        const std::vector<std::pair<WPARAM, LPARAM>> reports = {
            {0x121, 5}, {0x121, 20}, {0x121, 50}, {0x121, 80}, {0x121, 100}, {0x212, 0}};
        EXPECT_EQ(posts, reports);
    }
}

// The USB devices of the models are uninstalled by delete all only from
// Windows 8 (6.2) on.
TEST_F(UninstallWorkerTest, UsbModelDevicesAreUninstalledFromWindows8On) {
    const struct {
        DWORD major, minor;
        bool removed;
    } cases[] = {{6, 1, false}, {6, 2, true}, {10, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        platform_testing::TempMachine fresh;
        ResetSetupEngine();
        LayMachine();
        ASSERT_NO_FATAL_FAILURE(SetMachineVersion(c.major, c.minor));
        UseProduct({"0", true});
        ASSERT_EQ(platform_testing::PlugUsbPrinter(kUsbPrinter), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(SetUsbDeviceName(u"the old node"));
        Uninstall();
        // The printer is still plugged in: Windows finds it again, a new
        // node without what the old one held.
        EXPECT_EQ(PresentDevices(u"USB"), std::vector<std::u16string>{platform_testing::UsbDeviceId(kUsbPrinter)});
        EXPECT_EQ(UsbDeviceName(), c.removed ? u"" : u"the old node");
    }
}

// An install that broke off at any stage, then delete all: the machine is
// back at its baseline but for the allow-list, and the foreign queue that
// made the spooler refuse ours is still there.
TEST_F(UninstallWorkerTest, DeleteAllCleansUpAfterAnInterruptedInstall) {
    const struct {
        const char* name;
        std::function<void()> fault;
        LPARAM endAtProgress; // the process ends when the worker reports it; 0: it runs to its end
    } cases[] = {
        {"a driver file fails to copy", [] { DeleteFileW((kMedium + u"\\Driver\\x64\\PrintRender.dat").c_str()); }, 0},
        {"the spooler refuses the printer queue",
         [] {
             const platform_testing::ForeignLookAlikes foreign = platform_testing::LookAlikesFor(u"ZE-RUV Test Printer");
             ASSERT_EQ(platform_testing::LayForeignLookAlikes(foreign), static_cast<DWORD>(ERROR_SUCCESS));
             HANDLE queue = AddForeignQueue(kPrinterQueue, foreign.driverName);
             ASSERT_NE(queue, nullptr);
             ClosePrinter(queue);
         },
         0},
        {"the process ends after the files", [] {}, 30},
        {"the process ends after the queues", [] {}, 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform_testing::TempMachine fresh;
        ResetSetupEngine();
        LayMachine();
        ASSERT_NO_FATAL_FAILURE(SetMachineVersion(5, 1));
        UseProduct({});
        ASSERT_NO_FATAL_FAILURE(c.fault());
        const platform::MachineSnapshot baseline = platform::TakeMachineSnapshot();
        if (c.endAtProgress) {
            const LPARAM end = c.endAtProgress;
            EXPECT_EXIT(InstallWorker(context, [end](WPARAM w, LPARAM l) {
                            if (w == kInstallProgress && l == end)
                                _exit(7);
                        }).doInstall(),
                        ::testing::ExitedWithCode(7), "");
        } else {
            Install();
        }
        EXPECT_NE(platform::DiffMachineSnapshots(baseline, platform::TakeMachineSnapshot()), std::vector<std::string>{});
        Uninstall();
        EXPECT_EQ(DiffBeyondAllowList(baseline), std::vector<std::string>{});
        const platform::MachineSnapshot after = platform::TakeMachineSnapshot();
        Uninstall();
        EXPECT_EQ(platform::DiffMachineSnapshots(after, platform::TakeMachineSnapshot()), std::vector<std::string>{});
    }
}

class UninstallStepsTest : public EngineTest {
protected:
    UninstallStepsTest() { EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS)); }
};

// Every product folder is the base and each Dir level with one separator,
// however the configuration writes the levels; without levels there is none.
TEST_F(UninstallStepsTest, ProductFoldersJoinEveryLevelOnce) {
    const struct {
        const char* dirs;
        std::u16string expected;
    } cases[] = {
        {"<Dir>Vendor</Dir><Dir>Product</Dir>", u"C:\\Program Files\\Vendor\\Product"},
        {"<Dir>\\Vendor</Dir><Dir>\\Product</Dir>", u"C:\\Program Files\\Vendor\\Product"},
        {"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dirs);
        LoadText(std::string("<SERTUP_INFO><CreateFolder><Folder>") + c.dirs + "</Folder></CreateFolder></SERTUP_INFO>");
        EXPECT_EQ(ProductFolder(u"C:\\Program Files"), c.expected);
        EXPECT_EQ(ProductFolder(u"C:\\Program Files\\"), c.expected);
    }
}

// Every user's product folder goes, the service profiles and the users'
// other data stay; a configuration without levels removes nothing at all.
TEST_F(UninstallStepsTest, ProfileDataOfEveryUserGoes) {
    const std::u16string files[] = {u"C:\\Users\\User\\AppData\\Roaming\\Vendor\\Product\\a.dat",
                                    u"C:\\Users\\Other\\AppData\\Roaming\\Vendor\\Product\\b.dat"};
    const std::u16string kept = u"C:\\Users\\Other\\AppData\\Roaming\\Keep.txt";
    for (const std::u16string& file : files)
        PutFile(file);
    PutFile(kept);
    LoadText("<SERTUP_INFO></SERTUP_INFO>");
    EXPECT_EQ(DeleteProfileAppData(), 0);
    for (const std::u16string& file : files)
        EXPECT_TRUE(Exists(file));
    LoadText("<SERTUP_INFO><CreateFolder><Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder></SERTUP_INFO>");
    EXPECT_EQ(DeleteProfileAppData(), 0);
    EXPECT_FALSE(Exists(u"C:\\Users\\User\\AppData\\Roaming\\Vendor"));
    EXPECT_FALSE(Exists(u"C:\\Users\\Other\\AppData\\Roaming\\Vendor"));
    EXPECT_TRUE(Exists(kept));
    EXPECT_TRUE(Exists(u"C:\\Users\\Other\\AppData\\Roaming"));
}

// The address book's data file lies in the fax work folder; the files of
// fax jobs that never ended go with it, by the names the fax programs give
// them, and nothing else there: the folders go only once nothing is left.
// A data file straight in the application-data folder takes nothing beside it.
TEST_F(UninstallStepsTest, FaxUserDataTakesTheFilesOfUnendedJobsAndNothingElse) {
    const std::u16string appData = u"C:\\Users\\User\\AppData\\Roaming\\";
    const std::u16string folder = appData + u"DUREVE\\Fax\\";
    const std::vector<std::u16string> jobFiles = {
        u"phonebook.dat", u"57INFO", u"57Cover", u"4294967295INFO", u"3info", u"202647589_57", u"20264758999_4294967295"};
    const std::vector<std::u16string> usersFiles = {
        u"notes.txt", u"INFO", u"Cover", u"57INFO.txt", u"x57Cover", u"57 INFO", u"42949672950INFO", u"20264758_57",
        u"202647589999_57", u"202647589_", u"_57", u"202647589_57.tif", u"202647589_5a", u"58INFO\\kept.txt"};
    for (const std::vector<std::u16string>* files : {&jobFiles, &usersFiles})
        for (const std::u16string& file : *files)
            PutFile(folder + file);
    ASSERT_TRUE(SetFileAttributesW((folder + u"57Cover").c_str(), FILE_ATTRIBUTE_READONLY));
    LoadText("<SERTUP_INFO><CreateFolder><faxdat>\\DUREVE\\Fax\\phonebook.dat</faxdat></CreateFolder></SERTUP_INFO>");
    DeleteFaxUserData();
    for (const std::u16string& file : jobFiles)
        EXPECT_FALSE(Exists(folder + file)) << platform::ToUtf8(file);
    for (const std::u16string& file : usersFiles)
        EXPECT_TRUE(Exists(folder + file)) << platform::ToUtf8(file);

    // Without the user's files the folders end empty, and go.
    std::filesystem::remove_all(platform::HostPath(folder));
    PutFile(folder + u"61INFO");
    DeleteFaxUserData();
    EXPECT_FALSE(Exists(appData + u"DUREVE"));
    EXPECT_TRUE(Exists(appData));

    PutFile(appData + u"phonebook.dat");
    PutFile(appData + u"62INFO");
    LoadText("<SERTUP_INFO><CreateFolder><faxdat>phonebook.dat</faxdat></CreateFolder></SERTUP_INFO>");
    DeleteFaxUserData();
    EXPECT_FALSE(Exists(appData + u"phonebook.dat"));
    EXPECT_TRUE(Exists(appData + u"62INFO"));
}

TEST_F(UninstallStepsTest, AKeyGoesWithItsWholeTree) {
    SetString(HKEY_CURRENT_USER, u"Software\\Vendor\\Product\\Settings\\Deep", u"a", u"1");
    SetString(HKEY_CURRENT_USER, u"Software\\Vendor\\Other", u"b", u"2");
    SetString(HKEY_CURRENT_USER, u"Software\\Vendors", u"c", u"3");
    EXPECT_EQ(DeleteKeyWithSubkeys(HKEY_CURRENT_USER, u"Software\\Vendor"), 1);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendor"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendors"));
    EXPECT_EQ(DeleteKeyWithSubkeys(HKEY_CURRENT_USER, u"Software\\Vendor"), 1);
}

// Without the INF entry's value nothing is uninstalled: an empty value would
// match every INF that lacks the entry.
TEST_F(UninstallStepsTest, OemInfCopiesNeedTheEntrysValue) {
    LoadText("<SERTUP_INFO><manufacturer><Print_INF>ModelIndex</Print_INF></manufacturer></SERTUP_INFO>");
    PutFile(u"C:\\Windows\\INF\\oem3.inf", "[Version]\r\nClass=Printer\r\n");
    PutFile(u"C:\\Windows\\INF\\oem4.inf", "[ModelIndex]\r\nZE-RUV Test Printer=7306MF\r\n");
    EXPECT_EQ(RemoveOemInfCopies(u"ZE-RUV Test Printer", u""), 0);
    EXPECT_TRUE(Exists(u"C:\\Windows\\INF\\oem3.inf"));
    EXPECT_EQ(RemoveOemInfCopies(u"ZE-RUV Test Printer", u"7306MF"), 0);
    EXPECT_TRUE(Exists(u"C:\\Windows\\INF\\oem3.inf"));
    EXPECT_FALSE(Exists(u"C:\\Windows\\INF\\oem4.inf"));
}

} // namespace
