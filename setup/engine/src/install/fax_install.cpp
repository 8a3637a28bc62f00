// The fax side of the model and the package of the device's web service,
// around the printer queue step.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "system/install_support.h"
#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "setup_engine/driver_packages.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/printer_install.h"
#include "setup_engine/printer_ports.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/usb_printers.h"

namespace {

std::u16string FaxInf() { return ConfigTextBy(u"/SERTUP_INFO/INF/Infinpackage", u"FAX"); }
std::u16string FaxDriverName(std::u16string_view model) { return ConfigTextBy(u"/SERTUP_INFO/FaxName/FaxModel", model); }
std::u16string DriverFile(std::u16string_view id) { return ConfigTextBy(u"/SERTUP_INFO/DLL_NORMAL/source_dll", id); }

// ERROR_SUCCESS, or why the INF was not copied (an INF the system cannot
// read among the reasons).
DWORD CopyInfToStore(const std::u16string& infPath, DWORD style, std::size_t destinationChars) {
    std::u16string destination(destinationChars, u'\0');
    if (SetupCopyOEMInfW(infPath.c_str(), nullptr, SPOST_PATH, style, destination.data(),
                         static_cast<DWORD>(destinationChars), nullptr, nullptr))
        return ERROR_SUCCESS;
    return GetLastError();
}

// The file names of a '#'-separated list of the configuration.
std::vector<std::u16string> NamesIn(std::u16string_view list) {
    std::vector<std::u16string> names;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(u'#', start), list.size());
        if (end > start)
            names.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace

void InstallWorker::TakeBackFaxFiles() {
    // A name the printer's driver uses as well stays for the printer.
    std::set<std::u16string> printers;
    for (const char16_t* id : {u"DRV", u"DATA", u"UI"})
        printers.insert(platform::FoldCase(DriverFile(id)));
    for (const std::u16string& name : NamesIn(ConfigText(u"/SERTUP_INFO/PONEMENT/depfiles")))
        printers.insert(platform::FoldCase(name));
    std::vector<std::u16string> fax = NamesIn(ConfigText(u"/SERTUP_INFO/PONEMENT/faxdepfile"));
    fax.push_back(DriverFile(u"FaxDR"));
    fax.push_back(DriverFile(u"FaxProps"));
    const std::u16string folder = PrinterDriverFolder(InstallEnvironment());
    for (const std::u16string& name : fax)
        if (!name.empty() && !printers.count(platform::FoldCase(name)))
            DeleteFileW(JoinPath(folder, name).c_str());
}

int InstallWorker::InstallUsbFaxLegacy() {
    DebugOut(u"FAX Start ============");
    const std::u16string driver = FaxDriverName(context_.chosenModel);
    if (DriverFile(u"FaxDR").empty() || DriverFile(u"FaxProps").empty())
        return 0;
    const std::u16string inf = FaxInf();
    if (inf.empty())
        return 0;
    const std::u16string infPath = JoinPath(InstallFolderOf(context_.programFilesFolder), inf);
    const std::u16string hardwareId = ConfigTextBy(u"/SERTUP_INFO/FaxHID/FaxInfo", context_.chosenModel);
    if (ConfigText(u"/SERTUP_INFO/PONEMENT/faxdepfile").empty())
        return 0;
    DebugOut(u"FAX intsalling============");
    if (!driver.empty() && context_.modelConnected) {
        DebugOut(u"This is Fax model");
        std::vector<UsbPrinter> printers;
        EnumUsbPrinters(printers);
        BOOL reboot = FALSE;
        // Without a fax device plugged in there is nothing to update: it
        // gets its driver from the INF store when it comes.
        if (!printers.empty() &&
            !UpdateDriverForPlugAndPlayDevicesW(nullptr, hardwareId.c_str(), infPath.c_str(), INSTALLFLAG_FORCE,
                                                &reboot) &&
            GetLastError() != ERROR_NO_SUCH_DEVINST)
            NoteFaxFault(GetLastError());
    }
    NoteFaxFault(CopyInfToStore(infPath, SP_COPY_DELETESOURCE, 256));
    DebugOut(u"FAX  over============");
    return 1;
}

void InstallWorker::InstallUsbFaxPackage() {
    const std::u16string inf = FaxInf();
    if (inf.empty())
        return;
    const std::u16string folder = InstallFolderOf(context_.programFilesFolder);
    const std::u16string infPath = JoinPath(folder, inf);
    DriverPackageLibrary library(folder, 259);
    if (!library.IsLoaded() || !library.preinstall || !library.install) {
        NoteFaxFault(ERROR_MOD_NOT_FOUND);
        return;
    }
    library.preinstall(infPath.c_str(), DRIVER_PACKAGE_FORCE);
    Sleep(300);
    BOOL reboot = FALSE;
    const DWORD installed = library.install(infPath.c_str(), DRIVER_PACKAGE_FORCE, nullptr, &reboot);
    if (installed != ERROR_NO_SUCH_DEVINST) {
        // The plugged fax device got its driver and queue, or the package
        // was refused (an INF the system cannot read) and it got neither,
        // nor the files copied for it.
        NoteFaxFault(installed);
        if (installed != ERROR_SUCCESS)
            TakeBackFaxFiles();
        return;
    }
    // No fax device is present: each model's fax device gets its driver when it is.
    ConfigEntryList models;
    XmlGetElementList(u"/SERTUP_INFO/FaxName/FaxModel", "ID", models);
    for (const ConfigEntry& model : models)
        SetDeviceReinstallFlag(ConfigTextBy(u"/SERTUP_INFO/DEVICEFLAG/Flag", model.attribute) + u"_Fax");
}

void InstallWorker::InstallEwsPackage() {
    const std::u16string hardwareId = ConfigTextBy(u"/SERTUP_INFO/EWSHID/EWSHIDINFO", context_.chosenModel);
    const std::u16string inf = ConfigTextBy(u"/SERTUP_INFO/INF/Infinpackage", u"EWS");
    if (hardwareId.empty() || inf.empty())
        return;
    const std::u16string infPath = CutText(JoinPath(InstallFolderOf(context_.programFilesFolder), inf), 259);
    BOOL reboot = FALSE;
    if (context_.modelConnected)
        UpdateDriverForPlugAndPlayDevicesW(nullptr, hardwareId.c_str(), infPath.c_str(), INSTALLFLAG_FORCE, &reboot);
    CopyInfToStore(infPath, SP_COPY_NEWER, 1024);
}

void InstallWorker::NoteFaxFault(DWORD error) {
    if (faxFault_ != ERROR_SUCCESS || error == ERROR_SUCCESS)
        return;
    faxFault_ = error;
    DebugOut(u"the fax function is not installed, error " + platform::ToUtf16(std::to_string(error)));
}

void InstallWorker::InstallNetworkFax() {
    const std::u16string driverFolder = PrinterDriverFolder(InstallEnvironment());
    const std::u16string dependent = ConfigText(u"/SERTUP_INFO/PONEMENT/faxdepfile");
    const std::u16string render = DriverFile(u"FaxDR"), props = DriverFile(u"FaxProps");
    std::u16string driverName = FaxDriverName(context_.chosenModel);
    const std::u16string inf = FaxInf();
    if (dependent.empty() || render.empty() || props.empty() || driverName.empty())
        return;
    // The driver package goes into the system's INF store first: a package
    // the system refuses (its INF damaged) leaves the fax without driver,
    // port or queue, where a queue made first would be left without it.
    if (!inf.empty() && context_.connectionType == CONN_NET) {
        Sleep(200);
        const DWORD copied =
            CopyInfToStore(JoinPath(InstallFolderOf(context_.programFilesFolder), inf), SP_COPY_DELETESOURCE, 256);
        if (copied != ERROR_SUCCESS && copied != ERROR_FILE_EXISTS) {
            NoteFaxFault(copied);
            TakeBackFaxFiles();
            return;
        }
    }
    const DriverRecordTexts record{driverName, std::u16string(InstallEnvironment()), driverFolder + u"\\" + render,
                                   driverFolder + u"\\" + props, driverFolder + u"\\" + props, dependent, {}};
    for (const NetInstallEntry& entry : context_.netInstallList) {
        Sleep(300);
        AddDriverRecord(record);
        DebugOut(platform::Format(u"=== AddPrinterDriver error : %d  ===", static_cast<int>(GetLastError())));
        const std::u16string address = CutText(entry.address, 48);
        const std::u16string monitorName = ConfigText(u"/SERTUP_INFO/PONEMENT/tcpmonitor");
        const std::u16string monitorFile = DriverFile(u"Tcp");
        std::u16string processor = ConfigText(u"/SERTUP_INFO/PONEMENT/processor");
        std::u16string port;
        if (!monitorName.empty() && !monitorFile.empty())
            CreateMonitorIppPort(address, monitorName, monitorFile, port);
        else
            CreateStandardTcpPort(address, port);
        Sleep(200);
        const std::u16string_view queue = entry.queueName;
        std::u16string faxQueue = driverName + std::u16string(queue.substr(queue.size() > 5 ? queue.size() - 5 : 0));
        HANDLE printer = AddRawQueue(faxQueue, port, driverName, processor);
        const DWORD added = GetLastError();
        DebugOut(platform::Format(u"=== AddPrinter error : %d  ===", static_cast<int>(added)));
        if (printer)
            ClosePrinter(printer);
        else if (added != ERROR_PRINTER_ALREADY_EXISTS) // an earlier install's queue stays as it is
            NoteFaxFault(added);
    }
}
