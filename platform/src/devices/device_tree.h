// The device tree: instance keys and interface keys in the registry,
// presence in the machine database. Functions return Windows error codes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "registry/reg_key.h"

namespace platform::devices {

inline constexpr const char16_t* kEnumKey = u"SYSTEM\\CurrentControlSet\\Enum";
inline constexpr const char16_t* kDeviceClassesKey = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses";
inline constexpr const char16_t* kClassKey = u"SYSTEM\\CurrentControlSet\\Control\\Class";

struct DeviceInterface {
    GUID classGuid{};
    std::u16string key;  // under DeviceClasses\{class}
    std::u16string path; // "\\?\..."
};

// Every device of the tree (three-level instance ids), in key order.
std::vector<std::u16string> AllDevices();
bool DeviceExists(const std::u16string& instanceId);
bool IsPresent(const std::u16string& instanceId);
std::u16string InstanceKey(const std::u16string& instanceId);
// The device's interfaces, of every class or of `onlyClass` alone.
std::vector<DeviceInterface> InterfacesOf(const std::u16string& instanceId, const GUID* onlyClass = nullptr);
// The case-folded instance ids of the devices with an interface of the
// class: one walk of its interface keys serves a whole device list.
std::set<std::u16string> DevicesWithInterface(const GUID& interfaceClass);

// The devices present at one moment: one query serves a whole device list.
class PresentDevices {
public:
    PresentDevices();
    bool Contains(const std::u16string& instanceId) const;

private:
    std::set<std::string> keys_;
};
// Whether `enumerator` names the device: its enumerator, its whole id or
// its first parts.
bool EnumeratorMatches(const std::u16string& instanceId, std::u16string_view enumerator);
bool ClassOf(const std::u16string& instanceId, GUID& classGuid);

// Removes the device, its interfaces and its driver key; keys left empty
// above them go too, so an unplugged fixture leaves the registry as it was.
// A device still plugged in is found again by the next re-enumeration.
DWORD RemoveDevice(const std::u16string& instanceId);
// The re-enumeration's finding: every device plugged in whose node was
// removed gets a fresh one, as its bus reports it (without a driver).
DWORD FindPluggedDevicesAgain();

DWORD CountReenumeration();

} // namespace platform::devices
