// The product's devices, the copies of its INF files in the system's INF
// folder and the driver keys of the printer and image device classes.
#include <string>
#include <vector>

#include "system/install_support.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform/profile_strings.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "setup_engine/message_box.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/setup_system.h"
#include "setup_engine/uninstall_steps.h"
#include "setup_engine/usb_printers.h"

namespace {

constexpr char16_t kPrinterClassKey[] = u"System\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}";
constexpr std::size_t kDeviceIdChars = 200;
constexpr std::size_t kMaxClassKeys = 256;

using UninstallOemInfProc = BOOL (*)(LPCWSTR infFileName, DWORD flags, PVOID reserved);
using DiUninstallDeviceProc = BOOL (*)(HWND parent, HDEVINFO list, PSP_DEVINFO_DATA device, DWORD flags,
                                       BOOL* needReboot);

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return !prefix.empty() && text.size() >= prefix.size() && platform::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Removes every device of the enumerator whose instance id begins with one
// of the prefixes; empty prefixes match nothing. 2 without a device list.
int RemoveDevicesWithPrefix(const char16_t* enumerator, const std::vector<std::u16string>& prefixes) {
    HDEVINFO list = SetupDiGetClassDevsW(nullptr, enumerator, nullptr, DIGCF_ALLCLASSES);
    if (list == INVALID_HANDLE_VALUE || !list)
        return 2;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(list, index, &device); ++index) {
        WCHAR id[kDeviceIdChars + 1] = {};
        if (!SetupDiGetDeviceInstanceIdW(list, &device, id, kDeviceIdChars, nullptr))
            continue;
        for (const std::u16string& prefix : prefixes) {
            if (!StartsWithNoCase(id, prefix))
                continue;
            if (SetupDiCallClassInstaller(DIF_REMOVE, list, &device))
                DebugOut(u"remove device success: " + std::u16string(id));
            break;
        }
    }
    SetupDiDestroyDeviceInfoList(list);
    return 0;
}

std::vector<std::u16string> TextsOf(std::u16string_view path, const char* attribute) {
    ConfigEntryList entries;
    XmlGetElementList(path, attribute, entries);
    std::vector<std::u16string> texts;
    for (const ConfigEntry& entry : entries)
        texts.emplace_back(entry.text);
    return texts;
}

// The value of `name` in an open key, empty when it has none.
std::u16string StringValue(HKEY key, const char16_t* name) {
    WCHAR data[257] = {};
    DWORD size = sizeof data - sizeof(WCHAR);
    return RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &size) == ERROR_SUCCESS
               ? std::u16string(data)
               : std::u16string();
}

// The subkeys of `keyPath` whose DriverDesc is one of `descriptions`.
std::vector<std::u16string> ClassKeysDescribedAs(std::u16string_view keyPath,
                                                 const std::vector<std::u16string>& descriptions) {
    std::vector<std::u16string> found;
    HKEY classKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::u16string(keyPath).c_str(), 0, KEY_READ, &classKey) != ERROR_SUCCESS)
        return found;
    for (DWORD index = 0; found.size() < kMaxClassKeys; ++index) {
        WCHAR name[260] = {};
        DWORD chars = 260;
        if (RegEnumKeyExW(classKey, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY subkey = nullptr;
        if (RegOpenKeyExW(classKey, name, 0, KEY_READ, &subkey) != ERROR_SUCCESS)
            continue;
        const std::u16string description = StringValue(subkey, u"DriverDesc");
        RegCloseKey(subkey);
        for (const std::u16string& wanted : descriptions)
            if (!wanted.empty() && description == wanted) {
                found.emplace_back(name);
                break;
            }
    }
    RegCloseKey(classKey);
    return found;
}

} // namespace

std::vector<std::u16string> OemInfCopies(std::u16string_view key, std::u16string_view value) {
    std::vector<std::u16string> matching;
    const std::u16string section = ConfigText(u"/SERTUP_INFO/manufacturer/Print_INF");
    // An empty value would match every INF that lacks the entry.
    if (key.empty() || value.empty() || section.empty())
        return matching;
    const std::u16string folder = JoinPath(WindowsFolder(), u"inf");
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(JoinPath(folder, u"oem*.inf").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return matching;
    const std::u16string keyText(key);
    do {
        const std::u16string path = JoinPath(folder, entry.cFileName);
        WCHAR read[260] = {};
        GetPrivateProfileStringW(section.c_str(), keyText.c_str(), u"", read, 260, path.c_str());
        if (value == read)
            matching.push_back(path);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return matching;
}

std::vector<std::u16string> ProductOemInfCopies() {
    std::vector<std::u16string> copies =
        OemInfCopies(ConfigText(u"/SERTUP_INFO/PriName/PriModel"), ConfigText(u"/SERTUP_INFO/InfInfo/Inf_Data"));
    for (std::u16string& fax :
         OemInfCopies(ConfigText(u"/SERTUP_INFO/FaxName/FaxModel"), ConfigText(u"/SERTUP_INFO/FaxInfData/Inf_Data")))
        copies.push_back(std::move(fax));
    return copies;
}

int RemoveOemInfCopies(std::u16string_view key, std::u16string_view value) {
    const std::u16string folder = JoinPath(WindowsFolder(), u"inf");
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(JoinPath(folder, u"oem*.inf").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return 3;
    FindClose(find);
    OsVersion version;
    const bool windows2000 = SetupSystem().GetVersion(version) && version.major == 5 && version.minor == 0;
    HMODULE setupApi = windows2000 ? nullptr : LoadLibraryW(u"setupapi.dll");
    auto uninstall = setupApi ? reinterpret_cast<UninstallOemInfProc>(reinterpret_cast<void (*)()>(
                                    GetProcAddress(setupApi, "SetupUninstallOEMInfW")))
                              : nullptr;
    for (const std::u16string& path : OemInfCopies(key, value)) {
        if (windows2000) {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
            DeleteFileW((path.substr(0, path.size() - 3) + u"PNF").c_str());
        } else if (uninstall) {
            uninstall(path.substr(path.find_last_of(u'\\') + 1).c_str(), SUOI_FORCEDELETE, nullptr);
        }
    }
    if (setupApi)
        FreeLibrary(setupApi);
    return 0;
}

void UninstallUsbModelDevices() {
    HMODULE library = LoadLibraryW(u"newdev.dll");
    if (!library) {
        SetupMessageBox(u"LoadLibrary fail", ApplicationCaption(), MB_OK);
        return;
    }
    auto uninstall = reinterpret_cast<DiUninstallDeviceProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "DiUninstallDevice")));
    HDEVINFO list = uninstall ? SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES) : nullptr;
    if (!uninstall)
        DebugOut(u"GetProcAddress fail");
    else if (list == INVALID_HANDLE_VALUE || !list)
        DebugOut(u"SetupDiGetClassDevs fail");
    else {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD index = 0; SetupDiEnumDeviceInfo(list, index, &device); ++index) {
            WCHAR id[512] = {};
            WCHAR model[kModelNameChars] = {};
            if (!SetupDiGetDeviceInstanceIdW(list, &device, id, 511, nullptr) || !MatchUsbModel(id, model))
                continue;
            if (!uninstall(nullptr, list, &device, 0, nullptr)) {
                DebugOut(u"faile error " + platform::ToUtf16(std::to_string(GetLastError())));
                break;
            }
        }
        SetupDiDestroyDeviceInfoList(list);
    }
    FreeLibrary(library);
}

int RemoveScannerUsbDevices() { return RemoveDevicesWithPrefix(u"USB", TextsOf(u"/SERTUP_INFO/ScannerHID/ScannerInfo", "ID")); }

int RemoveUsbPrintDevices(std::u16string_view driverName) {
    std::vector<std::u16string> prefixes;
    if (driverName.empty()) {
        prefixes = TextsOf(u"/SERTUP_INFO/DEVICEFLAG/Flag", "ID");
    } else {
        prefixes.push_back(ConfigTextBy(u"/SERTUP_INFO/DEVICEFLAG/Flag", driverName));
        if (prefixes.front().empty()) {
            DebugOut(u"atchDrvHID is NULL_CONTEXT");
            return 2;
        }
    }
    return RemoveDevicesWithPrefix(u"USBPRINT", prefixes);
}

void DeletePrinterClassKeys(const std::vector<std::u16string>& driverNames) {
    HKEY classKey = nullptr;
    const std::vector<std::u16string> names = ClassKeysDescribedAs(kPrinterClassKey, driverNames);
    if (names.empty() ||
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrinterClassKey, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                      &classKey) != ERROR_SUCCESS)
        return;
    for (const std::u16string& name : names)
        RegDeleteKeyW(classKey, name.c_str());
    RegCloseKey(classKey);
}

void DeleteScannerClassKeys(std::u16string_view classKey, std::u16string_view modelName) {
    const std::u16string description = ConfigTextBy(u"/SERTUP_INFO/SCANNERMENT/Element", modelName);
    if (description.empty())
        return;
    for (const std::u16string& name : ClassKeysDescribedAs(classKey, {description}))
        DeleteKeyWithSubkeys(HKEY_LOCAL_MACHINE, std::u16string(classKey) + u"\\" + name);
}

int DeleteWow64ProductKey() {
    const std::vector<std::u16string> dirs = TextsOf(u"/SERTUP_INFO/CreateFolder/Folder/Dir", "");
    // The product key is the first folder's name, its subkey the second's.
    if (dirs.size() < 2 || dirs[0].empty() || dirs[1].empty() || dirs[0].find(u'\\') != std::u16string::npos ||
        dirs[1].find(u'\\') != std::u16string::npos)
        return 3;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\Wow6432Node\\" + dirs[0]).c_str(), 0,
                      KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key) != ERROR_SUCCESS)
        return 3;
    RegDeleteKeyW(key, dirs[1].c_str());
    RegCloseKey(key);
    return 0;
}
