// What the buses report of the devices plugged in: each device as it was
// plugged, kept in the machine database while it stays plugged. Removing a
// device's node (DIF_REMOVE) leaves the hardware where it is, so the next
// re-enumeration finds it again and gives it a fresh node without a driver,
// as Plug and Play does.
#pragma once

#include <string>
#include <vector>

#include "machine/machine_db.h"
#include "platform/devices.h"

namespace platform::devices {

// Inside a write transaction: the device is plugged in as `device` says, or
// no longer.
void KeepHardware(machine_db::Connection& c, const DeviceDefinition& device);
void ForgetHardware(machine_db::Connection& c, const std::u16string& instanceId);

// Every device plugged in, as it was plugged.
std::vector<DeviceDefinition> PluggedHardware();

} // namespace platform::devices
