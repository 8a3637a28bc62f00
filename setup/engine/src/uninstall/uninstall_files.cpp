// The file and folder steps of the uninstall. Every folder is joined with
// JoinPath, so a Dir text with or without its leading "\" names the same
// folder the install made.
#include <string>

#include "system/file_checks.h"
#include "system/install_support.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/driver_packages.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/uninstall_steps.h"

namespace {

constexpr char16_t kProfileList[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

std::vector<std::u16string> DirTexts() {
    ConfigEntryList dirs;
    XmlGetElementList(u"/SERTUP_INFO/CreateFolder/Folder/Dir", "", dirs);
    std::vector<std::u16string> texts;
    for (const ConfigEntry& dir : dirs)
        if (dir.text[0])
            texts.emplace_back(dir.text);
    return texts;
}

std::u16string FirstDirText() {
    const std::vector<std::u16string> dirs = DirTexts();
    return dirs.empty() ? std::u16string() : dirs.front();
}

std::u16string KnownFolder(int csidl) {
    WCHAR path[MAX_PATH] = {};
    return SHGetFolderPathW(nullptr, csidl, nullptr, 0, path) == S_OK ? std::u16string(path) : std::u16string();
}

std::u16string FileNameOf(std::u16string_view text) { return std::u16string(text.substr(text.find_last_of(u'\\') + 1)); }

void DeleteUserDataFile(std::u16string_view configPath) {
    const std::u16string name = ConfigText(configPath);
    WCHAR appData[MAX_PATH] = {};
    if (name.empty() || !SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE))
        return;
    const std::u16string path = JoinPath(appData, name);
    if (!PathExists(path))
        return;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
    // The folders the program made for the file go with it once empty.
    RemoveEmptyParentDirs(path.substr(0, path.find_last_of(u'\\')), appData);
}

std::u16string ModelKeyOf(std::u16string_view modelName) {
    const std::u16string driver = ConfigTextBy(u"/SERTUP_INFO/PriName/PriModel", modelName);
    return driver.empty() ? std::u16string() : u"Software\\" + driver;
}

} // namespace

std::u16string ProductFolder(std::u16string_view base) {
    if (DirTexts().empty() || base.empty())
        return {};
    return InstallFolderOf(base);
}

void DeleteProductFolder(std::u16string_view base) {
    const std::u16string folder = ProductFolder(base);
    if (folder.empty())
        return;
    DeleteFolderTree(folder);
    RemoveEmptyParentDirs(folder, base);
}

int DeleteProfileAppData() {
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileList, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &list) !=
        ERROR_SUCCESS)
        return 3;
    DWORD count = 0;
    RegQueryInfoKeyW(list, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    // The users folder from the current user's application-data folder,
    // and the data folder's own part below a profile.
    const std::u16string appData = KnownFolder(CSIDL_APPDATA);
    const std::size_t second = appData.find(u'\\', appData.find(u'\\') + 1);
    const std::u16string prefix = second == std::u16string::npos ? std::u16string() : appData.substr(0, second + 1);
    const bool roaming = appData.substr(appData.find_last_of(u'\\') + 1) == u"Roaming";
    const std::u16string tail = roaming ? u"AppData\\Roaming" : u"Application Data";
    for (DWORD index = 0; index < count && !prefix.empty(); ++index) {
        WCHAR sid[260] = {};
        DWORD chars = 260;
        if (RegEnumKeyExW(list, index, sid, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        const std::u16string_view name = sid;
        if (name == u"S-1-5-18" || name == u"S-1-5-19" || name == u"S-1-5-20")
            continue;
        HKEY profile = nullptr;
        if (RegOpenKeyExW(list, sid, 0, KEY_READ, &profile) != ERROR_SUCCESS)
            continue;
        WCHAR image[129] = {};
        DWORD size = sizeof image - sizeof(WCHAR);
        const LONG read = RegQueryValueExW(profile, u"ProfileImagePath", nullptr, nullptr,
                                           reinterpret_cast<LPBYTE>(image), &size);
        RegCloseKey(profile);
        const std::u16string user = FileNameOf(image);
        if (read != ERROR_SUCCESS || user.empty())
            continue;
        DeleteProductFolder(JoinPath(JoinPath(prefix, user), tail));
    }
    RegCloseKey(list);
    return 0;
}

void DeleteStartMenuGroup(std::u16string_view modelName, std::u16string& programsFolder) {
    programsFolder.clear();
    std::u16string programs;
    if (!CommonProgramsFolder(programs) || programs.empty())
        return;
    programsFolder = CutText(programs, 511);
    const std::u16string firstDir = FirstDirText();
    if (!firstDir.empty() && !modelName.empty())
        DeleteFolderTree(JoinPath(JoinPath(programsFolder, firstDir), modelName));
}

void RemoveEmptyProductFolders(std::u16string_view programsFolder) {
    const std::u16string firstDir = FirstDirText();
    if (firstDir.empty())
        return;
    for (const std::u16string& base : {std::u16string(programsFolder), WindowsFolder(), SystemFolder()}) {
        if (base.empty())
            continue;
        const std::u16string folder = JoinPath(base, firstDir);
        if (IsEmptyFolder(folder))
            RemoveDirectoryW(folder.c_str());
    }
}

void DeletePrinterUserData() { DeleteUserDataFile(u"/SERTUP_INFO/CreateFolder/uidat"); }

void DeleteFaxUserData() { DeleteUserDataFile(u"/SERTUP_INFO/CreateFolder/faxdat"); }

void DeleteProgramFiles() {
    const std::u16string programFiles = KnownFolder(CSIDL_PROGRAM_FILES);
    ConfigEntryList destinations;
    XmlSelectList(u"/SERTUP_INFO/Program/Dst" + std::u16string(ProcessorSegment()), "ID", destinations);
    for (const ConfigEntry& destination : destinations) {
        const std::u16string folder = JoinPath(programFiles, destination.text);
        ConfigEntryList files;
        XmlSelectTexts(u"/SERTUP_INFO/Program/sourcefile", destination.attribute, files);
        for (const ConfigEntry& file : files) {
            const std::u16string path = JoinPath(folder, FileNameOf(file.text));
            DebugOut(u"files to delete is checking..." + folder);
            if (!PathExists(path))
                continue;
            DebugOut(u"files is Deleting...");
            DeleteFileW(path.c_str());
            Sleep(100);
        }
    }
}

void RecordScanShortcut(std::u16string_view modelName, std::u16string_view shortcutPath) {
    const std::u16string keyPath = ModelKeyOf(modelName);
    HKEY key = nullptr;
    if (keyPath.empty() || RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, kScanShortcutValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(shortcutPath.data()),
                   static_cast<DWORD>(shortcutPath.size() * sizeof(char16_t)));
    RegCloseKey(key);
}

void DeleteScanToolShortcuts(const std::vector<ModelEntry>& models) {
    const std::u16string desktop = KnownFolder(CSIDL_DESKTOPDIRECTORY);
    if (desktop.empty())
        return;
    const std::u16string name = CutText(LangText(243), 255);
    for (const ModelEntry& model : models) {
        std::u16string path = JoinPath(desktop, name + u" " + model.name + u".lnk");
        // The install's own record names the shortcut in the install's language;
        // it is taken only for a shortcut on this desktop.
        HKEY key = nullptr;
        const std::u16string keyPath = ModelKeyOf(model.name);
        if (!keyPath.empty() && RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) ==
                                    ERROR_SUCCESS) {
            WCHAR recorded[MAX_PATH + 1] = {};
            DWORD size = MAX_PATH * sizeof(WCHAR);
            if (RegQueryValueExW(key, kScanShortcutValue, nullptr, nullptr, reinterpret_cast<LPBYTE>(recorded),
                                 &size) == ERROR_SUCCESS) {
                const std::u16string_view text = recorded;
                const std::size_t slash = text.find_last_of(u'\\');
                if (slash != std::u16string_view::npos && platform::EqualsNoCase(text.substr(0, slash), desktop) &&
                    text.size() > 4 && platform::EqualsNoCase(text.substr(text.size() - 4), u".lnk") &&
                    text.find(u'/') == std::u16string_view::npos)
                    path = recorded;
            }
            RegCloseKey(key);
        }
        DeleteFileW(path.c_str());
        Sleep(10);
    }
}
