// The driver-package installation library the machine provides: a code
// library a package carries beside its installer and loads by file name.
// Packages go into the driver store (a folder per package under
// C:\Windows\System32\DriverStore\FileRepository holding the INF and the
// files it lists) and, as an oemN.inf copy, into the INF folder.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/devices.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/profile_strings.h"
#include "platform/paths.h"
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

bool InStore(const std::u16string& path) {
    std::u16string repository = FoldCase(std::u16string(kRepository) + u"\\");
    return FoldCase(path).rfind(repository, 0) == 0 && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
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
    ReadAll(storeInf, bytes);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(u"C:\\Windows\\INF\\oem*.inf", &found);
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
