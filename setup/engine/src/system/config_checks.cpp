// Checks that join the configuration with the machine: installed language,
// model types, driver packages beside the installer, queues of the package,
// the update tool's version stamp.
#include <algorithm>
#include <vector>

#include "system/file_checks.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/spooler_records.h"
#include "platform/text.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/system_checks.h"

namespace {

constexpr ACCESS_MASK kModelKeyAccess = 0x2001F; // query, set, create, enumerate, notify
constexpr std::size_t kModelKeyNameChars = 128;  // 127 characters of the model text
constexpr std::size_t kLanguageValueBytes = 256;
constexpr std::size_t kUpdateKeyChars = 512;

} // namespace

int ReadInstalledLanguage(WCHAR* out, std::size_t chars) {
    ConfigEntryList models;
    XmlGetElementList(u"/SERTUP_INFO/PriName/PriModel", "ID", models);
    for (const ConfigEntry& model : models) {
        WCHAR name[kModelKeyNameChars] = {};
        platform::CopyTruncated(model.text, name, kModelKeyNameChars);
        std::u16string path = u"Software\\" + std::u16string(name);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, kModelKeyAccess, &key) != ERROR_SUCCESS)
            continue;
        // Stored without a terminator: read into a zeroed buffer with room for one.
        WCHAR value[kLanguageValueBytes / sizeof(WCHAR) + 1] = {};
        DWORD size = kLanguageValueBytes;
        DWORD type = 0;
        if (RegQueryValueExW(key, u"Language", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) ==
            ERROR_SUCCESS)
            platform::CopyTruncated(value, out, std::min(chars, kLanguageNameChars));
        RegCloseKey(key);
        return 0;
    }
    return 3;
}

int IsUsbOnlyModel(std::u16string_view model, const std::vector<ModelEntry>& models) {
    for (const ModelEntry& entry : models) {
        if (std::u16string_view(entry.name) == model && std::u16string_view(entry.type) == u"1")
            return 1;
    }
    return 0;
}

int IsPrinterInfPresent() {
    WCHAR name[kConfigTextChars] = {};
    XmlGetTextByAttr(u"/SERTUP_INFO/INF/Infinpackage", u"PRINTER", name);
    // An empty name would name the installer folder itself, which always
    // exists: no INF is configured, so none is present.
    if (name[0] == 0)
        return 0;
    return PathExists(InstallerFolder() + u"\\" + name) ? 1 : 0;
}

int IsScannerInfPresent(std::u16string_view model) {
    WCHAR name[kConfigTextChars] = {};
    XmlGetTextByAttr(u"/SERTUP_INFO/SCINF/InfPath", model, name);
    if (name[0] == 0)
        return 1;
    // The path names the processor's folder as the scanner install reads it.
    std::u16string path = name;
    ReplaceSystembit(path);
    return PathExists(InstallerFolder() + u"\\" + path) ? 1 : 0;
}

int IsModelDriverInstalled() {
    ConfigEntryList models;
    XmlGetElementList(u"/SERTUP_INFO/MODEL/Model_Info", "type", models);
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return 0;
    std::vector<BYTE> block(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, block.data(), needed, &needed, &count))
        return 0;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pDriverName == nullptr)
            continue;
        std::u16string_view driver(printers[i].pDriverName);
        for (const ConfigEntry& model : models)
            if (driver == model.text)
                return 1;
    }
    return 0;
}

LONG WriteUpdateToolVersion(std::u16string_view model) {
    WCHAR version[kConfigTextChars] = {};
    XmlGetText(u"/SERTUP_INFO/manufacturer/DrvPackageVer", version);
    if (version[0] == 0)
        return 3;
    WCHAR path[kUpdateKeyChars] = {};
    platform::CopyTruncated(u"Software\\UpdateKeeper\\" + std::u16string(model), path, kUpdateKeyChars);
    HKEY created = nullptr;
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                  &created, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    RegCloseKey(created);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return 3;
    // The installer's texts are stored without their terminator.
    const DWORD bytes = static_cast<DWORD>(platform::WideLength(version) * sizeof(WCHAR));
    result = RegSetValueExW(key, u"CurrentVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), bytes);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 0 : 3;
}
