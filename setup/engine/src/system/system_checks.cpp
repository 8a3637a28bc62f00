// Administrator rights, processor and system version.
#include <utility>
#include <vector>

#include "platform/debug_log.h"
#include "setup_engine/setup_system.h"
#include "setup_engine/system_checks.h"

namespace {

constexpr std::u16string_view kAdministratorsSid = u"S-1-5-32-544";

// The system code for a version the NT platform reports.
DWORD SystemCodeOf(const OsVersion& v) {
    const bool workstation = v.productType == VER_NT_WORKSTATION;
    if (v.major == 5 && v.minor == 1)
        return 7;
    if (v.major == 5 && v.minor == 2) {
        if (!v.extended)
            return 8;
        if (workstation)
            return 14;
        return SetupSystem().IsServerR2() ? 12 : 8;
    }
    if (v.major == 6 && v.minor == 0)
        return !v.extended ? 0 : workstation ? 9 : 10;
    if (v.major == 6 && v.minor == 1)
        return workstation ? 11 : 13;
    if (v.major == 6 && v.minor == 2)
        return workstation ? 15 : 16;
    if (v.major == 6 && v.minor == 3)
        return workstation ? 17 : 18;
    if (v.major == 10 && v.minor == 0)
        return workstation ? 19 : 20;
    return 0;
}

} // namespace

int IsUserAdmin() {
    std::vector<TokenGroup> groups;
    if (!SetupSystem().ReadTokenGroups(groups))
        return 0;
    // Membership as the system checks it: the group must be enabled, and a
    // deny-only group only ever denies.
    for (const TokenGroup& group : groups) {
        if (group.sid == kAdministratorsSid && (group.attributes & SE_GROUP_ENABLED) &&
            !(group.attributes & SE_GROUP_USE_FOR_DENY_ONLY))
            return 1;
    }
    return 0;
}

int IsNativeX64() {
    WORD architecture = 0;
    if (!SetupSystem().GetNativeProcessorArchitecture(architecture))
        return 0;
    return architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64 ? 1 : 0;
}

int GetOsVersionCode(DWORD& code) {
    code = 0;
    OsVersion version;
    if (!SetupSystem().GetVersion(version)) {
        OutputDebugStringW(u"GetOsVersionCode: the version cannot be read\n");
        return 2;
    }
    if (version.platformId == VER_PLATFORM_WIN32_NT)
        code = SystemCodeOf(version);
    // "code %u, platform %u, version %u.%u", put together without a format
    // string: every install asks several times.
    std::u16string line = u"GetOsVersionCode: code ";
    for (const auto& [number, after] :
         {std::pair{code, u", platform "}, std::pair{version.platformId, u", version "},
          std::pair{version.major, u"."}, std::pair{version.minor, u"\n"}}) {
        char16_t digits[10];
        int count = 0;
        DWORD rest = number;
        do
            digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
        while (rest /= 10);
        while (count > 0)
            line += digits[--count];
        line += after;
    }
    OutputDebugStringW(line.c_str());
    return 0;
}
