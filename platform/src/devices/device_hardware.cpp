#include "device_hardware.h"

#include "platform/bytes.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform::devices {
namespace {

using machine_db::Blob;
using machine_db::Connection;
using machine_db::Query;
using machine_db::Text;

const bool g_schema = (machine_db::AddSchema("CREATE TABLE IF NOT EXISTS device_hardware ("
                                             " instance TEXT PRIMARY KEY, definition BLOB NOT NULL)"),
                       true);

// A record is a list of texts and numbers, each text its length in units
// then the units, little-endian.
void PutText(ByteWriter& out, std::u16string_view text) {
    out.u32le(static_cast<std::uint32_t>(text.size()));
    out.u16string(text);
}

void PutTexts(ByteWriter& out, const std::vector<std::u16string>& texts) {
    out.u32le(static_cast<std::uint32_t>(texts.size()));
    for (const auto& text : texts)
        PutText(out, text);
}

// A text longer than the bytes left fails the reader.
std::u16string TakeText(ByteReader& in) { return in.u16string(in.u32le()); }

// Counts are checked against the bytes left: each item takes at least four.
std::uint32_t TakeCount(ByteReader& in) {
    const std::uint32_t count = in.u32le();
    if (count > in.remaining() / 4) {
        in.skip(in.remaining() + 1); // fails the reader
        return 0;
    }
    return count;
}

std::vector<std::u16string> TakeTexts(ByteReader& in) {
    std::vector<std::u16string> texts(TakeCount(in));
    for (auto& text : texts)
        text = TakeText(in);
    return texts;
}

std::vector<BYTE> Encode(const DeviceDefinition& device) {
    std::vector<BYTE> bytes;
    ByteWriter out(bytes);
    for (const std::u16string& text :
         {device.instanceId, GuidText(device.classGuid), device.className, device.description, device.manufacturer})
        PutText(out, text);
    PutTexts(out, device.hardwareIds);
    PutTexts(out, device.compatibleIds);
    out.u32le(device.configFlags);
    out.u32le(static_cast<std::uint32_t>(device.interfaces.size()));
    for (const auto& iface : device.interfaces) {
        PutText(out, GuidText(iface.classGuid));
        out.u32le(static_cast<std::uint32_t>(iface.dwordParameters.size()));
        for (const auto& [name, value] : iface.dwordParameters) {
            PutText(out, name);
            out.u32le(value);
        }
        out.u32le(static_cast<std::uint32_t>(iface.stringParameters.size()));
        for (const auto& [name, value] : iface.stringParameters) {
            PutText(out, name);
            PutText(out, value);
        }
    }
    return bytes;
}

bool Decode(const std::vector<BYTE>& bytes, DeviceDefinition& device) {
    ByteReader in(bytes.data(), bytes.size());
    device.instanceId = TakeText(in);
    bool guids = ParseGuid(TakeText(in), device.classGuid);
    device.className = TakeText(in);
    device.description = TakeText(in);
    device.manufacturer = TakeText(in);
    device.hardwareIds = TakeTexts(in);
    device.compatibleIds = TakeTexts(in);
    device.configFlags = in.u32le();
    device.interfaces.resize(TakeCount(in));
    for (auto& iface : device.interfaces) {
        guids = ParseGuid(TakeText(in), iface.classGuid) && guids;
        iface.dwordParameters.resize(TakeCount(in));
        for (auto& [name, value] : iface.dwordParameters) {
            name = TakeText(in);
            value = in.u32le();
        }
        iface.stringParameters.resize(TakeCount(in));
        for (auto& [name, value] : iface.stringParameters) {
            name = TakeText(in);
            value = TakeText(in);
        }
    }
    return in.ok() && in.atEnd() && guids && !device.instanceId.empty();
}

std::string KeyOf(const std::u16string& instanceId) { return ToUtf8(FoldCase(instanceId)); }

} // namespace

void KeepHardware(Connection& c, const DeviceDefinition& device) {
    const std::vector<BYTE> bytes = Encode(device);
    c.Exec("INSERT OR REPLACE INTO device_hardware (instance, definition) VALUES (?, ?)",
           {Text{KeyOf(device.instanceId)}, Blob{bytes}});
}

void ForgetHardware(Connection& c, const std::u16string& instanceId) {
    c.Exec("DELETE FROM device_hardware WHERE instance = ?", {Text{KeyOf(instanceId)}});
}

std::vector<DeviceDefinition> PluggedHardware() {
    std::vector<DeviceDefinition> devices;
    machine_db::Transact(machine_db::Access::Read, [&](Connection& c) -> DWORD {
        devices.clear(); // a transaction may run again
        Query q(c, "SELECT definition FROM device_hardware ORDER BY instance");
        while (q.Next()) {
            DeviceDefinition device;
            if (Decode(q.BlobAt(0), device))
                devices.push_back(std::move(device));
        }
        return ERROR_SUCCESS;
    });
    return devices;
}

} // namespace platform::devices
