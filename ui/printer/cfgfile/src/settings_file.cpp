// Where the user's settings file lives and the tree it must hold.
#include <algorithm>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/settings_store.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/win_errors.h"
#include "store_frame.h"

namespace printprops {
namespace {

constexpr std::size_t kMaxPathChars = 260;
constexpr char16_t kSettingsFolder[] = u"\\Corvane\\ZQT40";
constexpr char16_t kSettingsFileName[] = u"\\7306settings.dat";

bool MakeFolder(const std::u16string& windowsPath) {
    return CreateDirectoryW(windowsPath.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool IsFolder(const std::u16string& windowsPath) {
    const DWORD attributes = GetFileAttributesW(windowsPath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

// The one place that asks for the application-data folder (CSIDL_APPDATA).
std::u16string GetAppDataFolder() {
    WCHAR path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return {};
    return path;
}

bool GetSettingsFilePath(std::u16string& path) {
    std::u16string appData = GetAppDataFolder();
    if (appData.empty())
        return false;
    // Every store operation asks for the path; the folders exist after the first.
    std::u16string folder = appData + kSettingsFolder;
    if (!IsFolder(folder) && (!MakeFolder(appData + u"\\Corvane") || !MakeFolder(folder)))
        return false;
    std::u16string file = folder + kSettingsFileName;
    if (file.size() >= kMaxPathChars)
        return false;
    path = std::move(file);
    return true;
}

BOOL PrepareSettingsFile() {
    return EnsureSettingsTree({kFavoriteSection, kCurrentSection, kCustomPaperSection, kWatermarkSection});
}

bool IsSettingsFileDamaged() {
    const std::u16string appData = GetAppDataFolder();
    const std::u16string path = appData + kSettingsFolder + kSettingsFileName;
    // A question makes nothing: neither the folders nor a missing file.
    if (appData.empty() || path.size() >= kMaxPathChars ||
        GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    auto document = LoadSettings(path);
    return document && document->damaged;
}

BOOL RepairSettingsFile() {
    return EnsureSettingsTree({kFavoriteSection, kCurrentSection, kCustomPaperSection, kWatermarkSection},
                              DamagedFile::Repair);
}

CNameList::CNameList(int count, int length) : count_(std::max(count, 0)), length_(std::max(length, 1)) {
    for (int i = 0; i < count_; ++i)
        buffers_.push_back(new WCHAR[static_cast<std::size_t>(length_)]());
}

CNameList::~CNameList() {
    for (WCHAR* buffer : buffers_)
        delete[] buffer;
}

bool CNameList::Contains(LPCWSTR name) const {
    if (!name)
        return false;
    std::u16string_view sought(name);
    for (const WCHAR* buffer : buffers_) {
        if (std::u16string_view(buffer, std::char_traits<char16_t>::length(buffer)) == sought)
            return true;
    }
    return false;
}

int CSettingStore::GetCount() { return List(nullptr, 0); }

int CSettingStore::GetMaxCount() { return kMaxStoreEntries; }

} // namespace printprops
