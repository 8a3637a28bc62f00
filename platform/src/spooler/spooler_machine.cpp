// The spooler state every Windows machine starts with, and the machine's
// ports as the monitors keep them.
#include <atomic>
#include <cstdint>

#include "machine/machine_db.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "spooler_internal.h"

namespace platform::spooler {

namespace {

// Seeding is checked on every spooler call, inside and outside the machine's
// transactions, so it takes no lock of its own: a lock here, taken both
// before and inside the database's, ordered the two locks both ways.
// `machineGeneration` moves with every switch of machine; the state counts
// as seeded for the generation it was seeded in.
std::atomic<std::uint64_t> machineGeneration{1};
std::atomic<std::uint64_t> seededGeneration{0};

DWORD Seed() {
    RegKey key;
    LONG rc = ERROR_SUCCESS;
    auto monitor = [&](const char16_t* name, const char16_t* dll) {
        if (RegKey::Create(MonitorKey(name), key, &rc))
            rc = key.SetString(u"Driver", dll);
        return rc;
    };
    if (monitor(kLocalMonitor, u"localspl.dll") || monitor(kTcpMonitor, u"tcpmon.dll") ||
        monitor(kUsbMonitor, u"usbmon.dll"))
        return static_cast<DWORD>(rc);
    if (!RegKey::Create(JoinKey(MonitorKey(kTcpMonitor), u"Ports"), key, &rc))
        return static_cast<DWORD>(rc);
    if (!RegKey::Create(kLocalPortsKey, key, &rc))
        return static_cast<DWORD>(rc);
    for (const char16_t* port : {u"LPT1:", u"COM1:", u"FILE:"})
        if ((rc = key.SetString(port, u"")) != ERROR_SUCCESS)
            return static_cast<DWORD>(rc);
    for (const char16_t* envName : {u"Windows x64", u"Windows NT x86"}) {
        Environment env;
        ResolveEnvironment(envName, env);
        if (!RegKey::Create(JoinKey(kEnvironmentsKey, env.name), key, &rc) ||
            (rc = key.SetString(u"Directory", env.folder)) != ERROR_SUCCESS)
            return static_cast<DWORD>(rc);
        if (!RegKey::Create(DriversKey(env), key, &rc))
            return static_cast<DWORD>(rc);
        if (!RegKey::Create(PrintProcessorKey(env, u"winprint"), key, &rc) ||
            (rc = key.SetString(u"Driver", u"winprint.dll")) != ERROR_SUCCESS)
            return static_cast<DWORD>(rc);
    }
    return RegKey::Create(kPrintersKey, key, &rc) ? ERROR_SUCCESS : static_cast<DWORD>(rc);
}

void MakeFolders() {
    std::error_code ec;
    for (const char16_t* envName : {u"Windows x64", u"Windows NT x86"}) {
        Environment env;
        ResolveEnvironment(envName, env);
        std::filesystem::create_directories(HostPath(DriverDirectory(env) + u"\\3"), ec);
        std::filesystem::create_directories(HostPath(PrintProcessorDirectory(env)), ec);
    }
    std::filesystem::create_directories(HostPath(SpoolDirectory()), ec);
}

} // namespace

void EnsureSpoolerState() {
    static int hook = AddMachineResetHook([] { ++machineGeneration; });
    (void)hook;
    const std::uint64_t generation = machineGeneration.load();
    if (seededGeneration.load() == generation)
        return;
    if (!RegKey::Exists(MonitorKey(kUsbMonitor))) {
        if (machine_db::Transact(machine_db::Access::Write, [](machine_db::Connection&) {
                // Another thread or process may have seeded meanwhile.
                return RegKey::Exists(MonitorKey(kUsbMonitor)) ? ERROR_SUCCESS : Seed();
            }) != ERROR_SUCCESS)
            return; // tried again on the next call
    }
    MakeFolders();
    seededGeneration.store(generation);
}

namespace {

// The ports of each source, in the order AllPorts lists the sources.
std::vector<PortEntry> LocalPorts(const RegKey& localPorts) {
    std::vector<PortEntry> ports;
    for (const auto& name : localPorts.ValueNames())
        ports.push_back({name, kLocalMonitor, kLocalMonitor, kLocalMonitor});
    return ports;
}

std::vector<PortEntry> MonitorPorts(const std::u16string& monitor, const RegKey& portsKey) {
    std::vector<PortEntry> ports;
    bool tcp = EqualsNoCase(monitor, kTcpMonitor);
    // The standard TCP/IP monitor reports its library, not its name.
    for (const auto& port : portsKey.SubKeys())
        ports.push_back({port, monitor, tcp ? u"TCPMON.DLL" : monitor, monitor});
    return ports;
}

std::vector<PortEntry> UsbPorts() {
    std::vector<PortEntry> ports;
    RegKey key;
    if (RegKey::Open(kUsbPortClass, key)) {
        for (const auto& device : key.SubKeys()) {
            RegKey params;
            if (!RegKey::Open(std::u16string(kUsbPortClass) + u"\\" + device + u"\\#\\Device Parameters",
                              params))
                continue;
            auto name = params.String(u"Port Name");
            if (name && !name->empty())
                ports.push_back({*name, kUsbMonitor, kUsbMonitor,
                                 params.StringOr(u"Port Description", u"Virtual printer port for USB")});
        }
    }
    return ports;
}

std::u16string PortsKeyOf(const std::u16string& monitor) { return JoinKey(MonitorKey(monitor), u"Ports"); }

// The first entry named `name` (without case) in `ports`.
bool Pick(std::vector<PortEntry>&& ports, const std::u16string& name, PortEntry& port) {
    for (auto& p : ports)
        if (EqualsNoCase(p.name, name)) {
            port = std::move(p);
            return true;
        }
    return false;
}

} // namespace

std::vector<PortEntry> AllPorts() {
    EnsureSpoolerState();
    std::vector<PortEntry> ports;
    RegKey key;
    if (RegKey::Open(kLocalPortsKey, key))
        ports = LocalPorts(key);
    if (RegKey::Open(kMonitorsKey, key)) {
        for (const auto& monitor : key.SubKeys()) {
            RegKey portsKey;
            if (!RegKey::Open(PortsKeyOf(monitor), portsKey))
                continue;
            auto more = MonitorPorts(monitor, portsKey);
            ports.insert(ports.end(), more.begin(), more.end());
        }
    }
    auto usb = UsbPorts();
    ports.insert(ports.end(), usb.begin(), usb.end());
    return ports;
}

// The port AllPorts would give first under this name, found without listing
// every source: a source is listed only when it holds the name (a value or
// key of that name), for the case the name is stored in.
bool FindPort(const std::u16string& name, PortEntry& port) {
    EnsureSpoolerState();
    RegKey key;
    DWORD type = 0;
    std::vector<BYTE> data;
    if (RegKey::Open(kLocalPortsKey, key) && key.Raw(name.c_str(), type, data) &&
        Pick(LocalPorts(key), name, port))
        return true;
    // A name with a separator is no key of a monitor's ports.
    if (!name.empty() && name.find(u'\\') == std::u16string::npos && RegKey::Open(kMonitorsKey, key)) {
        for (const auto& monitor : key.SubKeys()) {
            RegKey portsKey;
            if (RegKey::Exists(JoinKey(PortsKeyOf(monitor), name)) && RegKey::Open(PortsKeyOf(monitor), portsKey) &&
                Pick(MonitorPorts(monitor, portsKey), name, port))
                return true;
        }
    }
    return Pick(UsbPorts(), name, port);
}

bool PortInUse(const std::u16string& port) {
    RegKey printers;
    if (!RegKey::Open(kPrintersKey, printers))
        return false;
    for (const auto& printer : printers.SubKeys()) {
        RegKey key;
        if (RegKey::Open(PrinterKey(printer), key) && EqualsNoCase(key.StringOr(u"Port"), port))
            return true;
    }
    return false;
}

} // namespace platform::spooler
