// The driver-package installation library the machine provides: a code
// library a package carries beside its installer and loads by file name.
// Packages go into the driver store (a folder per package under
// C:\Windows\System32\DriverStore\FileRepository holding the INF and the
// files it lists) and, as an oemN.inf copy, into the INF folder.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/profile_strings.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"

#define DRIVER_PACKAGE_REPAIR 0x00000001
#define DRIVER_PACKAGE_SILENT 0x00000002
#define DRIVER_PACKAGE_FORCE 0x00000004
#define DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT 0x00000008
#define DRIVER_PACKAGE_LEGACY_MODE 0x00000010
#define DRIVER_PACKAGE_DELETE_FILES 0x00000020

using namespace platform;

namespace {

constexpr const char16_t* kRepository = u"C:\\Windows\\System32\\DriverStore\\FileRepository";

std::u16string FolderOf(const std::u16string& path) { return path.substr(0, path.find_last_of(u'\\')); }
std::u16string NameOf(const std::u16string& path) { return path.substr(path.find_last_of(u'\\') + 1); }

bool ReadAll(const std::u16string& path, std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    bytes.clear();
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(f);
    return true;
}

// The store folder of a package: its INF name and a digest of its text.
bool StoreInfPath(const std::u16string& inf, std::u16string& storeInf) {
    std::string bytes;
    if (!ReadAll(inf, bytes))
        return false;
    std::uint64_t digest = 1469598103934665603ull;
    for (unsigned char b : bytes)
        digest = (digest ^ b) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    std::u16string name = LowerCase(NameOf(inf));
    storeInf = std::u16string(kRepository) + u"\\" + name + u"_amd64_" + ToUtf16(hex) + u"\\" + name;
    return true;
}

// A package is in the store once its folder is: a preinstall cut off before
// its INF was copied leaves the folder alone, and removing the package must
// still take it away.
bool InStore(const std::u16string& path) {
    std::u16string repository = FoldCase(std::u16string(kRepository) + u"\\");
    const DWORD folder = GetFileAttributesW(FolderOf(path).c_str());
    return FoldCase(path).rfind(repository, 0) == 0 && FolderOf(path).size() > repository.size() &&
           folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD Preinstall(const std::u16string& inf, std::u16string& storeInf, InfPackage& package) {
    if (DWORD rc = ReadInfPackage(inf, package))
        return rc;
    WCHAR oem[MAX_PATH];
    if (!SetupCopyOEMInfW(inf.c_str(), nullptr, SPOST_PATH, 0, oem, MAX_PATH, nullptr, nullptr))
        return GetLastError();
    if (!StoreInfPath(inf, storeInf))
        return ERROR_FILE_NOT_FOUND;
    std::u16string folder = FolderOf(storeInf);
    std::error_code ec;
    std::filesystem::create_directories(HostPath(folder), ec);
    if (!CopyFileW(inf.c_str(), storeInf.c_str(), FALSE))
        return GetLastError();
    for (const auto& file : package.sourceFiles) {
        std::u16string from = FolderOf(inf) + u"\\" + file;
        if (GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES &&
            !CopyFileW(from.c_str(), (folder + u"\\" + file).c_str(), FALSE))
            return GetLastError(); // a full disk: the package is not whole in the store
    }
    return ERROR_SUCCESS;
}

std::u16string Arg(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// A device's registry property as text (the first string of a list).
std::u16string DeviceText(HDEVINFO list, SP_DEVINFO_DATA& device, DWORD property) {
    WCHAR text[512] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(list, &device, property, nullptr, reinterpret_cast<BYTE*>(text),
                                           sizeof text - sizeof(WCHAR), nullptr))
        return {};
    return text;
}

// Whether a local queue prints on `port` with `driver`.
bool HasQueue(const std::u16string& port, const std::u16string& driver) {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed,
                       &count))
        return false;
    for (DWORD i = 0; i < count; ++i) {
        const PRINTER_INFO_2W& queue = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())[i];
        if (queue.pPortName && queue.pDriverName && EqualsNoCase(queue.pPortName, port) &&
            EqualsNoCase(queue.pDriverName, driver))
            return true;
    }
    return false;
}

// A queue name no queue has yet: the driver's name, then "(Copy n)".
std::u16string FreeQueueName(const std::u16string& driver) {
    std::u16string name = driver;
    for (int copy = 1; copy < 100; ++copy) {
        HANDLE queue = nullptr;
        if (!OpenPrinterW(name.data(), &queue, nullptr))
            return name;
        ClosePrinter(queue);
        name = driver + u" (Copy " + ToUtf16(std::to_string(copy)) + u")";
    }
    return {};
}

// Plug and Play sets up a USB printer it has bound a printer driver to, as
// Windows does: the driver from the package in the store, and a queue on
// the printer's USB port (the last part of its instance id, "USB001").
void AddQueuesForBoundPrinters(const std::u16string& storeInf, const std::vector<std::u16string>& hardwareIds) {
    HDEVINFO list = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, u"USBPRINT", nullptr, DIGCF_PRESENT);
    if (list == INVALID_HANDLE_VALUE || !list)
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(list, index, &device); ++index) {
        // Bound by its first hardware id or its first compatible one, as
        // the package's models may name either.
        const std::u16string hardwareId = DeviceText(list, device, SPDRP_HARDWAREID),
                             compatibleId = DeviceText(list, device, SPDRP_COMPATIBLEIDS);
        if (std::none_of(hardwareIds.begin(), hardwareIds.end(), [&](const std::u16string& id) {
                return EqualsNoCase(id, hardwareId) || EqualsNoCase(id, compatibleId);
            }))
            continue;
        WCHAR instance[512] = {};
        if (!SetupDiGetDeviceInstanceIdW(list, &device, instance, 511, nullptr))
            continue;
        const std::u16string id = instance, driver = DeviceText(list, device, SPDRP_DEVICEDESC);
        std::u16string port = id.substr(id.find_last_of(u"&\\") + 1);
        if (driver.empty() || LowerCase(port).rfind(u"usb", 0) != 0 || HasQueue(port, driver))
            continue;
        if (InstallPrinterDriverFromPackageW(nullptr, storeInf.c_str(), driver.c_str(), nullptr, 0) != S_OK)
            continue;
        std::u16string name = FreeQueueName(driver), driverName = driver, processor = u"winprint", raw = u"RAW";
        if (name.empty())
            continue;
        PRINTER_INFO_2W queue{};
        queue.pPrinterName = name.data();
        queue.pPortName = port.data();
        queue.pDriverName = driverName.data();
        queue.pPrintProcessor = processor.data();
        queue.pDatatype = raw.data();
        if (HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&queue)))
            ClosePrinter(added);
    }
    SetupDiDestroyDeviceInfoList(list);
}

} // namespace

extern "C" {

DWORD DriverPackagePreinstallW(LPCWSTR infPath, DWORD) {
    std::u16string storeInf;
    InfPackage package;
    return infPath ? Preinstall(Arg(infPath), storeInf, package) : ERROR_INVALID_PARAMETER;
}

// Installs the package on every plugged-in device one of its models names;
// ERROR_NO_SUCH_DEVINST when none is plugged in (the package stays in the store).
DWORD DriverPackageInstallW(LPCWSTR infPath, DWORD, void*, BOOL* needReboot) {
    if (needReboot)
        *needReboot = FALSE;
    if (!infPath)
        return ERROR_INVALID_PARAMETER;
    std::u16string storeInf;
    InfPackage package;
    if (DWORD rc = Preinstall(Arg(infPath), storeInf, package))
        return rc;
    DWORD result = ERROR_NO_SUCH_DEVINST;
    for (const auto& id : package.hardwareIds)
        if (UpdateDriverForPlugAndPlayDevicesW(nullptr, id.c_str(), storeInf.c_str(), INSTALLFLAG_FORCE, nullptr))
            result = ERROR_SUCCESS;
    if (result == ERROR_SUCCESS)
        AddQueuesForBoundPrinters(storeInf, package.hardwareIds);
    return result;
}

// The store copy of a package's INF: a null buffer or a short count gives
// ERROR_INSUFFICIENT_BUFFER with the count needed (terminator included).
DWORD DriverPackageGetPathW(LPCWSTR infPath, LPWSTR storePath, DWORD* count) {
    if (!infPath || !count)
        return ERROR_INVALID_PARAMETER;
    std::u16string storeInf;
    if (!StoreInfPath(Arg(infPath), storeInf))
        return ERROR_FILE_NOT_FOUND;
    if (!InStore(storeInf))
        return ERROR_DRIVER_PACKAGE_NOT_IN_STORE;
    DWORD needed = static_cast<DWORD>(storeInf.size() + 1);
    if (!storePath || *count < needed) {
        *count = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::copy(storeInf.begin(), storeInf.end(), storePath);
    storePath[storeInf.size()] = 0;
    *count = needed;
    return ERROR_SUCCESS;
}

// Takes a package out of the store and its oemN.inf copy out of the INF folder.
DWORD DriverPackageUninstallW(LPCWSTR storeInfPath, DWORD flags, void*, BOOL* needReboot) {
    if (needReboot)
        *needReboot = FALSE;
    std::u16string storeInf = Arg(storeInfPath);
    if (storeInf.empty() || !InStore(storeInf))
        return ERROR_DRIVER_PACKAGE_NOT_IN_STORE;
    std::string bytes;
    // Without its INF the package has no oemN.inf copy to find.
    const bool whole = ReadAll(storeInf, bytes) && !bytes.empty();
    WIN32_FIND_DATAW found{};
    HANDLE find = whole ? FindFirstFileW(u"C:\\Windows\\INF\\oem*.inf", &found) : INVALID_HANDLE_VALUE;
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &found)) {
        std::string other;
        std::u16string path = std::u16string(u"C:\\Windows\\INF\\") + found.cFileName;
        if (ReadAll(path, other) && other == bytes &&
            !SetupUninstallOEMInfW(found.cFileName, (flags & DRIVER_PACKAGE_FORCE) ? SUOI_FORCEDELETE : 0, nullptr)) {
            FindClose(find);
            return GetLastError();
        }
    }
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
    std::error_code ec;
    std::filesystem::remove_all(HostPath(FolderOf(storeInf)), ec);
    return ec ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

} // extern "C"
