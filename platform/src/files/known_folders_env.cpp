// The machine's Windows environment: standard variables derived from the
// machine settings, overridden by what processes set (kept in the Linux
// environment as ZERUV_ENV_<NAME>, so children inherit it; an empty value
// there marks a variable removed).
#include <cstdlib>
#include <mutex>

#include "files_internal.h"
#include "platform/codepages.h"
#include "platform/known_folders.h"
#include "platform/machine_settings.h"
#include "platform/text.h"

namespace platform {
namespace {

// Serializes getenv and setenv, which must not run at the same time within a process.
std::mutex g_envLock;

// Upper-cases ASCII letters, e.g. "Path" becomes ZERUV_ENV_PATH, so names match regardless of
// case. Other UTF-8 bytes pass through unchanged.
std::string linuxName(std::u16string_view name) {
    std::string key = "ZERUV_ENV_";
    for (char c : ToUtf8(name))
        key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return key;
}

bool standardValue(std::u16string_view name, std::u16string& value) {
    const MachineSettings settings = GetMachineSettings();
    const std::u16string profile = UserProfileDir();
    // Rebuilt on each call from the current settings. ProgramFiles(x86) is empty on 32-bit
    // machines, and the loop treats that as undefined.
    const std::pair<std::u16string_view, std::u16string> table[] = {
        {u"APPDATA", profile + u"\\AppData\\Roaming"},
        {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
        {u"PUBLIC", u"C:\\Users\\Public"},
        {u"TEMP", profile + u"\\AppData\\Local\\Temp"},
        {u"TMP", profile + u"\\AppData\\Local\\Temp"},
        {u"USERPROFILE", profile},
        {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
        {u"ProgramData", u"C:\\ProgramData"},
        {u"ProgramFiles", u"C:\\Program Files"},
        {u"ProgramFiles(x86)", settings.x64 ? u"C:\\Program Files (x86)" : u""},
        {u"SystemRoot", u"C:\\Windows"},
        {u"windir", u"C:\\Windows"},
        {u"SystemDrive", u"C:"},
        {u"COMPUTERNAME", settings.computerName},
        {u"USERNAME", settings.userName},
    };
    for (const auto& [key, standard] : table) {
        // Keys match case-insensitively, and the first match wins.
        if (EqualsNoCase(key, name) && !standard.empty()) {
            value = standard;
            return true;
        }
    }
    return false;
}

// Empty names and names containing '=' are refused by every function here.
bool validName(std::u16string_view name) { return !name.empty() && name.find(u'=') == std::u16string_view::npos; }

} // namespace

bool GetWindowsEnvironmentVariable(std::u16string_view name, std::u16string& value) {
    if (!validName(name))
        return false;
    {
        std::lock_guard g(g_envLock);
        // A value set by a process wins over the standard one. An empty value hides the standard
        // one too, so a removed standard variable stays removed.
        if (const char* set = std::getenv(linuxName(name).c_str())) {
            if (!*set)
                return false;
            value = ToUtf16(set);
            return true;
        }
    }
    // The lock is released first, since the standard table reads only the settings.
    return standardValue(name, value);
}

} // namespace platform

using namespace platform::files;

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    std::u16string value;
    if (!name || !platform::GetWindowsEnvironmentVariable(Arg(name), value))
        return Fail(ERROR_ENVVAR_NOT_FOUND, 0u);
    return CopyOut(value, buffer, size);
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    std::u16string value;
    if (!name || !platform::GetWindowsEnvironmentVariable(Arg(name), value))
        return Fail(ERROR_ENVVAR_NOT_FOUND, 0u);
    return CopyOut(platform::WideToAnsi(value), buffer, size);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    std::u16string key = Arg(name);
    if (!platform::validName(key))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard g(platform::g_envLock);
    // An empty value removes the variable, as a null one does.
    ::setenv(platform::linuxName(key).c_str(), platform::ToUtf8(Arg(value)).c_str(), 1);
    return TRUE;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
    if (!source)
        return Fail(ERROR_INVALID_PARAMETER, 0u);
    const std::u16string text = Arg(source);
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Finds the closing percent. A percent with no partner after it is copied as an ordinary
        // character.
        std::size_t close = text[i] == u'%' ? text.find(u'%', i + 1) : std::u16string::npos;
        if (close == std::u16string::npos) {
            out += text[i++];
            continue;
        }
        std::u16string value;
        // An empty name, as in "%%", is never looked up and stays as written. E.g. "%TEMP%\x"
        // expands TEMP and keeps "\x".
        if (close > i + 1 && platform::GetWindowsEnvironmentVariable(std::u16string_view(text).substr(i + 1, close - i - 1), value))
            out += value;
        else
            out.append(text, i, close - i + 1); // unknown names stay as written
        i = close + 1;
    }
    // Returns the size needed, terminator included, whether or not it was copied. destination is
    // written only when that size fits.
    const DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (destination && needed <= size) {
        std::copy(out.begin(), out.end(), destination);
        destination[out.size()] = 0;
    }
    return needed;
}
