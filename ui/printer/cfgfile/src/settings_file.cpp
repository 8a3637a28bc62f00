// Where the user's settings file lives and the tree it must hold.
#include <filesystem>

#include "cfgfile/settings_store.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "store_frame.h"

namespace printprops {
namespace {

constexpr std::size_t kMaxPathChars = 260;

bool IsPlainFolderName(std::u16string_view name) {
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(u"\\/:*?\"<>|") == std::u16string_view::npos;
}

bool IsFolder(const std::u16string& windowsPath) {
    std::filesystem::path host = platform::HostPath(windowsPath);
    std::error_code ec;
    return !host.empty() && std::filesystem::is_directory(host, ec);
}

bool MakeFolder(const std::u16string& windowsPath) {
    std::filesystem::path host = platform::HostPath(windowsPath);
    std::error_code ec;
    return !host.empty() && (std::filesystem::create_directories(host, ec) || std::filesystem::is_directory(host, ec));
}

} // namespace

// The one place that knows the application-data folder (CSIDL_APPDATA).
std::u16string GetAppDataFolder() {
    std::u16string user = platform::GetMachineSettings().userName;
    if (!IsPlainFolderName(user))
        return {};
    return u"C:\\Users\\" + user + u"\\AppData\\Roaming";
}

bool GetSettingsFilePath(std::u16string& path) {
    std::u16string appData = GetAppDataFolder();
    if (appData.empty())
        return false;
    // Every store operation asks for the path; the folders exist after the first.
    std::u16string folder = appData + u"\\Corvane\\ZQT40";
    if (!IsFolder(folder) && (!MakeFolder(appData) || !MakeFolder(appData + u"\\Corvane") || !MakeFolder(folder)))
        return false;
    std::u16string file = folder + u"\\7306settings.dat";
    if (file.size() >= kMaxPathChars)
        return false;
    path = std::move(file);
    return true;
}

BOOL PrepareSettingsFile() {
    return EnsureSettingsTree({kFavoriteSection, kCurrentSection, kCustomPaperSection, kWatermarkSection});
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
