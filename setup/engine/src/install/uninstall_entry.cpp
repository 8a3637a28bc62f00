// The product's entry in the system's list of installed programs.
#include "system/install_support.h"
#include "platform/registry.h"
#include "platform/win_errors.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/setup_config.h"

namespace {
constexpr char16_t kUninstallKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
} // namespace

std::u16string UninstallerProgramPath() {
    std::u16string path = CutText(UninstallerFolder(), 511);
    const std::u16string name = FirstMatchName(JoinPath(InstallerFolder(), ConfigTextBit(u"/SERTUP_INFO/CreateFolder/uisexe")));
    if (!name.empty())
        path = CutText(path + u"\\" + name, 511);
    return path;
}

int WriteUninstallEntry(std::u16string_view modelName, std::u16string_view) {
    const std::u16string values[][2] = {
        {u"DisplayName", CutText(std::u16string(modelName), 511)},
        {u"DisplayIcon", CutText(SystemFolder() + ConfigText(u"/SERTUP_INFO/CreateFolder/iconname"), 511)},
        {u"URLInfoAbout", ConfigText(u"/SERTUP_INFO/manufacturer/URL")},
        {u"DisplayVersion", ConfigText(u"/SERTUP_INFO/manufacturer/DrvPackageVer")},
        {u"Publisher", ConfigText(u"/SERTUP_INFO/manufacturer/Company")},
        {u"UninstallString", CutText(u"\"" + UninstallerProgramPath() + u"\"", 1023)},
    };
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kUninstallKey) + u"\\" + std::u16string(modelName);
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 3;
    for (const auto& [name, data] : values) {
        if (RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size() * sizeof(char16_t))) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return 3;
        }
    }
    RegCloseKey(key);
    return 0;
}

void DeleteUninstallEntry(std::u16string_view modelName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key) !=
        ERROR_SUCCESS)
        return;
    RegDeleteKeyW(key, std::u16string(modelName).c_str());
    RegCloseKey(key);
}

bool IsProductInstalled(std::u16string_view modelName) {
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kUninstallKey) + u"\\" + std::u16string(modelName);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
