// The printer steps of the install worker.
#include "setup_engine/printer_install.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/libraries.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/driver_packages.h"
#include "setup_engine/file_copy.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/printer_ports.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/system_library.h"
#include "setup_engine/usb_printers.h"
#include "system/install_support.h"
#include "system/xcv_session.h"

namespace {

constexpr std::size_t kFilePathChars = 259;
constexpr std::size_t kDriverNameChars = 199;
constexpr std::size_t kPlatformTypeChars = 129;
constexpr std::size_t kDifxPathChars = 129;

using InstallFromPackageProc = HRESULT (*)(LPCWSTR server, LPCWSTR infPath, LPCWSTR driverName,
                                           LPCWSTR environment, DWORD flags);

std::u16string DriverFileName(std::u16string_view id) { return ConfigTextBy(u"/SERTUP_INFO/DLL_NORMAL/source_dll", id); }

// NETPLATFORM/Nettype, unless the model's NetPrinter says otherwise.
std::u16string PlatformType(std::u16string_view model) {
    std::u16string type = ConfigText(u"/SERTUP_INFO/NETPLATFORM/Nettype");
    std::u16string own = CutText(ConfigTextBy(u"/SERTUP_INFO/NETPLATFORM/NetPrinter", model), kPlatformTypeChars);
    return own.empty() ? type : own;
}

// The standard monitor's port for an entry whose name the wizard chose.
void ReplaceStandardPort(const NetInstallEntry& entry) {
    XcvSession monitor(kStandardTcpMonitorAccess);
    PortRecord record;
    record.portName = entry.portName;
    record.hostAddress = entry.address;
    record.ipAddress = entry.address;
    DWORD status = 0;
    monitor.Send(u"DeletePort", DeletePortRecord(entry.portName), kXcvOutputBytes, status);
    Sleep(200);
    monitor.Send(u"AddPort", record.Bytes(), kXcvOutputBytes, status);
}

} // namespace

int UsesDriverPackagePath() {
    DWORD code = 0;
    GetOsVersionCode(code);
    const bool legacy = (code >= 7 && code <= 10) || (code >= 12 && code <= 14);
    return legacy ? 0 : 1;
}

PrinterInstallSteps::PrinterInstallSteps(InstallContext& context, std::function<void(int)> progress)
    : context_(context), progress_(std::move(progress)) {}

void PrinterInstallSteps::Progress(int percent) const {
    if (progress_)
        progress_(percent);
}

void PrinterInstallSteps::NoteFault(DWORD error) {
    if (fault_ == ERROR_SUCCESS)
        fault_ = error;
}

void PrinterInstallSteps::PreinstallDriverPackages() {
    const std::u16string folder = InstallFolderOf(context_.programFilesFolder);
    DriverPackageLibrary library(folder, kDifxPathChars);
    if (!library.IsLoaded() || !library.preinstall)
        return;
    for (const std::u16string& inf : DriverPackageInfs()) {
        const std::u16string path = folder + u"\\" + inf;
        DebugOut(u" printer inf.." + path);
        NoteWriteFault(library.preinstall(path.c_str(), DRIVER_PACKAGE_FORCE));
    }
}

void PrinterInstallSteps::InstallDriverPackages() {
    const std::u16string folder = InstallFolderOf(context_.programFilesFolder);
    DriverPackageLibrary library(folder, kDifxPathChars);
    if (!library.IsLoaded() || !library.preinstall || !library.install)
        return;
    const std::u16string printerInf = ConfigTextBy(u"/SERTUP_INFO/INF/Infinpackage", u"PRINTER");
    DWORD printerResult = ERROR_NO_SUCH_DEVINST;
    for (const std::u16string& inf : DriverPackageInfs()) {
        const std::u16string path = folder + u"\\" + inf;
        DebugOut(u"printer inf.." + path);
        NoteWriteFault(library.preinstall(path.c_str(), DRIVER_PACKAGE_FORCE));
        Sleep(300);
        BOOL reboot = FALSE;
        DWORD result = library.install(path.c_str(), DRIVER_PACKAGE_FORCE, nullptr, &reboot);
        NoteWriteFault(result);
        DebugOut(u"正在执行 m_pfnInstallPrinterByDifx ====  INF" + path);
        Sleep(300);
        if (inf == printerInf)
            printerResult = result;
        if (result != ERROR_NO_SUCH_DEVINST)
            continue;
        // No device of the package is plugged in: it gets its driver when it is.
        std::u16string flag = ConfigTextBy(u"/SERTUP_INFO/DEVICEFLAG/Flag", context_.chosenModel);
        if (!flag.empty())
            SetDeviceReinstallFlag(flag);
    }
    // The plugged printer got its driver and with it its queue; without
    // either the install made no printer.
    std::u16string queue;
    FindUsbQueueOfModel(queue, context_.chosenModel);
    if (queue.empty()) {
        DebugOut(u"the printer package installs no queue, error " + platform::ToUtf16(std::to_string(printerResult)));
        NoteFault(printerResult == ERROR_NO_SUCH_DEVINST ? static_cast<DWORD>(ERROR_NO_SUCH_DEVINST)
                                                         : static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
    }
}

bool PrinterInstallSteps::InstallPrinterDriverFromStore(const std::u16string& driverName) {
    const std::u16string folder = InstallFolderOf(context_.programFilesFolder);
    DriverPackageLibrary library(folder);
    if (!library.IsLoaded() || !library.getPath)
        return false;
    HMODULE spooler = LoadSystemLibrary(u"winspool.drv");
    if (!spooler)
        return false;
    bool installed = false;
    auto installFromPackage = reinterpret_cast<InstallFromPackageProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(spooler, "InstallPrinterDriverFromPackageW")));
    for (const std::u16string& inf : DriverPackageInfs()) {
        if (IsEwsPackage(inf)) {
            DebugOut(u"Got the EWS inf in unintall" + inf);
            continue;
        }
        const std::u16string path = folder + u"\\" + inf;
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        std::u16string storePath;
        if (!DriverStorePath(library, path, storePath)) {
            DebugOut(u"DriverPackageGetPath step 2 fail !!!");
            continue;
        }
        DebugOut(u"DriverStoreInfPath's inf path!!" + storePath);
        if (!installFromPackage)
            continue;
        HRESULT result = installFromPackage(nullptr, storePath.c_str(), driverName.c_str(), nullptr, 0);
        DebugOut(platform::Format(u"intall printer return is %d", result));
        if (result == HRESULT_FROM_WIN32(ERROR_DISK_FULL))
            NoteWriteFault(ERROR_DISK_FULL);
        installed |= result == S_OK;
    }
    FreeLibrary(spooler);
    return installed;
}

void PrinterInstallSteps::InstallPrinterQueues() {
    const std::u16string environment(InstallEnvironment());
    const std::u16string driverFolder = PrinterDriverFolder(environment);
    const std::u16string driverPath = CutText(driverFolder + u"\\" + DriverFileName(u"DRV"), kFilePathChars);
    const std::u16string dataFile = CutText(driverFolder + u"\\" + DriverFileName(u"DATA"), kFilePathChars);
    const std::u16string configFile = CutText(driverFolder + u"\\" + DriverFileName(u"UI"), kFilePathChars);
    const std::u16string infPath =
        InstallFolderOf(context_.programFilesFolder) + u"\\" + ConfigTextBy(u"/SERTUP_INFO/INF/Infinpackage", u"PRINTER");

    std::u16string monitorFile = DriverFileName(u"LM"), monitorName = ConfigText(u"/SERTUP_INFO/PONEMENT/lmmonitor");
    if (!monitorFile.empty() && !monitorName.empty()) {
        std::u16string env = environment;
        MONITOR_INFO_2W monitor{monitorName.data(), env.data(), monitorFile.data()};
        AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)); // an existing monitor stays
    }

    std::u16string driverName = CutText(ConfigTextBy(u"/SERTUP_INFO/PriName/PriModel", context_.chosenModel), kDriverNameChars);
    ConfigEntryList hardwareIds;
    XmlSelectTexts(u"/SERTUP_INFO/Hardware/Hardware_Info", context_.chosenModel, hardwareIds);
    const DriverRecordTexts driver{driverName, environment, driverPath, dataFile, configFile,
                                   ConfigText(u"/SERTUP_INFO/PONEMENT/depfiles"), monitorName};
    Progress(40);

    if (context_.connectionType == CONN_NET) {
        const std::u16string platformType = PlatformType(context_.chosenModel);
        std::u16string processorName = ConfigText(u"/SERTUP_INFO/PONEMENT/processor"), processorFile = DriverFileName(u"Pro");
        CopyPrintProcessorFile();
        if (!processorFile.empty() && !processorName.empty())
            AddPrintProcessorW(nullptr, environment.c_str(), processorFile.c_str(), processorName.c_str());
        if (!(UsesDriverPackagePath() ? InstallPrinterDriverFromStore(driverName) : AddDriverRecord(driver)))
            NoteFault(ERROR_UNKNOWN_PRINTER_DRIVER);
        if (fault_ != ERROR_SUCCESS)
            return; // no queue works without the driver
        const std::u16string portMonitor = ConfigText(u"/SERTUP_INFO/PONEMENT/tcpmonitor"), portMonitorFile = DriverFileName(u"Tcp");
        for (const NetInstallEntry& entry : context_.netInstallList) {
            std::u16string port;
            if (platformType == u"1") {
                ReplaceStandardPort(entry);
                port = entry.portName;
            } else if (!portMonitor.empty() && !portMonitorFile.empty()) {
                CreateMonitorIppPort(entry.address, portMonitor, portMonitorFile, port);
            } else {
                CreateStandardTcpPort(entry.address, port);
            }
            if (HANDLE queue = AddRawQueue(entry.queueName, port, driverName, processorName))
                ClosePrinter(queue);
            else
                NoteFault(GetLastError());
        }
    } else if (context_.connectionType == CONN_USB && context_.modelConnected) {
        if (std::u16string_view(context_.chosenUsbPort).substr(0, 3) != u"USB")
            SetChosenUsbPort(context_, u"USB001");
        HANDLE queue = AddRawQueue(driverName, CutText(context_.chosenUsbPort, kFilePathChars), driverName, u"WinPrint");
        Progress(50);
        for (const ConfigEntry& id : hardwareIds)
            if (UpdateDriverForPlugAndPlayDevicesW(nullptr, id.text, infPath.c_str(), INSTALLFLAG_FORCE, nullptr))
                break;
        if (queue)
            ClosePrinter(queue);
    } else if (context_.connectionType == CONN_USB) {
        NoteFault(ERROR_NO_SUCH_DEVINST); // no printer plugged in: no queue
    }

    WCHAR destination[256] = {};
    SetupCopyOEMInfW(infPath.c_str(), nullptr, SPOST_PATH, SP_COPY_DELETESOURCE, destination, 256, nullptr, nullptr);
}

void CopyPrintProcessorFile() {
    const std::u16string name = DriverFileName(u"Pro");
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (name.empty() ||
        !GetPrintProcessorDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
        return;
    CopyFileWithRetry(PrinterDriverFolder({}) + u"\\" + name, std::u16string(folder) + u"\\" + name);
}
