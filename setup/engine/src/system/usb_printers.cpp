// Finding the package's USB printers and marking devices for reinstall.
#include "setup_engine/usb_printers.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/debug_log.h"
#include "platform/devices.h"
#include "platform/format.h"
#include "platform/guid.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "setup_engine/setup_config.h"

namespace {

// Caps in characters for the USB model table texts and the device paths read below.
constexpr std::size_t kModelTableChars = 129;
constexpr std::size_t kDevicePathChars = 259;

// A device list, destroyed when it goes.
class DeviceList {
public:
    // Owns a SetupDi device list and destroys it once.
    explicit DeviceList(HDEVINFO list) : list_(list) {}
    ~DeviceList() {
        if (IsValid())
            SetupDiDestroyDeviceInfoList(list_);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    // Both null and INVALID_HANDLE_VALUE count as no list, so the destructor skips them.
    bool IsValid() const { return list_ && list_ != reinterpret_cast<HDEVINFO>(-1); }
    HDEVINFO get() const { return list_; }

private:
    HDEVINFO list_;
};

std::u16string Cut(std::u16string_view text, std::size_t chars) {
    return std::u16string(text.substr(0, std::min(text.size(), chars)));
}

// Case is folded only for ASCII letters. For example, "usb\vid_" matches "USB\VID_04F9&..."; other
// characters must match exactly.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [&](char16_t a, char16_t b) { return lower(a) == lower(b); });
}

// The device path of the device's first USB printing interface; false when
// the interface or its detail cannot be read.
bool InterfacePath(HDEVINFO list, SP_DEVINFO_DATA& device, std::u16string& path) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    // Only the device's first USB printing interface, index 0, is used.
    if (!SetupDiEnumDeviceInterfaces(list, &device, &GUID_DEVINTERFACE_USBPRINT, 0, &data))
        return false;
    DWORD needed = 0;
    // The first call only asks for the size. It must fail with ERROR_INSUFFICIENT_BUFFER; any
    // other outcome counts as failure.
    if (SetupDiGetDeviceInterfaceDetailW(list, &data, nullptr, 0, &needed, nullptr) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    // A 64-bit buffer keeps the detail record aligned, with one spare element beyond the reported
    // size.
    std::vector<std::uint64_t> buffer(needed / sizeof(std::uint64_t) + 1);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
    // cbSize must be the size of the fixed structure, not of the buffer, because the API checks it
    // against the structure.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(list, &data, detail, needed, &needed, nullptr))
        return false;
    // The path's length in characters is the returned byte count minus the offset of DevicePath,
    // which bounds the length scan below.
    const std::size_t chars = (needed - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR);
    path = Cut(std::u16string_view(detail->DevicePath, platform::WideLength(detail->DevicePath, chars)),
               kDevicePathChars);
    return true;
}

// The "Port Number" of the interface's "Device Parameters", opened for
// reading only: looking must not create keys.
bool PortNumberOf(const std::u16string& devicePath, DWORD& number) {
    std::u16string changed = devicePath;
    // The path with its backslashes turned into "#" is used as the interface's subkey name under
    // its device class. Paths that contain "#dot4#" get no port number.
    std::replace(changed.begin(), changed.end(), u'\\', u'#');
    if (changed.find(u"#dot4#") != std::u16string::npos)
        return false;
    WCHAR guid[40] = {};
    // The interface class GUID in its braced text form names the device class key.
    StringFromGUID2(GUID_DEVINTERFACE_USBPRINT, guid, 40);
    std::u16string key = platform::Format(u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\%s\\%s\\#\\Device Parameters",
                                          std::u16string(guid), changed);
    HKEY parameters = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &parameters) != ERROR_SUCCESS)
        return false;
    BYTE data[4] = {};
    DWORD size = sizeof data;
    LONG rc = RegQueryValueExW(parameters, u"Port Number", nullptr, nullptr, data, &size);
    RegCloseKey(parameters);
    if (rc != ERROR_SUCCESS || size != sizeof data)
        return false;
    // The value must be exactly 4 bytes and is read as little-endian. For example, the bytes 01 00
    // 00 00 give port 1.
    number = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
             static_cast<DWORD>(data[3]) << 24;
    return true;
}

} // namespace

// Checks the instance id against each USB_Info entry of the configuration. An entry's text is an
// id prefix, and its ID attribute is the model name written to `modelName`. `modelName` is left
// unchanged when nothing matches.
bool MatchUsbModel(std::u16string_view instanceId, WCHAR* modelName) {
    ConfigEntryList entries;
    XmlGetElementList(u"/SERTUP_INFO/USB/USB_Info", "ID", entries);
    bool matched = false;
    for (const ConfigEntry& entry : entries) {
        std::u16string prefix = Cut(entry.text, kModelTableChars);
        // An empty prefix would claim every device of every maker.
        if (prefix.empty() || !StartsWithNoCase(instanceId, prefix))
            continue;
        platform::CopyTruncated(Cut(entry.attribute, kModelTableChars), modelName, kModelNameChars);
        matched = true; // the last match wins
    }
    return matched;
}

// Looks at no more than kMaxUsbPrinters present devices with a USB printing interface. Matching
// printers are appended to `printers`, which is not cleared first.
void EnumUsbPrinters(std::vector<UsbPrinter>& printers) {
    DeviceList list(SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                                         DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (!list.IsValid())
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; index < kMaxUsbPrinters && SetupDiEnumDeviceInfo(list.get(), index, &device); ++index) {
        WCHAR instanceId[512] = {};
        // A device whose instance id does not fit in 512 characters, or cannot be read, is
        // skipped.
        if (!SetupDiGetDeviceInstanceIdW(list.get(), &device, instanceId, 512, nullptr))
            continue;
        UsbPrinter printer{};
        if (!MatchUsbModel(instanceId, printer.modelName))
            continue;
        // A device whose interface cannot be read is left out; the others
        // are still looked at.
        std::u16string path;
        DWORD portNumber = 0;
        if (!InterfacePath(list.get(), device, path) || !PortNumberOf(path, portNumber))
            continue;
        // The port name is "USB" with the number in at least three digits; for example, port 1
        // gives "USB001".
        platform::FormatTo(printer.portName, kPortNameChars, u"USB%03d", portNumber);
        printers.push_back(printer);
        // Writes a debug line that ends with the port name found.
        OutputDebugStringW((u"判断成功，端口为：" + std::u16string(printer.portName)).c_str());
    }
}

bool SetDeviceReinstallFlag(std::u16string_view enumerator) {
    // An empty enumerator would name every device of the machine.
    if (enumerator.empty())
        return false;
    std::u16string name(enumerator);
    // With DIGCF_ALLCLASSES the class GUID is ignored, so every device of every class under this
    // enumerator is listed.
    DeviceList list(SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, name.c_str(), nullptr, DIGCF_ALLCLASSES));
    if (!list.IsValid())
        return false;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // Returns true only when each listed device was updated, including when there are none. The
    // first failure stops the loop, and devices updated before it keep the flag.
    for (DWORD index = 0; SetupDiEnumDeviceInfo(list.get(), index, &device); ++index) {
        DWORD size = 0;
        SetupDiGetDeviceRegistryPropertyW(list.get(), &device, SPDRP_CONFIGFLAGS, nullptr, nullptr, 0, &size);
        // A size of 0 means the device has no ConfigFlags value, and the whole call fails.
        if (size == 0)
            return false;
        std::vector<BYTE> flags(size);
        if (!SetupDiGetDeviceRegistryPropertyW(list.get(), &device, SPDRP_CONFIGFLAGS, nullptr, flags.data(), size,
                                               nullptr))
            return false;
        // CONFIGFLAG_REINSTALL lies in the value's low byte, which is the first byte of the
        // little-endian DWORD. All other flags are written back as read.
        flags[0] |= CONFIGFLAG_REINSTALL;
        if (!SetupDiSetDeviceRegistryPropertyW(list.get(), &device, SPDRP_CONFIGFLAGS, flags.data(), size))
            return false;
    }
    return true;
}
