// The product's drivers, monitors, print processor and ports, and the
// driver files around a stop of the print spooler. The spooler removes
// drivers, monitors and processors only while it runs, and a driver file is
// free only while it is stopped: the calls come first, the files after.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "system/install_support.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/printer_ports.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/setup_system.h"
#include "setup_engine/uninstall_steps.h"
#include "system/xcv_session.h"

namespace {

// How long the removal waits for the spooler to stop or start.
constexpr ULONGLONG kSpoolerWaitLimitMs = 60000;

// The spooler service, closed when it goes.
class SpoolerService {
public:
    SpoolerService() : calls_(SetupSystem()) {
        manager_ = calls_.OpenServiceManager(SC_MANAGER_CONNECT);
        if (manager_)
            service_ = calls_.OpenService(manager_, platform::kSpoolerService,
                                          SERVICE_STOP | SERVICE_START | SERVICE_QUERY_STATUS);
    }
    ~SpoolerService() {
        if (service_)
            calls_.CloseServiceHandle(service_);
        if (manager_)
            calls_.CloseServiceHandle(manager_);
    }
    SpoolerService(const SpoolerService&) = delete;
    SpoolerService& operator=(const SpoolerService&) = delete;

    // The current state; 0 when it cannot be queried.
    DWORD State() {
        ServiceStatus status;
        return service_ && calls_.QueryServiceStatus(service_, status) ? status.currentState : 0;
    }
    bool Stop() {
        ServiceStatus status;
        return service_ && calls_.ControlService(service_, SERVICE_CONTROL_STOP, status) &&
               WaitFor(SERVICE_STOPPED, status);
    }
    bool Start() {
        ServiceStatus status;
        if (!service_ || (!calls_.StartService(service_) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING))
            return false;
        return calls_.QueryServiceStatus(service_, status) && WaitFor(SERVICE_RUNNING, status);
    }

private:
    // Sleeps the service's wait hints until it reports `state`, a query
    // fails or the limit is reached.
    bool WaitFor(DWORD state, ServiceStatus& status) {
        const ULONGLONG start = GetTickCount64();
        while (status.currentState != state) {
            if (GetTickCount64() - start > kSpoolerWaitLimitMs)
                return false;
            Sleep(std::clamp<DWORD>(status.waitHint, 1, 10000));
            if (!calls_.QueryServiceStatus(service_, status))
                return false;
        }
        return true;
    }

    SystemCalls& calls_;
    ServiceHandle manager_ = nullptr;
    ServiceHandle service_ = nullptr;
};

std::u16string FileNameOf(std::u16string_view text) { return std::u16string(text.substr(text.find_last_of(u'\\') + 1)); }

// The file names, folded for case, that the environment's drivers still name.
std::set<std::u16string> FilesOfRemainingDrivers(const std::u16string& environment) {
    std::set<std::u16string> files;
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, environment.data(), 3, nullptr, 0, &needed, &count);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    if (!EnumPrinterDriversW(nullptr, environment.data(), 3, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed,
                             &count))
        return files;
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        for (LPWSTR file : {drivers[i].pDriverPath, drivers[i].pDataFile, drivers[i].pConfigFile, drivers[i].pHelpFile})
            if (file && *file)
                files.insert(platform::FoldCase(FileNameOf(file)));
        for (LPCWSTR file = drivers[i].pDependentFiles; file && *file; file += std::u16string_view(file).size() + 1)
            files.insert(platform::FoldCase(FileNameOf(file)));
    }
    return files;
}

struct FileGroup {
    std::u16string folder; // without drive
    std::vector<std::u16string> names;
};

std::vector<FileGroup> FileGroups(std::u16string_view segment) {
    ConfigEntryList destinations;
    XmlSelectList(u"SERTUP_INFO/COPYFILES" + std::u16string(GetOsStyleSegment()) + std::u16string(segment), "ID",
                  destinations);
    std::vector<FileGroup> groups;
    for (const ConfigEntry& destination : destinations) {
        ConfigEntryList files;
        XmlSelectTexts(u"SERTUP_INFO/COPYFILES/sourcefile", destination.attribute, files);
        FileGroup group{destination.text, {}};
        for (const ConfigEntry& file : files)
            group.names.push_back(FileNameOf(file.text));
        groups.push_back(std::move(group));
    }
    return groups;
}

void DeleteGroupFiles(const std::vector<FileGroup>& groups, const std::u16string& drive,
                      const std::set<std::u16string>& inUse, DWORD pausePerFile, DWORD pausePerGroup) {
    for (const FileGroup& group : groups) {
        for (const std::u16string& name : group.names) {
            if (name.empty() || inUse.count(platform::FoldCase(name)))
                continue;
            DeleteFileW(JoinPath(JoinPath(drive, group.folder), name).c_str());
            if (pausePerFile)
                Sleep(pausePerFile);
        }
        Sleep(pausePerGroup);
    }
}

std::u16string PrintProcessorFolder(const std::u16string& environment) {
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    return GetPrintProcessorDirectoryW(nullptr, environment.data(), 1, reinterpret_cast<LPBYTE>(folder), sizeof folder,
                                       &needed)
               ? std::u16string(folder)
               : std::u16string();
}

// The product's own print processor through the spooler; the file of its
// library, when the processor is gone, else empty.
std::u16string DeleteOwnPrintProcessor(const std::u16string& environment) {
    const std::u16string name = ConfigText(u"/SERTUP_INFO/PONEMENT/processor");
    const std::u16string file = FileNameOf(ConfigTextBy(u"/SERTUP_INFO/DLL_NORMAL/source_dll", u"Pro"));
    // Without a library of its own the product prints through the system's processor.
    if (name.empty() || file.empty() || platform::EqualsNoCase(name, u"winprint"))
        return {};
    const std::u16string folder = PrintProcessorFolder(environment);
    if (folder.empty())
        return {};
    if (!DeletePrintProcessorW(nullptr, environment.c_str(), name.c_str()) &&
        GetLastError() != ERROR_UNKNOWN_PRINTPROCESSOR)
        return {};
    return JoinPath(folder, file);
}

std::vector<std::u16string> PortsInUse() {
    std::vector<std::u16string> ports;
    const LocalQueueList local = EnumLocalQueues();
    const PRINTER_INFO_2W* queues = local.queues;
    for (DWORD i = 0; i < local.count; ++i) {
        // A queue may print to several ports, separated by commas.
        std::u16string_view list = queues[i].pPortName ? queues[i].pPortName : u"";
        while (!list.empty()) {
            const std::size_t comma = list.find(u',');
            ports.emplace_back(platform::FoldCase(list.substr(0, comma)));
            list.remove_prefix(comma == std::u16string_view::npos ? list.size() : comma + 1);
        }
    }
    return ports;
}

} // namespace

void DeleteUnusedPorts(const std::vector<std::u16string>& portNames) {
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    if (portNames.empty() ||
        !EnumPortsW(nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count))
        return;
    const std::vector<std::u16string> inUse = PortsInUse();
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (const std::u16string& name : portNames) {
        if (std::find(inUse.begin(), inUse.end(), platform::FoldCase(name)) != inUse.end())
            continue;
        for (DWORD i = 0; i < count; ++i) {
            // The standard monitor reports its library as the monitor's name.
            if (!ports[i].pPortName || !platform::EqualsNoCase(ports[i].pPortName, name) || !ports[i].pMonitorName ||
                !platform::EqualsNoCase(ports[i].pMonitorName, u"TCPMON.DLL"))
                continue;
            XcvSession monitor(kStandardTcpMonitorAccess);
            DWORD status = 0;
            monitor.Send(u"DeletePort", DeletePortRecord(name), kXcvOutputBytes, status);
            break;
        }
    }
}

void RemoveDriverFiles(const std::vector<ModelEntry>& models) {
    const std::u16string environment(InstallEnvironment());
    const std::vector<FileGroup> common = FileGroups(u"/Common"), own = FileGroups(ProcessorSegment());
    const std::u16string languageMonitor = ConfigText(u"/SERTUP_INFO/PONEMENT/lmmonitor");
    const std::u16string portMonitor = ConfigText(u"/SERTUP_INFO/PONEMENT/tcpmonitor");
    const std::u16string drive = SystemDrive();

    SpoolerService spooler;
    const DWORD state = spooler.State();
    if (state == 0)
        return;
    if (state == SERVICE_RUNNING) {
        for (const ModelEntry& model : models) {
            Sleep(300);
            const std::u16string fax = ConfigTextBy(u"/SERTUP_INFO/FaxName/FaxModel", model.name);
            if (!fax.empty())
                DeletePrinterDriverExW(nullptr, environment.c_str(), fax.c_str(), DPD_DELETE_UNUSED_FILES, 0);
            Sleep(300);
            for (const std::u16string& driver :
                 {ConfigTextBy(u"/SERTUP_INFO/PriName/PriModel", model.name), std::u16string(model.name)})
                if (!driver.empty())
                    DeletePrinterDriverExW(nullptr, environment.c_str(), driver.c_str(), DPD_DELETE_UNUSED_FILES, 0);
        }
        for (const std::u16string& monitor : {languageMonitor, portMonitor})
            if (!monitor.empty())
                DeleteMonitorW(nullptr, environment.c_str(), monitor.c_str());
        const std::u16string processorFile = DeleteOwnPrintProcessor(environment);
        // What another driver still names stays, whoever copied it.
        const std::set<std::u16string> inUse = FilesOfRemainingDrivers(environment);
        if (spooler.Stop()) {
            DeleteGroupFiles(common, drive, inUse, 100, 70);
            DeleteGroupFiles(own, drive, inUse, 0, 50);
            if (!processorFile.empty())
                DeleteFileW(processorFile.c_str());
        }
    }
    Sleep(500);
    if (spooler.State() == SERVICE_STOPPED)
        spooler.Start();
}
