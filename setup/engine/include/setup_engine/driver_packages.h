// The driver-package installation library: a library beside the package,
// named by the configuration, loaded from the install folder for one step
// and freed at its end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

#define DRIVER_PACKAGE_FORCE 0x00000004

using DriverPackagePreinstallProc = DWORD (*)(LPCWSTR infPath, DWORD flags);
using DriverPackageInstallProc = DWORD (*)(LPCWSTR infPath, DWORD flags, void* installerInfo, BOOL* needReboot);
using DriverPackageGetPathProc = DWORD (*)(LPCWSTR infPath, LPWSTR storePath, DWORD* chars);
using DriverPackageUninstallProc = DWORD (*)(LPCWSTR storeInfPath, DWORD flags, void* installerInfo, BOOL* needReboot);

class DriverPackageLibrary {
public:
    // Loads the library of DLL_NORMAL "DIFX" from the install folder;
    // `maxPathChars` cuts the path (0: no cut).
    DriverPackageLibrary(const std::u16string& installFolder, std::size_t maxPathChars = 0);
    ~DriverPackageLibrary();
    DriverPackageLibrary(const DriverPackageLibrary&) = delete;
    DriverPackageLibrary& operator=(const DriverPackageLibrary&) = delete;

    bool IsLoaded() const { return module_ != nullptr; }
    // The entry points, null when the library lacks them.
    DriverPackagePreinstallProc preinstall = nullptr;
    DriverPackageInstallProc install = nullptr;
    DriverPackageGetPathProc getPath = nullptr;
    DriverPackageUninstallProc uninstall = nullptr;

private:
    HMODULE module_ = nullptr;
};

// The install folder: the Program Files folder and one level per
// CreateFolder/Folder/Dir entry, without a final separator.
std::u16string InstallFolderOf(std::u16string_view programFilesFolder);
// The INF/Infinpackage entries, in document order.
std::vector<std::u16string> DriverPackageInfs();
// True for the EWS package's INF: its name holds "EWS" in any letter case.
bool IsEwsPackage(std::u16string_view inf);
// The driver-store copy of a package's INF through the library's two calls;
// false when the library cannot tell.
bool DriverStorePath(const DriverPackageLibrary& library, const std::u16string& infPath, std::u16string& storePath);
