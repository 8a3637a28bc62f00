#include "device_tree.h"

#include <algorithm>

#include "device_hardware.h"
#include "machine/machine_db.h"
#include "platform/text.h"
#include "platform/window_registry.h"

namespace platform::devices {
namespace {

using machine_db::Connection;
using machine_db::Query;
using machine_db::Text;

const bool g_schema = (machine_db::AddSchema("CREATE TABLE IF NOT EXISTS device_presence (instance TEXT PRIMARY KEY);"
                                             "CREATE TABLE IF NOT EXISTS device_counters ("
                                             " name TEXT PRIMARY KEY, value INTEGER NOT NULL)"),
                       true);

constexpr UINT kDeviceChangeMessage = 0x0219; // WM_DEVICECHANGE

// Every top-level window of the machine hears that the device tree changed.
DWORD TellWindows(DWORD result) {
    if (result == ERROR_SUCCESS)
        for (const SharedWindow& window : SharedWindows())
            PostToSharedWindow(window.hwnd, kDeviceChangeMessage, DBT_DEVNODES_CHANGED, 0);
    return result;
}

std::string presenceKey(const std::u16string& id) { return ToUtf8(FoldCase(id)); }

DWORD setPresent(const std::u16string& id, bool present) {
    return machine_db::Transact(machine_db::Access::Write, [&](Connection& c) -> DWORD {
        if (present)
            c.Exec("INSERT OR IGNORE INTO device_presence (instance) VALUES (?)", {Text{presenceKey(id)}});
        else
            c.Exec("DELETE FROM device_presence WHERE instance = ?", {Text{presenceKey(id)}});
        return ERROR_SUCCESS;
    });
}

std::u16string interfaceKeyOf(const std::u16string& instanceId, const GUID& classGuid) {
    std::u16string key = u"##?#" + instanceId + u"#" + GuidText(classGuid);
    std::replace(key.begin(), key.end(), u'\\', u'#');
    return key;
}

// Calls `take(class, key, device instance)` for every interface key of
// every interface class, or of `onlyClass` alone.
template <class Take> void forEachInterface(const GUID* onlyClass, Take take) {
    RegKey classes;
    if (!RegKey::Open(kDeviceClassesKey, classes))
        return;
    for (const auto& cls : classes.SubKeys()) {
        GUID guid;
        RegKey list;
        const std::u16string classKey = JoinKey(kDeviceClassesKey, cls);
        if (!ParseGuid(cls, guid) || (onlyClass && !(guid == *onlyClass)) || !RegKey::Open(classKey, list))
            continue;
        for (const auto& name : list.SubKeys()) {
            RegKey iface;
            const std::u16string key = JoinKey(classKey, name);
            if (RegKey::Open(key, iface))
                take(guid, key, iface.StringOr(u"DeviceInstance"));
        }
    }
}

// Deletes `path` and, while they are left empty, the keys above it up to `stop`.
void deleteUpTo(std::u16string path, const std::u16string& stop) {
    RegKey::DeleteTree(path);
    for (auto cut = path.rfind(u'\\'); cut != std::u16string::npos && cut > stop.size(); cut = path.rfind(u'\\')) {
        path.resize(cut);
        RegKey key;
        if (!RegKey::Open(path, key) || !key.SubKeys().empty() || !key.ValueNames().empty())
            return;
        RegKey::DeleteTree(path);
    }
}

} // namespace

std::u16string InstanceKey(const std::u16string& instanceId) { return JoinKey(kEnumKey, instanceId); }

std::vector<std::u16string> AllDevices() {
    std::vector<std::u16string> out;
    RegKey root;
    if (!RegKey::Open(kEnumKey, root))
        return out;
    for (const auto& enumerator : root.SubKeys()) {
        RegKey e;
        if (!RegKey::Open(JoinKey(kEnumKey, enumerator), e))
            continue;
        for (const auto& device : e.SubKeys()) {
            RegKey d;
            if (!RegKey::Open(JoinKey(JoinKey(kEnumKey, enumerator), device), d))
                continue;
            for (const auto& instance : d.SubKeys())
                out.push_back(enumerator + u"\\" + device + u"\\" + instance);
        }
    }
    return out;
}

bool DeviceExists(const std::u16string& instanceId) {
    return std::count(instanceId.begin(), instanceId.end(), u'\\') == 2 && RegKey::Exists(InstanceKey(instanceId));
}

PresentDevices::PresentDevices() {
    machine_db::Transact(machine_db::Access::Read, [&](Connection& c) -> DWORD {
        keys_.clear(); // a transaction may run again
        Query q(c, "SELECT instance FROM device_presence");
        while (q.Next())
            keys_.insert(q.TextAt(0));
        return ERROR_SUCCESS;
    });
}

bool PresentDevices::Contains(const std::u16string& instanceId) const { return keys_.count(presenceKey(instanceId)) != 0; }

bool IsPresent(const std::u16string& instanceId) {
    bool present = false;
    machine_db::Transact(machine_db::Access::Read, [&](Connection& c) -> DWORD {
        Query q(c, "SELECT 1 FROM device_presence WHERE instance = ?", {Text{presenceKey(instanceId)}});
        present = q.Next();
        return ERROR_SUCCESS;
    });
    return present;
}

bool EnumeratorMatches(const std::u16string& instanceId, std::u16string_view enumerator) {
    while (!enumerator.empty() && enumerator.back() == u'\\')
        enumerator.remove_suffix(1);
    if (enumerator.empty() || enumerator.size() > instanceId.size())
        return false;
    if (!EqualsNoCase(std::u16string_view(instanceId).substr(0, enumerator.size()), enumerator))
        return false;
    return enumerator.size() == instanceId.size() || instanceId[enumerator.size()] == u'\\';
}

bool ClassOf(const std::u16string& instanceId, GUID& classGuid) {
    RegKey key;
    return RegKey::Open(InstanceKey(instanceId), key) && ParseGuid(key.StringOr(u"ClassGUID"), classGuid);
}

std::vector<DeviceInterface> InterfacesOf(const std::u16string& instanceId, const GUID* onlyClass) {
    std::vector<DeviceInterface> out;
    forEachInterface(onlyClass, [&](const GUID& guid, const std::u16string& key, const std::u16string& device) {
        if (EqualsNoCase(device, instanceId))
            out.push_back({guid, key, DeviceInterfacePath(instanceId, guid)});
    });
    return out;
}

std::set<std::u16string> DevicesWithInterface(const GUID& interfaceClass) {
    std::set<std::u16string> out;
    forEachInterface(&interfaceClass, [&](const GUID&, const std::u16string&, const std::u16string& device) {
        out.insert(FoldCase(device));
    });
    return out;
}

DWORD RemoveDevice(const std::u16string& instanceId) {
    if (!DeviceExists(instanceId))
        return ERROR_NO_SUCH_DEVINST;
    return machine_db::Transact(machine_db::Access::Write, [&](Connection&) -> DWORD {
        for (const auto& iface : InterfacesOf(instanceId))
            deleteUpTo(iface.key, kDeviceClassesKey);
        RegKey key;
        if (RegKey::Open(InstanceKey(instanceId), key)) {
            std::u16string driver = key.StringOr(u"Driver");
            if (!driver.empty())
                deleteUpTo(JoinKey(kClassKey, driver), kClassKey);
        }
        deleteUpTo(InstanceKey(instanceId), kEnumKey);
        return setPresent(instanceId, false);
    });
}

} // namespace platform::devices

namespace platform {

using namespace devices;

std::u16string DeviceInterfacePath(const std::u16string& instanceId, const GUID& interfaceClass) {
    std::u16string id = instanceId;
    std::replace(id.begin(), id.end(), u'\\', u'#');
    std::u16string guid = GuidText(interfaceClass);
    return u"\\\\?\\" + id + u"#" + LowerCase(guid);
}

DWORD PlugDevice(const DeviceDefinition& device) {
    if (std::count(device.instanceId.begin(), device.instanceId.end(), u'\\') != 2 ||
        device.instanceId.find(u'#') != std::u16string::npos)
        return ERROR_INVALID_PARAMETER;
    return TellWindows(machine_db::Transact(machine_db::Access::Write, [&](Connection& c) -> DWORD {
        KeepHardware(c, device);
        RegKey key;
        LONG rc = ERROR_SUCCESS;
        if (!RegKey::Create(InstanceKey(device.instanceId), key, &rc))
            return static_cast<DWORD>(rc);
        auto multi = [&](const char16_t* name, const std::vector<std::u16string>& values) {
            return values.empty() ? LONG{ERROR_SUCCESS} : key.SetMultiString(name, values);
        };
        if ((rc = multi(u"HardwareID", device.hardwareIds)) || (rc = multi(u"CompatibleIDs", device.compatibleIds)) ||
            (rc = key.SetString(u"ClassGUID", LowerCase(GuidText(device.classGuid)))) ||
            (rc = key.SetString(u"Class", device.className)) ||
            (rc = key.SetString(u"DeviceDesc", device.description)) ||
            (rc = key.SetString(u"Mfg", device.manufacturer)) ||
            (rc = key.SetDword(u"ConfigFlags", device.configFlags)))
            return static_cast<DWORD>(rc);
        for (const auto& iface : device.interfaces) {
            std::u16string ifaceKey = JoinKey(JoinKey(kDeviceClassesKey, LowerCase(GuidText(iface.classGuid))),
                                              interfaceKeyOf(device.instanceId, iface.classGuid));
            RegKey ik, params;
            if (!RegKey::Create(ifaceKey, ik, &rc) ||
                (rc = ik.SetString(u"DeviceInstance", device.instanceId)) ||
                !RegKey::Create(ifaceKey + u"\\#\\Device Parameters", params, &rc))
                return static_cast<DWORD>(rc);
            for (const auto& [name, value] : iface.dwordParameters)
                if ((rc = params.SetDword(name.c_str(), value)))
                    return static_cast<DWORD>(rc);
            for (const auto& [name, value] : iface.stringParameters)
                if ((rc = params.SetString(name.c_str(), value)))
                    return static_cast<DWORD>(rc);
        }
        return setPresent(device.instanceId, true);
    }));
}

DWORD UnplugDevice(const std::u16string& instanceId) {
    const bool exists = DeviceExists(instanceId);
    const DWORD rc = machine_db::Transact(machine_db::Access::Write, [&](Connection& c) -> DWORD {
        ForgetHardware(c, instanceId); // also of a device whose node was removed
        return exists ? setPresent(instanceId, false) : ERROR_SUCCESS;
    });
    if (!exists)
        return rc == ERROR_SUCCESS ? static_cast<DWORD>(ERROR_NO_SUCH_DEVINST) : rc;
    return TellWindows(rc);
}

DWORD DeviceReenumerations() {
    DWORD count = 0;
    machine_db::Transact(machine_db::Access::Read, [&](Connection& c) -> DWORD {
        Query q(c, "SELECT value FROM device_counters WHERE name = 'reenumerations'");
        if (q.Next())
            count = static_cast<DWORD>(q.Int(0));
        return ERROR_SUCCESS;
    });
    return count;
}

namespace devices {
DWORD FindPluggedDevicesAgain() {
    DWORD result = ERROR_SUCCESS;
    for (const DeviceDefinition& device : PluggedHardware())
        if (!DeviceExists(device.instanceId))
            if (DWORD rc = PlugDevice(device); rc != ERROR_SUCCESS && result == ERROR_SUCCESS)
                result = rc;
    return result;
}

DWORD CountReenumeration() {
    return machine_db::Transact(machine_db::Access::Write, [&](Connection& c) -> DWORD {
        c.Exec("INSERT INTO device_counters (name, value) VALUES ('reenumerations', 1)"
               " ON CONFLICT(name) DO UPDATE SET value = value + 1");
        return ERROR_SUCCESS;
    });
}
} // namespace devices

} // namespace platform
