// Ports and port monitors.
#include "platform/paths.h"
#include "platform/text.h"
#include "spooler_internal.h"

namespace platform::spooler {

namespace {

// A monitor counts as in use when a port whose monitor matches it is in use, or when any driver
// under any environment's "Drivers\Version-3" key names it in its "Monitor" value. Environments or
// drivers whose keys fail to open are skipped rather than failing the check.
bool MonitorInUse(const std::u16string& monitor) {
    for (const auto& port : AllPorts())
        if (EqualsNoCase(port.monitor, monitor) && PortInUse(port.name))
            return true;
    // A language monitor is in use while a driver names it.
    RegKey environments;
    if (RegKey::Open(kEnvironmentsKey, environments))
        for (const auto& env : environments.SubKeys()) {
            RegKey drivers;
            // Only each environment's Version-3 drivers key is searched. An environment without
            // that key adds no drivers to the check.
            if (!RegKey::Open(JoinKey(kEnvironmentsKey, env) + u"\\Drivers\\Version-3", drivers))
                continue;
            for (const auto& driver : drivers.SubKeys()) {
                RegKey key;
                if (RegKey::Open(JoinKey(JoinKey(kEnvironmentsKey, env) + u"\\Drivers\\Version-3", driver),
                                 key) &&
                    EqualsNoCase(key.StringOr(u"Monitor"), monitor))
                    return true;
            }
        }
    return false;
}

// The server name, level 2 and a non-null structure are checked before the structure is read. The
// names are then validated, and only inside Change is the registry consulted and the monitor key
// written with its Driver value.
DWORD DoAddMonitor(LPCWSTR pName, DWORD Level, LPBYTE pMonitors) {
    if (!IsLocalServer(pName))
        return ERROR_INVALID_NAME;
    if (Level != 2)
        return ERROR_INVALID_LEVEL;
    if (!pMonitors)
        return ERROR_INVALID_PARAMETER;
    const auto& info = *reinterpret_cast<const MONITOR_INFO_2W*>(pMonitors);
    std::u16string name = FromWide(info.pName), dll = FromWide(info.pDLLName);
    Environment env;
    // An environment that does not resolve ends the call with the code ResolveEnvironment gave.
    if (DWORD rc = ResolveEnvironment(info.pEnvironment, env); rc != ERROR_SUCCESS)
        return rc;
    // The monitor name becomes a registry key name, so a backslash would reach into another key.
    // The library name may hold no path separator, so it can only name a file directly in
    // System32, where MonitorXcv::Open looks for it.
    if (name.empty() || name.find(u'\\') != std::u16string::npos || dll.empty() ||
        dll.find_first_of(u"\\/") != std::u16string::npos)
        return ERROR_INVALID_PARAMETER;
    EnsureSpoolerState();
    return Change([&]() -> DWORD {
        // A name already registered is refused before any file is looked at, so reinstalling never
        // overwrites an existing Driver value.
        if (RegKey::Exists(MonitorKey(name)))
            return ERROR_PRINT_MONITOR_ALREADY_INSTALLED;
        std::error_code ec;
        // The Windows path is mapped to the host file. An empty mapping, or a path that is not a
        // regular file, gives ERROR_MOD_NOT_FOUND. The error_code overload reports a failed check
        // as false rather than throwing.
        auto host = HostPath(u"C:\\Windows\\System32\\" + dll);
        if (host.empty() || !std::filesystem::is_regular_file(host, ec))
            return ERROR_MOD_NOT_FOUND;
        RegKey key;
        LONG rc = ERROR_SUCCESS;
        // Create reports its failure through rc. Only after it succeeds is the Driver value
        // written, and that write's code becomes the result.
        if (RegKey::Create(MonitorKey(name), key, &rc))
            rc = key.SetString(u"Driver", dll);
        return static_cast<DWORD>(rc);
    });
}

DWORD DoDeleteMonitor(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pMonitorName) {
    if (!IsLocalServer(pName))
        return ERROR_INVALID_NAME;
    Environment env;
    if (DWORD rc = ResolveEnvironment(pEnvironment, env); rc != ERROR_SUCCESS)
        return rc;
    std::u16string name = FromWide(pMonitorName);
    // All of the name checks run inside Change. An empty name, one with a backslash, or one with
    // no key gives ERROR_UNKNOWN_PRINT_MONITOR. A monitor still in use is refused before its whole
    // key tree goes.
    return Change([&]() -> DWORD {
        if (name.empty() || name.find(u'\\') != std::u16string::npos || !RegKey::Exists(MonitorKey(name)))
            return ERROR_UNKNOWN_PRINT_MONITOR;
        if (MonitorInUse(name))
            return ERROR_PRINT_MONITOR_IN_USE;
        return static_cast<DWORD>(RegKey::DeleteTree(MonitorKey(name)));
    });
}

} // namespace

} // namespace platform::spooler

using namespace platform;
using namespace platform::spooler;

BOOL EnumPortsW(LPCWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                LPDWORD pcReturned) {
    return Finish(Guard([&]() -> DWORD {
        // pcReturned is checked and zeroed before anything else, so it reads 0 after every later
        // failure.
        if (!pcReturned)
            return RPC_X_NULL_REF_POINTER_VALUE;
        *pcReturned = 0;
        if (!IsLocalServer(pName))
            return ERROR_INVALID_NAME;
        if (Level != 1 && Level != 2)
            return ERROR_INVALID_LEVEL;
        std::vector<PortEntry> ports = AllPorts();
        std::size_t fixed = Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
        // The packer may run this lambda more than once (it measures, then fills). So it only
        // reads `ports` and writes through p, and every pass packs the same records and strings.
        DWORD rc = PackInto(pPort, cbBuf, pcbNeeded, fixed * ports.size(), [&](RecordPacker& p) -> DWORD {
            for (std::size_t i = 0; i < ports.size(); ++i) {
                if (Level == 1) {
                    p.Put(i, PORT_INFO_1W{p.Str(ports[i].name)});
                    continue;
                }
                PORT_INFO_2W info{};
                info.pPortName = p.Str(ports[i].name);
                info.pMonitorName = p.Str(ports[i].monitorReport);
                info.pDescription = p.Str(ports[i].description);
                // Every port is reported as a write port, whatever its monitor.
                info.fPortType = PORT_TYPE_WRITE;
                p.Put(i, info);
            }
            return ERROR_SUCCESS;
        });
        // The count is set only on success. When the buffer is too small, it stays 0.
        if (rc == ERROR_SUCCESS)
            *pcReturned = static_cast<DWORD>(ports.size());
        return rc;
    }));
}

BOOL AddMonitorW(LPCWSTR pName, DWORD Level, LPBYTE pMonitors) {
    return Finish(Guard([&] { return DoAddMonitor(pName, Level, pMonitors); }));
}

BOOL DeleteMonitorW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pMonitorName) {
    return Finish(Guard([&] { return DoDeleteMonitor(pName, pEnvironment, pMonitorName); }));
}
