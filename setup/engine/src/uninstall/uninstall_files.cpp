// The file and folder steps of the uninstall. Every folder is joined with
// JoinPath, so a Dir text with or without its leading "\" names the same
// folder the install made.
#include <string>

#include "system/file_checks.h"
#include "uninstall/deletion_guard.h"
#include "system/install_support.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/handles.h"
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

// How many decimal digits `text` begins with.
std::size_t LeadingDigits(std::u16string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    return digits;
}

// A job id as the fax programs write it: a DWORD in decimal.
constexpr std::size_t kJobIdDigits = 10;
// The TIFF file's time part: a four-digit year, two-digit minute and second,
// then the milliseconds in one to three digits.
constexpr std::size_t kTiffTimeDigits[] = {9, 11};

// The names the fax programs give one job's files in the fax work folder:
// "<job id>INFO" and "<job id>Cover" of the address book, and the driver's
// TIFF file "<year><minute><second><milliseconds>_<job id>".
bool IsFaxJobFileName(std::u16string_view name) {
    const std::size_t digits = LeadingDigits(name);
    const std::u16string_view rest = name.substr(digits);
    if (digits >= 1 && digits <= kJobIdDigits &&
        (platform::EqualsNoCase(rest, u"INFO") || platform::EqualsNoCase(rest, u"Cover")))
        return true;
    if (digits < kTiffTimeDigits[0] || digits > kTiffTimeDigits[1] || rest.size() < 2 || rest[0] != u'_')
        return false;
    const std::u16string_view jobId = rest.substr(1);
    return jobId.size() <= kJobIdDigits && LeadingDigits(jobId) == jobId.size();
}

// The files a fax job that never reached its end left in the fax work
// folder: a killed print keeps its TIFF file, and the address book's files
// of a job killed before its first page. Delete all starts only when no
// queue of the product holds a job and has removed the queues by now, so
// none of them is a live job's. Other files there are the user's and stay.
void DeleteFaxJobFiles(const std::u16string& folder) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsFaxJobFileName(entry.cFileName))
            names.emplace_back(entry.cFileName);
    while (FindNextFileW(find, &entry));
    FindClose(find);
    for (const std::u16string& name : names) {
        const std::u16string path = folder + u"\\" + name;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
}

// The current user's data file that the configuration names at
// `configPath`, below the application-data folder. When the file lies in a
// folder of the program's own there, `cleanFolder` (if any) takes what else
// of the package's the folder holds, and the folders go once empty.
void DeleteUserDataFile(std::u16string_view configPath, void (*cleanFolder)(const std::u16string&) = nullptr) {
    const std::u16string name = ConfigText(configPath);
    WCHAR appData[MAX_PATH] = {};
    if (name.empty() || !SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE))
        return;
    const std::u16string path = JoinPath(appData, name);
    if (PathExists(path)) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
    std::u16string folder, base;
    // Only a folder of the program's own below the application-data folder.
    if (!PlainFolderPath(path.substr(0, path.find_last_of(u'\\')), folder) || !PlainFolderPath(appData, base) ||
        !IsInside(folder, base))
        return;
    if (cleanFolder)
        cleanFolder(folder);
    RemoveEmptyParentDirs(folder, base);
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

// The address book keeps its cover defaults in the fax work folder.
void DeleteFaxUserData() { DeleteUserDataFile(u"/SERTUP_INFO/CreateFolder/faxdat", DeleteFaxJobFiles); }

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
