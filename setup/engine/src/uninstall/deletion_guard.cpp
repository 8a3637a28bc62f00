#include "uninstall/deletion_guard.h"

#include "platform/known_folders.h"
#include "platform/protected_files.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Text after a separator, or an equally long `folder`.
bool StartsWithFolder(std::u16string_view path, std::u16string_view folder) {
    if (path.size() < folder.size() || !platform::EqualsNoCase(path.substr(0, folder.size()), folder))
        return false;
    return path.size() == folder.size() || path[folder.size()] == u'\\';
}

} // namespace

bool PlainFolderPath(std::u16string_view path, std::u16string& plain) {
    if (path.size() < 4 || !IsDriveLetter(path[0]) || path[1] != u':' || !IsSeparator(path[2]))
        return false;
    plain.assign(path.substr(0, 2));
    std::size_t start = 3;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        std::u16string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment.back() == u'.' || segment.back() == u' ' ||
            segment.find_first_of(u":*?") != std::u16string_view::npos)
            return false;
        plain += u'\\';
        plain += segment;
        start = end + 1;
    }
    return true;
}

std::vector<std::u16string> KnownRootFolders() {
    static constexpr int kFolders[] = {
        CSIDL_WINDOWS,         CSIDL_SYSTEM,         CSIDL_SYSTEMX86,          CSIDL_PROGRAM_FILES,
        CSIDL_PROGRAM_FILESX86, CSIDL_PROFILE,       CSIDL_APPDATA,            CSIDL_LOCAL_APPDATA,
        CSIDL_COMMON_APPDATA,  CSIDL_PERSONAL,       CSIDL_DESKTOPDIRECTORY,   CSIDL_COMMON_DESKTOPDIRECTORY,
        CSIDL_STARTMENU,       CSIDL_PROGRAMS,       CSIDL_COMMON_STARTMENU,   CSIDL_COMMON_PROGRAMS,
        CSIDL_FONTS,           CSIDL_TEMPLATES,      CSIDL_COMMON_DOCUMENTS,
    };
    std::vector<std::u16string> roots;
    std::u16string path, plain;
    for (int csidl : kFolders)
        if (platform::KnownFolderPath(csidl, path) && PlainFolderPath(path, plain))
            roots.push_back(plain);
    WCHAR driverDir[MAX_PATH] = {};
    DWORD needed = 0;
    if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(driverDir), sizeof driverDir,
                                   &needed) &&
        PlainFolderPath(driverDir, plain)) {
        roots.push_back(plain);
        roots.push_back(plain + u"\\3");
    }
    return roots;
}

bool IsMachineFolder(std::u16string_view folder, const std::vector<std::u16string>& roots) {
    for (const std::u16string& root : roots)
        if (StartsWithFolder(root, folder))
            return true;
    return SfcIsFileProtected(nullptr, std::u16string(folder).c_str()) != FALSE;
}

bool IsInside(std::u16string_view path, std::u16string_view folder) {
    return path.size() > folder.size() && StartsWithFolder(path, folder);
}
