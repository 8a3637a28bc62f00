// The uninstall worker's two sequences.
#include "setup_engine/uninstall_worker.h"

#include <algorithm>

#include "system/install_support.h"
#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/format.h"
#include "platform/known_folders.h"
#include "platform/spooler.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/printer_install.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/setup_system.h"
#include "setup_engine/still_image_service.h"
#include "setup_engine/uninstall_printers.h"
#include "setup_engine/uninstall_steps.h"
#include "setup_engine/usb_printers.h"

namespace {

constexpr std::size_t kNameChars = 255;

void DeleteQueue(const std::u16string& name) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.c_str(), &printer, &access))
        return;
    DebugOut(u" ====  DeletePrinter..... ==== ");
    DeletePrinter(printer);
    ClosePrinter(printer);
}

void SetReinstallFlags(std::u16string_view modelName, DWORD pauseMs) {
    const std::u16string flag = ConfigTextBy(u"/SERTUP_INFO/DEVICEFLAG/Flag", modelName);
    DebugOut(u"--- my Uninstall model :" + flag);
    if (!flag.empty()) {
        SetDeviceReinstallFlag(flag);
        SetDeviceReinstallFlag(flag + u"_Fax");
    }
    if (pauseMs)
        Sleep(pauseMs);
}

std::u16string KnownFolder(int csidl) {
    WCHAR path[MAX_PATH] = {};
    return SHGetFolderPathW(nullptr, csidl, nullptr, 0, path) == S_OK ? std::u16string(path) : std::u16string();
}

bool IsWindows8OrLater() {
    OsVersion version;
    return SetupSystem().GetVersion(version) && (version.major > 6 || (version.major == 6 && version.minor >= 2));
}

} // namespace

UninstallWorker::UninstallWorker(UninstallRequest request, UninstallNotify notify)
    : request_(std::move(request)), notify_(std::move(notify)) {}

void UninstallWorker::Progress(int percent) const {
    if (notify_)
        notify_(kUninstallProgress, percent);
}

DWORD UninstallWorker::Run() {
    if (request_.deleteAll)
        DeleteAll();
    else
        DeleteOnePrinter(request_.printerToDelete, request_.sameDriverCount, request_.driverToDelete);
    if (notify_)
        notify_(kUninstallDone, 0);
    return 0;
}

int UninstallWorker::DeleteOnePrinter(std::u16string_view printerName, DWORD sameDriverCount,
                                      std::u16string_view driverName) {
    const std::u16string printer = CutText(std::u16string(printerName), kNameChars);
    const std::u16string driver = CutText(std::u16string(driverName), kNameChars);
    Progress(5);
    DebugOut(u"The Prt Name : " + printer);
    DebugOut(u"The Drv Name : " + driver);
    Progress(20);
    DeleteQueue(printer);
    Progress(50);
    Sleep(200);
    for (const ModelEntry& model : request_.models)
        SetReinstallFlags(model.name, 80);
    if (IsMultiFuncModel() && sameDriverCount == 1)
        RemoveUsbPrintDevices(driver);
    Progress(80);
    Sleep(200);
    Progress(100);
    Sleep(200);
    return 1;
}

int UninstallWorker::DeleteAll() {
    Progress(5);
    RemovePackage();
    Progress(80);
    RemoveModelEntries();
    Sleep(2000);
    DeletePrinterUserData();
    DeleteFaxUserData();
    Sleep(2000);
    SetModelDeviceFlags();
    Progress(100);
    Sleep(200);
    return 1;
}

void UninstallWorker::SetModelDeviceFlags() {
    for (const ModelEntry& model : request_.models)
        SetReinstallFlags(model.name, 0);
}

// The queues whose driver is exactly one the product installed, and then
// those drivers, while the spooler runs.
void UninstallWorker::RemoveQueuesAndDrivers() {
    for (const UninstallPrinter& printer : ProductQueues(request_.models)) {
        queues_.push_back(printer.queueName);
        if (!printer.portName.empty())
            ports_.push_back(printer.portName);
        DeleteQueue(printer.queueName);
        DeletePrinterDriverExW(nullptr, std::u16string(InstallEnvironment()).c_str(), printer.driverName.c_str(),
                               DPD_DELETE_UNUSED_FILES, 0);
    }
}

void UninstallWorker::RemoveInfCopies() {
    RemoveOemInfCopies(ConfigText(u"/SERTUP_INFO/PriName/PriModel"), ConfigText(u"/SERTUP_INFO/InfInfo/Inf_Data"));
    Sleep(200);
    const std::u16string fax = ConfigText(u"/SERTUP_INFO/FaxName/FaxModel");
    const std::u16string faxInf = ConfigText(u"/SERTUP_INFO/FaxInfData/Inf_Data");
    if (!fax.empty() && !faxInf.empty())
        RemoveOemInfCopies(fax, faxInf);
}

void UninstallWorker::RemoveScannerParts() {
    ConfigEntryList scannerInfs;
    XmlGetElementList(u"/SERTUP_INFO/ScannerOem/oem_data", "ID", scannerInfs);
    for (const ConfigEntry& inf : scannerInfs)
        RemoveOemInfCopies(inf.attribute, inf.text);
    RemoveScannerUsbDevices();
    RemoveUsbPrintDevices(u"");
    DeleteScanToolShortcuts(request_.models);
    // The copied driver files go with the other driver files once the
    // spooler is stopped too (RemoveDriverFiles); the service stays stopped
    // until then.
    StopStillImageService();
    DebugOut(u"pause stisvc sucess");
    Sleep(1000);
    RemoveTwainFiles();
}

void UninstallWorker::RemovePackage() {
    const bool multiFunc = IsMultiFuncModel();
    ConfigEntryList processes;
    XmlGetElementList(u"/SERTUP_INFO/STOPPROCESS/files", "", processes);
    for (const ConfigEntry& process : processes) {
        KillProcessByName(process.text);
        Sleep(50);
    }
    Progress(20);
    RemoveQueuesAndDrivers();
    DeleteUnusedPorts(ports_);
    if (IsWindows8OrLater())
        UninstallUsbModelDevices();
    if (UsesDriverPackagePath() == 1) {
        UninstallDriverPackages();
        UninstallFaxPackage();
        UninstallScannerPackages();
    }
    Progress(30);
    RemoveInfCopies();
    if (multiFunc)
        RemoveScannerParts();
    Progress(40);
    DebugOut(u"delete PRT files start!");
    RemoveDriverFiles(request_.models);
    DebugOut(u"delete PRT files over!");
    DeleteProgramFiles();
    DeleteProductFolder(KnownFolder(CSIDL_APPDATA));
    DeleteProfileAppData();
    ConfigEntryList stores;
    XmlGetElementList(u"/SERTUP_INFO/STOREXP/Store_Info", "ID", stores);
    const std::u16string driverFolder = PrinterDriverFolder({});
    for (const ConfigEntry& store : stores)
        if (store.text[0] && !driverFolder.empty())
            DeleteFolderTree(JoinPath(driverFolder, store.text));
    Progress(50);
    if (multiFunc)
        StartStillImageService();
    DeleteProductFolder(WindowsFolder());
    const std::vector<std::u16string> drivers = ProductDriverNames(request_.models);
    DeleteDriverVersionKeys(drivers);
    DeletePrinterKeys(queues_);
    DeleteUserProductKey();
    DeleteMonitorRunValue();
    DeleteStartUpRunValues();
    if (multiFunc && IsNativeX64() == 1)
        DeleteWow64ProductKey();
    Progress(60);
    ConfigEntryList flags;
    XmlGetElementList(u"/SERTUP_INFO/DEVICEFLAG/Flag", "ID", flags);
    for (const ConfigEntry& flag : flags)
        if (flag.text[0])
            SetDeviceReinstallFlag(flag.text);
    DeletePrinterClassKeys(drivers);
    DeleteProductFolder(KnownFolder(CSIDL_PROGRAM_FILES));
    Progress(75);
}

void UninstallWorker::RemoveModelEntries() {
    DeleteProductFolder(SystemFolder());
    for (const ModelEntry& model : request_.models) {
        const std::u16string fax = ConfigTextBy(u"/SERTUP_INFO/FaxName/FaxModel", model.name);
        const std::u16string printer = ConfigTextBy(u"/SERTUP_INFO/PriName/PriModel", model.name);
        const int result = DeleteModelKeyParts(printer);
        DebugOut(platform::Format(u"***Delete %s returun is %d***", printer, result));
        DeleteModelKeyParts(fax);
        DeleteStartMenuGroup(model.name, startMenuPrograms_);
        DeleteModelKey(printer);
        DeleteModelKey(fax);
        DeleteUpdateToolKey(model.name);
        DeleteUninstallEntry(model.name);
        if (!IsMultiFuncModel())
            continue;
        for (const char16_t* controlSet : {u"ControlSet001", u"ControlSet002", u"CurrentControlSet"})
            DeleteScannerClassKeys(platform::Format(u"SYSTEM\\%s\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}",
                                                    std::u16string(controlSet)),
                                   model.name);
    }
    DEVINST root = 0;
    if (CM_Locate_DevNodeW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL) == CR_SUCCESS)
        CM_Reenumerate_DevNode(root, 0);
    Sleep(3000);
    RemoveEmptyProductFolders(startMenuPrograms_);
    DeleteUserProductKey();
}
