// Taking the product's driver packages out of the driver store through the
// driver-package library the install left in the install folder.
#include <algorithm>
#include <string>
#include <vector>

#include "system/file_checks.h"
#include "system/install_support.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/driver_packages.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/uninstall_steps.h"

namespace {

constexpr std::size_t kInstallFolderChars = 511;

std::u16string InstallFolder() {
    WCHAR programFiles[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles);
    return CutText(InstallFolderOf(programFiles), kInstallFolderChars);
}

struct FailureTexts {
    const char16_t* getPath;
    const char16_t* storePath;
    const char16_t* uninstall;
};
constexpr FailureTexts kPrinterTexts{u"DriverPackageGetPath step 2 fail !!!", u"DriverStoreInfPath's inf path!!",
                                     u"DriverPackageUninstall fail !!!"};
constexpr FailureTexts kFaxTexts{u"Fax DriverPackageGetPath step 2 fail !!!", u"Fax DriverStoreInfPath's inf path!!",
                                 u"Fax DriverPackageUninstall fail !!!"};

void UninstallPackage(const DriverPackageLibrary& library, const std::u16string& infPath, const FailureTexts& texts) {
    std::u16string storePath;
    if (!DriverStorePath(library, infPath, storePath)) {
        DebugOut(texts.getPath);
        return;
    }
    DebugOut(texts.storePath + storePath);
    BOOL reboot = FALSE;
    if (!library.uninstall || library.uninstall(storePath.c_str(), DRIVER_PACKAGE_FORCE, nullptr, &reboot) != 0)
        DebugOut(texts.uninstall);
}

// The system's copies of an INF are named oemN.inf, while the library knows
// the package by the INF's own name: a copy under that name in a scratch
// folder stands in for the one the install folder no longer has.
void UninstallThroughCopy(const DriverPackageLibrary& library, const std::u16string& copy, std::u16string_view infName) {
    WCHAR temp[MAX_PATH] = {}, scratch[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH || !GetTempFileNameW(temp, u"inf", 0, scratch))
        return;
    DeleteFileW(scratch);
    if (!CreateDirectoryW(scratch, nullptr))
        return;
    const std::u16string standIn = JoinPath(scratch, infName);
    if (CopyFileW(copy.c_str(), standIn.c_str(), FALSE))
        UninstallPackage(library, standIn, kPrinterTexts);
    DeleteFileW(standIn.c_str());
    RemoveDirectoryW(scratch);
}

} // namespace

void UninstallDriverPackages() {
    const std::u16string folder = InstallFolder();
    DriverPackageLibrary library(folder, kInstallFolderChars);
    if (!library.IsLoaded())
        return;
    std::vector<std::u16string> copiedAway;
    for (const std::u16string& inf : DriverPackageInfs()) {
        if (IsEwsPackage(inf)) {
            DebugOut(u"Got the EWS inf in unintall" + inf);
            continue;
        }
        const std::u16string path = JoinPath(folder, inf);
        if (PathExists(path))
            UninstallPackage(library, path, kPrinterTexts);
        else
            copiedAway.push_back(inf.substr(inf.find_last_of(u'\\') + 1));
    }
    // Copying an INF into the system's INF folder deletes the install
    // folder's copy; the system's copy holds the same package.
    for (const std::u16string& copy : copiedAway.empty() ? std::vector<std::u16string>{} : ProductOemInfCopies())
        for (const std::u16string& name : copiedAway)
            UninstallThroughCopy(library, copy, name);
}

void UninstallFaxPackage() {
    const std::u16string inf = ConfigTextBy(u"/SERTUP_INFO/INF/Infinpackage", u"FAX");
    if (inf.empty())
        return;
    const std::u16string folder = InstallFolder();
    DriverPackageLibrary library(folder, kInstallFolderChars);
    if (!library.IsLoaded())
        return;
    const std::u16string path = JoinPath(folder, inf);
    DebugOut(u"Is inf file in TempDirectory path" + path);
    UninstallPackage(library, path, kFaxTexts);
}

void UninstallScannerPackages() {
    const std::u16string folder = InstallFolder();
    DebugOut(u"Is inf file in TempDirectory path" + folder);
    DriverPackageLibrary library(folder, kInstallFolderChars);
    if (!library.IsLoaded())
        return;
    ConfigEntryList entries;
    XmlGetElementList(u"/SERTUP_INFO/SCINF/InfPath", "ID", entries);
    std::vector<std::u16string> infs;
    for (const ConfigEntry& entry : entries)
        if (std::find(infs.begin(), infs.end(), std::u16string(entry.text)) == infs.end())
            infs.emplace_back(entry.text);
    for (std::u16string inf : infs) {
        ReplaceSystembit(inf);
        const std::u16string path = JoinPath(folder, inf);
        if (PathExists(path))
            UninstallPackage(library, path, kPrinterTexts);
        Sleep(200);
    }
}
