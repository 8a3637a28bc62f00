// The registry steps of the uninstall.
#include <algorithm>
#include <string>

#include "system/install_support.h"
#include "platform/registry.h"
#include "platform/win_errors.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/system_checks.h"
#include "setup_engine/uninstall_steps.h"

namespace {

constexpr DWORD kCleanAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr char16_t kRunKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char16_t kPrintersKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
constexpr std::size_t kModelKeyChars = 127;

// A single name below a key: never empty, never a path.
bool IsKeyName(std::u16string_view name) { return !name.empty() && name.find(u'\\') == std::u16string_view::npos; }

void DeleteSubkey(HKEY root, std::u16string_view keyPath, std::u16string_view name) {
    HKEY key = nullptr;
    if (!IsKeyName(name) ||
        RegOpenKeyExW(root, std::u16string(keyPath).c_str(), 0, kCleanAccess, &key) != ERROR_SUCCESS)
        return;
    RegDeleteKeyW(key, std::u16string(name).c_str());
    RegCloseKey(key);
}

void DeleteValue(HKEY root, std::u16string_view keyPath, std::u16string_view name) {
    HKEY key = nullptr;
    if (name.empty() || RegOpenKeyExW(root, std::u16string(keyPath).c_str(), 0, kCleanAccess, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, std::u16string(name).c_str());
    RegCloseKey(key);
}

} // namespace

std::vector<std::u16string> ProductDriverNames(const std::vector<ModelEntry>& models) {
    std::vector<std::u16string> names;
    auto add = [&](std::u16string name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    for (const ModelEntry& model : models) {
        add(model.name);
        add(ConfigTextBy(u"/SERTUP_INFO/PriName/PriModel", model.name));
        add(ConfigTextBy(u"/SERTUP_INFO/FaxName/FaxModel", model.name));
    }
    return names;
}

void DeleteDriverVersionKeys(const std::vector<std::u16string>& driverNames) {
    for (const std::u16string& name : driverNames)
        DeleteSubkey(HKEY_LOCAL_MACHINE, DriverKeyPath(), name);
}

void DeletePrinterKeys(const std::vector<std::u16string>& queueNames) {
    for (const std::u16string& queue : queueNames) {
        if (!IsKeyName(queue))
            continue;
        const std::u16string path = std::u16string(kPrintersKey) + u"\\" + queue;
        DeleteKeyTree(path);
        DeleteSubkey(HKEY_LOCAL_MACHINE, kPrintersKey, queue);
    }
}

int DeleteKeyWithSubkeys(HKEY root, std::u16string_view keyPath) {
    const std::u16string path(keyPath);
    if (path.empty())
        return 0;
    if (RegDeleteKeyW(root, path.c_str()) == ERROR_SUCCESS)
        return 1;
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS)
        return opened == ERROR_FILE_NOT_FOUND ? 1 : 0;
    for (;;) {
        WCHAR name[260] = {};
        DWORD chars = 260;
        if (RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (!DeleteKeyWithSubkeys(root, path + u"\\" + name))
            break;
    }
    RegCloseKey(key);
    return RegDeleteKeyW(root, path.c_str()) == ERROR_SUCCESS ? 1 : 0;
}

int DeleteUserProductKey() {
    std::u16string dir = ConfigText(u"/SERTUP_INFO/CreateFolder/Folder/Dir");
    dir.erase(0, std::min(dir.find_first_not_of(u'\\'), dir.size()));
    while (!dir.empty() && dir.back() == u'\\')
        dir.pop_back();
    if (dir.empty())
        return 3;
    // The programs keep settings below it: the whole tree goes.
    DeleteKeyWithSubkeys(HKEY_CURRENT_USER, u"Software\\" + dir);
    return 0;
}

int DeleteMonitorRunValue() {
    const std::u16string name = ConfigText(u"/SERTUP_INFO/CreateFolder/monitorkey");
    if (name.empty())
        return 3;
    DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, name);
    return 0;
}

void DeleteStartUpRunValues() {
    ConfigEntryList processes;
    XmlGetElementList(u"/SERTUP_INFO/StartUp/Process", "Param", processes);
    for (const ConfigEntry& process : processes)
        DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, process.attribute);
}

int DeleteModelKeyParts(std::u16string_view driverName) {
    if (!IsKeyName(driverName))
        return 3;
    // The install writes the 32-bit view's copy for every product.
    if (IsNativeX64() == 1)
        DeleteSubkey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Wow6432Node", driverName);
    const std::u16string path = CutText(u"Software\\" + std::u16string(driverName), kModelKeyChars);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, kCleanAccess, &key) != ERROR_SUCCESS)
        return 3;
    for (const char16_t* part : {u"Printer", u"Scanner", u"Scantool"}) {
        RegDeleteKeyW(key, part);
        RegDeleteValueW(key, part);
    }
    RegCloseKey(key);
    return 0;
}

int DeleteModelKey(std::u16string_view driverName) {
    if (!IsKeyName(driverName))
        return 3;
    const std::u16string printer = CutText(u"Software\\" + std::u16string(driverName) + u"\\Printer", kModelKeyChars);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, printer.c_str(), 0, kCleanAccess, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return 3;
    }
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, kCleanAccess, &key) != ERROR_SUCCESS)
        return 3;
    RegDeleteKeyW(key, std::u16string(driverName).c_str());
    RegCloseKey(key);
    return 0;
}

int DeleteUpdateToolKey(std::u16string_view modelName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\UpdateKeeper", 0, kCleanAccess, &key) != ERROR_SUCCESS)
        return 3;
    if (IsKeyName(modelName))
        RegDeleteKeyW(key, std::u16string(modelName).c_str());
    RegCloseKey(key);
    return 0;
}
