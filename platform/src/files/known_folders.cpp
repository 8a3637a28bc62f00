// The machine's known folders in the standard Windows 10 layout.
#include "platform/known_folders.h"

#include "files_internal.h"
#include "platform/codepages.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"

namespace platform {

// Every per-user folder below is built on this. The settings' user name is appended unchanged, so
// a long name lengthens all of them.
std::u16string UserProfileDir() { return u"C:\\Users\\" + GetMachineSettings().userName; }

bool KnownFolderPath(int csidl, std::u16string& path) {
    // x64 affects only the two x86 entries. With x64 they name the separate SysWOW64 and Program
    // Files (x86) folders; without it they equal the native ones.
    const bool x64 = GetMachineSettings().x64;
    const std::u16string profile = UserProfileDir();
    const std::u16string roaming = profile + u"\\AppData\\Roaming";
    const std::u16string shellFolders = roaming + u"\\Microsoft\\Windows";
    const std::u16string commonShellFolders = u"C:\\ProgramData\\Microsoft\\Windows";
    switch (csidl) {
    case CSIDL_PROGRAMS:
        path = shellFolders + u"\\Start Menu\\Programs";
        return true;
    case CSIDL_PERSONAL:
        path = profile + u"\\Documents";
        return true;
    case CSIDL_STARTMENU:
        path = shellFolders + u"\\Start Menu";
        return true;
    case CSIDL_DESKTOPDIRECTORY:
        path = profile + u"\\Desktop";
        return true;
    case CSIDL_FONTS:
        path = u"C:\\Windows\\Fonts";
        return true;
    case CSIDL_TEMPLATES:
        path = shellFolders + u"\\Templates";
        return true;
    case CSIDL_COMMON_STARTMENU:
        path = commonShellFolders + u"\\Start Menu";
        return true;
    case CSIDL_COMMON_PROGRAMS:
        path = commonShellFolders + u"\\Start Menu\\Programs";
        return true;
    case CSIDL_COMMON_DESKTOPDIRECTORY:
        path = u"C:\\Users\\Public\\Desktop";
        return true;
    case CSIDL_APPDATA:
        path = roaming;
        return true;
    case CSIDL_LOCAL_APPDATA:
        path = profile + u"\\AppData\\Local";
        return true;
    case CSIDL_COMMON_APPDATA:
        path = u"C:\\ProgramData";
        return true;
    case CSIDL_WINDOWS:
        path = u"C:\\Windows";
        return true;
    case CSIDL_SYSTEM:
        path = u"C:\\Windows\\System32";
        return true;
    case CSIDL_PROGRAM_FILES:
        path = u"C:\\Program Files";
        return true;
    case CSIDL_PROFILE:
        path = profile;
        return true;
    case CSIDL_SYSTEMX86:
        path = x64 ? u"C:\\Windows\\SysWOW64" : u"C:\\Windows\\System32";
        return true;
    case CSIDL_PROGRAM_FILESX86:
        path = x64 ? u"C:\\Program Files (x86)" : u"C:\\Program Files";
        return true;
    case CSIDL_COMMON_DOCUMENTS:
        path = u"C:\\Users\\Public\\Documents";
        return true;
    default:
        // An unknown CSIDL returns false and leaves path untouched.
        return false;
    }
}

} // namespace platform

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
    if (!path)
        return E_INVALIDARG;
    // Cleared first, so the caller sees an empty string on every failure.
    path[0] = 0;
    std::u16string folder;
    // Flag bits such as CSIDL_FLAG_CREATE are masked off for the lookup and tested separately
    // below.
    if (!platform::KnownFolderPath(csidl & ~CSIDL_FLAG_MASK, folder))
        return E_INVALIDARG;
    // Checked before anything is created, because a long user name can push a profile folder past
    // MAX_PATH.
    if (folder.size() >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    std::filesystem::path host;
    DWORD error;
    if (!platform::ResolveWindowsPath(folder, host, error))
        return HRESULT_FROM_WIN32(error);
    std::error_code ec;
    // The folder is checked on the host side. It is made, with any missing parents, only when
    // CSIDL_FLAG_CREATE was passed; otherwise the call fails with E_FAIL.
    if (!std::filesystem::is_directory(host, ec)) {
        if (!(csidl & CSIDL_FLAG_CREATE))
            return E_FAIL;
        std::filesystem::create_directories(host, ec);
        if (ec)
            return HRESULT_FROM_WIN32(platform::files::ErrorFromErrno(ec.value()));
    }
    // The Windows form of the path is returned, not the host one.
    platform::files::CopyOut(folder, path, MAX_PATH);
    return S_OK;
}

HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path) {
    if (!path)
        return E_INVALIDARG;
    path[0] = 0;
    WCHAR wide[MAX_PATH];
    // Uses the wide version and then converts. The ANSI form can differ in length, so it gets its
    // own check.
    HRESULT hr = SHGetFolderPathW(owner, csidl, token, flags, wide);
    if (hr != S_OK)
        return hr;
    std::string ansi = platform::WideToAnsi(wide);
    if (ansi.size() >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    platform::files::CopyOut(ansi, path, MAX_PATH);
    return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create) {
    // Returns TRUE only on S_OK. create adds CSIDL_FLAG_CREATE, and the current path type is
    // always asked for.
    return SHGetFolderPathW(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path) == S_OK;
}
