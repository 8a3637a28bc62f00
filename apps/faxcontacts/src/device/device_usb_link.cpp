#include "device/device_usb_link.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/guid.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kDevicePathChars = 259;
constexpr std::size_t kPortNameChars = 63;

// The device path of interface `index` of the list: nullopt past the last
// one or when its path cannot be read (the search ends), an empty path for
// one that cannot be enumerated (skipped).
std::optional<std::u16string> InterfacePathAt(HDEVINFO list, DWORD index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(list, nullptr, &GUID_DEVINTERFACE_USBPRINT, index, &data))
        return GetLastError() == ERROR_NO_MORE_ITEMS ? std::nullopt : std::optional<std::u16string>(u"");
    DWORD needed = 0;
    SetupDiGetDeviceInterfaceDetailW(list, &data, nullptr, 0, &needed, nullptr);
    std::vector<std::uint64_t> buffer(needed / sizeof(std::uint64_t) + 1);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (needed == 0 || !SetupDiGetDeviceInterfaceDetailW(list, &data, detail, needed, &needed, nullptr))
        return std::nullopt;
    const std::size_t chars = (needed - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR);
    return std::u16string(detail->DevicePath, platform::WideLength(detail->DevicePath, chars));
}

// "USBnnn" from the interface's "Port Number"; empty when the key or the
// value is missing.
std::u16string PortNameOf(const std::u16string& devicePath) {
    std::u16string changed = devicePath.substr(0, kDevicePathChars);
    std::replace(changed.begin(), changed.end(), u'\\', u'#');
    std::u16string key = platform::Format(u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\%s\\%s\\#\\Device Parameters",
                                          platform::GuidText(GUID_DEVINTERFACE_USBPRINT), changed);
    HKEY parameters = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &parameters) != ERROR_SUCCESS)
        return {};
    DWORD type = 0, number = 0, size = sizeof number;
    const LONG rc = RegQueryValueExW(parameters, u"Port Number", nullptr, &type, reinterpret_cast<LPBYTE>(&number), &size);
    RegCloseKey(parameters);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof number)
        return {};
    return platform::Format(u"USB%03d", static_cast<int>(number));
}

} // namespace

std::u16string FindUsbPrintInterface(const std::u16string& portName) {
    HDEVINFO list = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                                         DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (!list || list == INVALID_HANDLE_VALUE)
        return {};
    std::u16string found;
    for (DWORD index = 0;; ++index) {
        std::optional<std::u16string> path = InterfacePathAt(list, index);
        if (!path)
            break;
        std::u16string changed = path->substr(0, kDevicePathChars);
        std::replace(changed.begin(), changed.end(), u'\\', u'#');
        if (path->empty() || changed.find(u"#dot4#") != std::u16string::npos)
            continue;
        if (platform::EqualsNoCase(PortNameOf(*path), portName)) {
            found = *path;
            break;
        }
    }
    SetupDiDestroyDeviceInfoList(list);
    return found;
}

std::u16string UsbInterfaceOfPrinter(const std::u16string& printerName) {
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0, count = 0;
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return {};
    std::vector<std::uint64_t> buffer(needed / sizeof(std::uint64_t) + 1);
    auto* bytes = reinterpret_cast<LPBYTE>(buffer.data());
    if (!EnumPrintersW(flags, nullptr, 2, bytes, needed, &needed, &count))
        return {};
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(bytes);
    for (DWORD i = 0; i < count; ++i) {
        if (!printers[i].pPrinterName || printerName != printers[i].pPrinterName)
            continue;
        std::u16string port = printers[i].pPortName ? printers[i].pPortName : u"";
        port = port.substr(0, kPortNameChars);
        if (port.rfind(u"USB", 0) != 0)
            return {};
        return FindUsbPrintInterface(port);
    }
    return {};
}

bool UsbDeviceLink::Open(const std::u16string& interfacePath) {
    Close();
    if (interfacePath.empty())
        return false;
    HANDLE handle = CreateFileW(interfacePath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    handle_ = handle;
    {
        std::lock_guard lock(mutex_);
        readWanted_ = false;
        quit_ = false;
    }
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

DWORD UsbDeviceLink::Transfer(bool write, void* buffer, DWORD size) {
    OVERLAPPED o{};
    o.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    BOOL done = FALSE;
    DWORD error = ERROR_OPERATION_ABORTED;
    {
        // A read starts only while the link stays open, so Close's cancel
        // cannot miss it.
        std::unique_lock lock(mutex_, std::defer_lock);
        if (!write)
            lock.lock();
        if (write || !quit_) {
            done = write ? WriteFile(handle_, buffer, size, nullptr, &o) : ReadFile(handle_, buffer, size, nullptr, &o);
            error = done ? ERROR_SUCCESS : GetLastError();
        }
    }
    DWORD moved = 0;
    if (done || error == ERROR_IO_PENDING) {
        if (!done && WaitForSingleObject(o.hEvent, kUsbWaitMs) != WAIT_OBJECT_0)
            CancelIoEx(handle_, &o);
        // Waits for the cancel too, so nothing lands in the buffer later.
        if (!GetOverlappedResult(handle_, &o, &moved, TRUE))
            moved = 0;
    }
    CloseHandle(o.hEvent);
    return moved;
}

bool UsbDeviceLink::Send(std::span<const std::uint8_t> bytes) {
    if (!IsOpen())
        return false;
    while (!bytes.empty()) {
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF));
        const DWORD moved = Transfer(true, const_cast<std::uint8_t*>(bytes.data()), size);
        if (moved == 0)
            return false;
        bytes = bytes.subspan(moved);
    }
    return true;
}

void UsbDeviceLink::RequestRead() {
    {
        std::lock_guard lock(mutex_);
        readWanted_ = true;
    }
    wake_.notify_all();
}

void UsbDeviceLink::Close() {
    if (!IsOpen())
        return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        // Ends a read the reader waits on; no new one starts after this.
        CancelIoEx(handle_, nullptr);
    }
    wake_.notify_all();
    if (reader_.joinable())
        reader_.join();
    CloseHandle(handle_);
    handle_ = nullptr;
}

void UsbDeviceLink::ReadLoop() {
    std::vector<std::uint8_t> buffer(kUsbReadSize + 1);
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return readWanted_ || quit_; });
            if (quit_)
                return;
            readWanted_ = false;
        }
        const DWORD got = Transfer(false, buffer.data(), kUsbReadSize);
        if (got > 0) {
            sink_(std::span<const std::uint8_t>(buffer.data(), got));
            continue;
        }
        // Nothing came: ask again after a pause, unless the link closes.
        std::unique_lock lock(mutex_);
        if (platform::WaitClock(kUsbRetryMs).Wait(wake_, lock, [&] { return quit_; }))
            return;
        readWanted_ = true;
    }
}
