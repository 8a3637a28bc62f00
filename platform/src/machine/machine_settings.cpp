#include "platform/machine_settings.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "machine/machine_files.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform {
namespace {

std::mutex g_lock;
std::optional<MachineSettings> g_cache;
int g_hook = AddMachineResetHook([] {
    std::lock_guard g(g_lock);
    g_cache.reset();
});

std::filesystem::path settingsFile() { return MachineRoot() / "machine.conf"; }

MachineSettings load() {
    MachineSettings s;
    std::ifstream in(settingsFile());
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        auto num = [&](auto& field) {
            try {
                field = static_cast<std::remove_reference_t<decltype(field)>>(std::stoul(value, nullptr, 0));
            } catch (...) {
            }
        };
        if (key == "userLanguage")
            num(s.userLanguage);
        else if (key == "systemLanguage")
            num(s.systemLanguage);
        else if (key == "country")
            num(s.country);
        else if (key == "ansiCodePage")
            num(s.ansiCodePage);
        else if (key == "oemCodePage")
            num(s.oemCodePage);
        else if (key == "osMajor")
            num(s.osMajor);
        else if (key == "osMinor")
            num(s.osMinor);
        else if (key == "osBuild")
            num(s.osBuild);
        else if (key == "processors")
            num(s.processors);
        else if (key == "freeDiskBytes")
            s.freeDiskBytes = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "freeSpaceError")
            num(s.freeSpaceError);
        else if (key == "x64")
            s.x64 = value == "1";
        else if (key == "server")
            s.server = value == "1";
        else if (key == "userIsAdmin")
            s.userIsAdmin = value == "1";
        else if (key == "elevated")
            s.elevated = value == "1";
        else if (key == "screenWidth")
            num(s.screenWidth);
        else if (key == "screenHeight")
            num(s.screenHeight);
        else if (key == "taskBarHeight")
            num(s.taskBarHeight);
        else if (key == "computerName")
            s.computerName = ToUtf16(value);
        else if (key == "userName")
            s.userName = ToUtf16(value);
    }
    return s;
}

} // namespace

MachineSettings GetMachineSettings() {
    std::lock_guard g(g_lock);
    if (!g_cache)
        g_cache = load();
    return *g_cache;
}

bool SetMachineSettings(const MachineSettings& s) {
    std::ostringstream out;
    out << "userLanguage=0x" << std::hex << s.userLanguage << "\nsystemLanguage=0x" << s.systemLanguage << std::dec
        << "\ncountry=" << s.country << "\nansiCodePage=" << s.ansiCodePage << "\noemCodePage=" << s.oemCodePage
        << "\nosMajor=" << s.osMajor << "\nosMinor=" << s.osMinor << "\nosBuild=" << s.osBuild
        << "\nprocessors=" << s.processors << "\nfreeDiskBytes=" << s.freeDiskBytes
        << "\nfreeSpaceError=" << s.freeSpaceError << "\nx64=" << (s.x64 ? 1 : 0) << "\nserver=" << (s.server ? 1 : 0)
        << "\nuserIsAdmin=" << (s.userIsAdmin ? 1 : 0) << "\nelevated=" << (s.elevated ? 1 : 0)
        << "\nscreenWidth=" << s.screenWidth << "\nscreenHeight=" << s.screenHeight
        << "\ntaskBarHeight=" << s.taskBarHeight << "\ncomputerName=" << ToUtf8(s.computerName)
        << "\nuserName=" << ToUtf8(s.userName) << "\n";
    if (!machine::ReplaceFileContents(settingsFile(), out.str()))
        return false;
    std::lock_guard g(g_lock);
    g_cache = s;
    return true;
}

} // namespace platform

LANGID GetUserDefaultLangID() { return platform::GetMachineSettings().userLanguage; }
LANGID GetUserDefaultUILanguage() { return platform::GetMachineSettings().userLanguage; }
LANGID GetSystemDefaultLangID() { return platform::GetMachineSettings().systemLanguage; }
LANGID GetSystemDefaultUILanguage() { return platform::GetMachineSettings().systemLanguage; }
UINT GetACP() { return platform::GetMachineSettings().ansiCodePage; }
UINT GetOEMCP() { return platform::GetMachineSettings().oemCodePage; }

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int dataChars) {
    if ((locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT) || dataChars < 0 ||
        (dataChars > 0 && data == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (type != LOCALE_ICOUNTRY) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    std::u16string text = platform::ToUtf16(std::to_string(platform::GetMachineSettings().country));
    int needed = static_cast<int>(text.size()) + 1;
    if (dataChars == 0)
        return needed;
    if (dataChars < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), data);
    data[text.size()] = 0;
    return needed;
}
