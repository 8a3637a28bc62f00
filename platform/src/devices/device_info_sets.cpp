// Device information sets: the SetupDi calls that list devices, their
// interfaces and properties, and remove them.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "device_tree.h"
#include "machine/machine_db.h"
#include "platform/handles.h"
#include "platform/text.h"

namespace platform::devices {
namespace {

struct Member {
    std::u16string instanceId;
    GUID classGuid{};
};

class DeviceInfoSet : public KernelObject {
public:
    std::vector<Member> members;
    GUID interfaceClass{};
    bool interfaces = false;
};

// Device reads kept while the machine's database stays as it was when they
// were read (no process has written since: the device tree and presence
// live there): the installer lists its USB printers at every start and
// every device change. By what was asked; a few lists at most.
template <class Value> class KeptReads {
public:
    // The kept answer to `key`, else `read()`'s (nullopt when it failed,
    // which is not kept).
    template <class Read> std::optional<Value> Get(const std::u16string& key, Read read) {
        const machine_db::StateStamp stamp = machine_db::CurrentStateStamp();
        if (stamp.valid) {
            std::lock_guard g(lock_);
            if (auto it = kept_.find(key); it != kept_.end() && it->second.first == stamp)
                return it->second.second;
        }
        std::optional<Value> value = read();
        if (value && stamp.valid) {
            std::lock_guard g(lock_);
            if (kept_.size() >= kMaxKept)
                kept_.clear();
            kept_.insert_or_assign(key, std::pair{stamp, *value});
        }
        return value;
    }

private:
    static constexpr std::size_t kMaxKept = 16;
    std::mutex lock_;
    std::map<std::u16string, std::pair<machine_db::StateStamp, Value>> kept_;
};

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

std::shared_ptr<DeviceInfoSet> SetOf(HDEVINFO list) { return LookupHandleAs<DeviceInfoSet>(list); }

bool KeptDeviceExists(const std::u16string& instanceId) {
    static auto& kept = *new KeptReads<bool>;
    return *kept.Get(FoldCase(instanceId), [&] { return std::optional{DeviceExists(instanceId)}; });
}

// The member a caller's SP_DEVINFO_DATA stands for (DevInst is its index + 1).
DWORD MemberOf(HDEVINFO list, PSP_DEVINFO_DATA device, std::shared_ptr<DeviceInfoSet>& set, Member*& member) {
    set = SetOf(list);
    if (!set)
        return ERROR_INVALID_HANDLE;
    if (!device || device->cbSize != sizeof(SP_DEVINFO_DATA))
        return ERROR_INVALID_USER_BUFFER;
    if (device->DevInst == 0 || device->DevInst > set->members.size() ||
        !KeptDeviceExists(set->members[device->DevInst - 1].instanceId))
        return ERROR_NO_SUCH_DEVINST;
    member = &set->members[device->DevInst - 1];
    return ERROR_SUCCESS;
}

struct PropertyValue {
    const char16_t* name;
    DWORD type;
    bool settable;
};

bool PropertyOf(DWORD property, PropertyValue& out) {
    static const std::pair<DWORD, PropertyValue> table[] = {
        {SPDRP_DEVICEDESC, {u"DeviceDesc", REG_SZ, false}},
        {SPDRP_HARDWAREID, {u"HardwareID", REG_MULTI_SZ, true}},
        {SPDRP_COMPATIBLEIDS, {u"CompatibleIDs", REG_MULTI_SZ, true}},
        {SPDRP_SERVICE, {u"Service", REG_SZ, false}},
        {SPDRP_CLASS, {u"Class", REG_SZ, false}},
        {SPDRP_CLASSGUID, {u"ClassGUID", REG_SZ, false}},
        {SPDRP_DRIVER, {u"Driver", REG_SZ, false}},
        {SPDRP_CONFIGFLAGS, {u"ConfigFlags", REG_DWORD, true}},
        {SPDRP_MFG, {u"Mfg", REG_SZ, false}},
        {SPDRP_FRIENDLYNAME, {u"FriendlyName", REG_SZ, true}},
        {SPDRP_LOCATION_INFORMATION, {u"LocationInformation", REG_SZ, true}},
    };
    for (const auto& [id, value] : table)
        if (id == property) {
            out = value;
            return true;
        }
    return false;
}

// Text data must be whole 16-bit units ending in a terminator (two for a
// list), and nothing past 64 KiB.
bool WellFormed(DWORD type, const BYTE* data, DWORD size) {
    constexpr DWORD kMaxPropertyBytes = 65536;
    if (!data || size > kMaxPropertyBytes)
        return false;
    if (type == REG_DWORD)
        return size == 4;
    if (size < 2 || size % 2)
        return false;
    auto unit = [&](DWORD i) { return static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8); };
    DWORD units = size / 2;
    if (unit(units - 1) != 0)
        return false;
    return type != REG_MULTI_SZ || (units >= 2 && unit(units - 2) == 0) || units == 1;
}

// The members of a device list as SetupDiGetClassDevsW asks for them. One
// read of the machine for the whole list, which sees the devices as they
// stand at one moment (and costs one transaction, not one per key).
// Presence and interfaces are read once for the whole list.
DWORD ReadMembers(const GUID* classGuid, LPCWSTR enumerator, DWORD flags, std::vector<Member>& members) {
    const bool all = flags & DIGCF_ALLCLASSES, interfaces = flags & DIGCF_DEVICEINTERFACE;
    const bool byInterface = interfaces && !all;
    return machine_db::Transact(machine_db::Access::Read, [&](machine_db::Connection&) -> DWORD {
        members.clear(); // a transaction may run again
        std::optional<PresentDevices> present;
        if (flags & DIGCF_PRESENT)
            present.emplace();
        const auto withInterface = byInterface ? DevicesWithInterface(*classGuid) : std::set<std::u16string>{};
        for (const auto& id : AllDevices()) {
            if (enumerator && *enumerator && !EnumeratorMatches(id, enumerator))
                continue;
            if (present && !present->Contains(id))
                continue;
            if (byInterface && !withInterface.count(FoldCase(id)))
                continue;
            GUID cls{};
            ClassOf(id, cls);
            if (!all && !interfaces && !(cls == *classGuid))
                continue;
            members.push_back({id, cls});
        }
        return ERROR_SUCCESS;
    });
}

// InterfacesOf and IsPresent, kept as the lists are.
std::vector<DeviceInterface> KeptInterfacesOf(const std::u16string& instanceId, const GUID& interfaceClass) {
    static auto& kept = *new KeptReads<std::vector<DeviceInterface>>;
    return *kept.Get(GuidText(interfaceClass) + u"|" + instanceId,
                     [&] { return std::optional{InterfacesOf(instanceId, &interfaceClass)}; });
}

bool KeptIsPresent(const std::u16string& instanceId) {
    static auto& kept = *new KeptReads<bool>;
    return *kept.Get(FoldCase(instanceId), [&] { return std::optional{IsPresent(instanceId)}; });
}

} // namespace
} // namespace platform::devices

using namespace platform;
using namespace platform::devices;

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HWND, DWORD flags) {
    bool all = flags & DIGCF_ALLCLASSES, interfaces = flags & DIGCF_DEVICEINTERFACE;
    if ((!classGuid && !all) || (flags & ~0x1Fu)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto set = std::make_shared<DeviceInfoSet>();
    set->interfaces = interfaces;
    if (classGuid)
        set->interfaceClass = *classGuid;
    static auto& kept = *new KeptReads<std::vector<Member>>;
    const std::u16string asked = (classGuid ? GuidText(*classGuid) : u"") + u"|" +
                                 std::u16string(1, static_cast<char16_t>(flags)) + u"|" +
                                 (enumerator ? std::u16string(enumerator) : u"");
    std::vector<Member> read;
    auto members = kept.Get(asked, [&]() -> std::optional<std::vector<Member>> {
        if (ReadMembers(classGuid, enumerator, flags, read) != ERROR_SUCCESS)
            return std::nullopt;
        return read;
    });
    set->members = members ? std::move(*members) : std::move(read);
    return InsertHandle(std::move(set));
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO list) {
    if (!SetOf(list))
        return Fail(ERROR_INVALID_HANDLE);
    RemoveHandle(list);
    return TRUE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO list, DWORD index, PSP_DEVINFO_DATA device) {
    auto set = SetOf(list);
    if (!set)
        return Fail(ERROR_INVALID_HANDLE);
    if (!device || device->cbSize != sizeof(SP_DEVINFO_DATA))
        return Fail(ERROR_INVALID_USER_BUFFER);
    if (index >= set->members.size())
        return Fail(ERROR_NO_MORE_ITEMS);
    device->ClassGuid = set->members[index].classGuid;
    device->DevInst = index + 1;
    device->Reserved = 0;
    return TRUE;
}

BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO list, PSP_DEVINFO_DATA device, LPWSTR id, DWORD size, LPDWORD required) {
    std::shared_ptr<DeviceInfoSet> set;
    Member* member = nullptr;
    if (DWORD rc = MemberOf(list, device, set, member))
        return Fail(rc);
    const std::u16string& text = member->instanceId;
    if (required)
        *required = static_cast<DWORD>(text.size() + 1);
    if (!id || size < text.size() + 1)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::copy(text.begin(), text.end(), id);
    id[text.size()] = 0;
    return TRUE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO list, PSP_DEVINFO_DATA device, const GUID* interfaceClass, DWORD index,
                                 PSP_DEVICE_INTERFACE_DATA data) {
    auto set = SetOf(list);
    if (!set)
        return Fail(ERROR_INVALID_HANDLE);
    if (!interfaceClass || !data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
        return Fail(!interfaceClass ? ERROR_INVALID_PARAMETER : ERROR_INVALID_USER_BUFFER);
    // The interfaces of one device, or of every device of the set in turn.
    DWORD seen = 0;
    for (std::size_t m = 0; m < set->members.size(); ++m) {
        if (device && device->DevInst != m + 1)
            continue;
        const std::u16string& id = set->members[m].instanceId;
        for (const auto& iface : KeptInterfacesOf(id, *interfaceClass)) {
            if (seen++ == index) {
                data->InterfaceClassGuid = iface.classGuid;
                data->Flags = KeptIsPresent(id) ? SPINT_ACTIVE : 0;
                data->Reserved = m + 1;
                return TRUE;
            }
        }
    }
    return Fail(ERROR_NO_MORE_ITEMS);
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO list, PSP_DEVICE_INTERFACE_DATA data,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size, LPDWORD required,
                                      PSP_DEVINFO_DATA device) {
    auto set = SetOf(list);
    if (!set)
        return Fail(ERROR_INVALID_HANDLE);
    if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || data->Reserved == 0 ||
        data->Reserved > set->members.size())
        return Fail(ERROR_INVALID_PARAMETER);
    const Member& member = set->members[data->Reserved - 1];
    std::u16string path = DeviceInterfacePath(member.instanceId, data->InterfaceClassGuid);
    DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + (path.size() + 1) * 2);
    if (required)
        *required = needed;
    if (detail && detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
        return Fail(ERROR_INVALID_USER_BUFFER);
    if (!detail || size < needed)
        return Fail(detail || size ? ERROR_INSUFFICIENT_BUFFER : ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * 2);
    if (device && device->cbSize == sizeof(SP_DEVINFO_DATA)) {
        device->ClassGuid = member.classGuid;
        device->DevInst = static_cast<DWORD>(data->Reserved);
    }
    return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO list, PSP_DEVINFO_DATA device, DWORD property, LPDWORD type,
                                       LPBYTE buffer, DWORD size, LPDWORD required) {
    std::shared_ptr<DeviceInfoSet> set;
    Member* member = nullptr;
    if (DWORD rc = MemberOf(list, device, set, member))
        return Fail(rc);
    std::vector<BYTE> data;
    DWORD stored = 0;
    if (property == SPDRP_ENUMERATOR_NAME) {
        std::u16string name = member->instanceId.substr(0, member->instanceId.find(u'\\'));
        for (char16_t c : name + u'\0') {
            data.push_back(static_cast<BYTE>(c));
            data.push_back(static_cast<BYTE>(c >> 8));
        }
        stored = REG_SZ;
    } else {
        PropertyValue value;
        if (!PropertyOf(property, value))
            return Fail(ERROR_INVALID_REG_PROPERTY);
        RegKey key;
        if (!RegKey::Open(InstanceKey(member->instanceId), key) || !key.Raw(value.name, stored, data))
            return Fail(ERROR_INVALID_DATA);
    }
    if (type)
        *type = stored;
    if (required)
        *required = static_cast<DWORD>(data.size());
    if (!buffer || size < data.size())
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, data.data(), data.size());
    return TRUE;
}

BOOL SetupDiSetDeviceRegistryPropertyW(HDEVINFO list, PSP_DEVINFO_DATA device, DWORD property, const BYTE* buffer,
                                       DWORD size) {
    std::shared_ptr<DeviceInfoSet> set;
    Member* member = nullptr;
    if (DWORD rc = MemberOf(list, device, set, member))
        return Fail(rc);
    PropertyValue value;
    if (!PropertyOf(property, value) || !value.settable)
        return Fail(ERROR_INVALID_REG_PROPERTY);
    RegKey key;
    if (!RegKey::Open(InstanceKey(member->instanceId), key))
        return Fail(ERROR_NO_SUCH_DEVINST);
    // No data deletes the property.
    if (!buffer && size == 0) {
        key.DeleteValue(value.name);
        return TRUE;
    }
    if (!WellFormed(value.type, buffer, size))
        return Fail(ERROR_INVALID_DATA);
    if (LONG rc = key.SetRaw(value.name, value.type, buffer, size))
        return Fail(static_cast<DWORD>(rc));
    return TRUE;
}

BOOL SetupDiRemoveDevice(HDEVINFO list, PSP_DEVINFO_DATA device) {
    std::shared_ptr<DeviceInfoSet> set;
    Member* member = nullptr;
    if (DWORD rc = MemberOf(list, device, set, member))
        return Fail(rc);
    if (DWORD rc = RemoveDevice(member->instanceId))
        return Fail(rc);
    return TRUE;
}

BOOL SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO list, PSP_DEVINFO_DATA device) {
    if (function != DIF_REMOVE)
        return Fail(ERROR_DI_DO_DEFAULT);
    return SetupDiRemoveDevice(list, device);
}

extern "C" BOOL DiUninstallDevice(HWND, HDEVINFO list, PSP_DEVINFO_DATA device, DWORD flags, BOOL* needReboot) {
    if (flags != 0)
        return Fail(ERROR_INVALID_FLAGS);
    if (needReboot)
        *needReboot = FALSE;
    return SetupDiRemoveDevice(list, device);
}

CONFIGRET CM_Locate_DevNodeW(PDEVINST devInst, LPCWSTR deviceId, ULONG flags) {
    if (!devInst)
        return CR_INVALID_POINTER;
    if (flags & ~0x7u)
        return CR_INVALID_FLAG;
    if (!deviceId || !*deviceId) {
        *devInst = 1; // the root
        return CR_SUCCESS;
    }
    auto all = AllDevices();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (EqualsNoCase(all[i], deviceId) && IsPresent(all[i])) {
            *devInst = static_cast<DEVINST>(i + 2);
            return CR_SUCCESS;
        }
    return CR_NO_SUCH_DEVNODE;
}

CONFIGRET CM_Reenumerate_DevNode(DEVINST devInst, ULONG flags) {
    if (devInst == 0)
        return CR_INVALID_DEVNODE;
    if (flags & ~0x7u)
        return CR_INVALID_FLAG;
    return FindPluggedDevicesAgain() == ERROR_SUCCESS && CountReenumeration() == ERROR_SUCCESS ? CR_SUCCESS
                                                                                                : CR_INVALID_DEVNODE;
}
