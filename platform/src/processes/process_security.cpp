// SIDs, a token's groups and this process's privileges.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/machine_settings.h"
#include "platform/security.h"
#include "platform/text.h"
#include "process_internal.h"

using platform::EqualsNoCase;

namespace {

using Bytes = std::vector<BYTE>;

Bytes MakeSid(const SID_IDENTIFIER_AUTHORITY& authority, std::initializer_list<DWORD> subs) {
    // Revision, count, the 6-byte authority, then each 32-bit part.
    Bytes sid(8 + 4 * subs.size());
    sid[0] = 1;
    sid[1] = static_cast<BYTE>(subs.size());
    std::copy(authority.Value, authority.Value + 6, sid.begin() + 2);
    std::size_t at = 8;
    for (DWORD sub : subs)
        for (int i = 0; i < 4; ++i)
            sid[at++] = static_cast<BYTE>(sub >> (8 * i));
    return sid;
}

std::size_t SidLength(const void* sid) {
    auto* b = static_cast<const BYTE*>(sid);
    return 8 + 4 * static_cast<std::size_t>(b[1]);
}

struct Group {
    Bytes sid;
    DWORD attributes;
};

std::vector<Group> GroupsOf(const platform::ProcessIdentity& identity) {
    const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY, world = SECURITY_WORLD_SID_AUTHORITY;
    constexpr DWORD kOn = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
    std::vector<Group> groups = {
        {MakeSid(world, {SECURITY_WORLD_RID}), kOn},
        {MakeSid(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}), kOn},
        {MakeSid(nt, {SECURITY_INTERACTIVE_RID}), kOn},
        {MakeSid(nt, {SECURITY_AUTHENTICATED_USER_RID}), kOn},
    };
    auto settings = platform::GetMachineSettings();
    bool system = EqualsNoCase(identity.userName, u"SYSTEM");
    if (system || settings.userIsAdmin)
        groups.push_back({MakeSid(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}),
                          system || settings.elevated ? kOn | SE_GROUP_OWNER : SE_GROUP_USE_FOR_DENY_ONLY});
    return groups;
}

bool IdentityOf(HANDLE token, platform::ProcessIdentity& identity) {
    if (!token) {
        identity = platform::CurrentProcessIdentity();
        return true;
    }
    auto object = platform::LookupHandleAs<platform::detail::TokenObject>(token);
    if (!object)
        return false;
    identity = object->identity;
    return true;
}

struct Privilege {
    const char16_t* name;
    DWORD luid;
    bool everyone; // held by a token that is not elevated
};
constexpr Privilege kPrivileges[] = {
    {u"SeTakeOwnershipPrivilege", 9, false}, {u"SeLoadDriverPrivilege", 10, false},
    {u"SeBackupPrivilege", 17, false},       {u"SeRestorePrivilege", 18, false},
    {u"SeShutdownPrivilege", 19, true},      {u"SeDebugPrivilege", 20, false},
    {u"SeChangeNotifyPrivilege", 23, true},
};

std::mutex g_privilegeLock;
std::set<DWORD> g_enabled;
int g_hook = platform::AddMachineResetHook([] {
    std::lock_guard g(g_privilegeLock);
    g_enabled.clear();
});

bool Holds(const platform::ProcessIdentity& identity, const Privilege& p) {
    auto settings = platform::GetMachineSettings();
    return p.everyone || EqualsNoCase(identity.userName, u"SYSTEM") || (settings.userIsAdmin && settings.elevated);
}

} // namespace

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
    if (!authority || !sid || count == 0 || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    auto* out = static_cast<BYTE*>(std::calloc(1, 8 + 4 * count));
    if (!out) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    out[0] = 1;
    out[1] = count;
    std::memcpy(out + 2, authority->Value, 6);
    for (BYTE i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            out[8 + 4 * i + k] = static_cast<BYTE>(subs[i] >> (8 * k));
    *sid = out;
    return TRUE;
}

PVOID FreeSid(PSID sid) {
    std::free(sid);
    return nullptr;
}

BOOL IsValidSid(PSID sid) {
    auto* b = static_cast<const BYTE*>(sid);
    return b && b[0] == 1 && b[1] <= 15;
}

BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text) {
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsValidSid(sid)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    auto* b = static_cast<const BYTE*>(sid);
    unsigned long long authority = 0;
    for (int i = 0; i < 6; ++i)
        authority = (authority << 8) | b[2 + i];
    // An authority past 32 bits is written as all six bytes in hexadecimal.
    char part[32];
    std::snprintf(part, sizeof part, authority >> 32 ? "S-1-0x%012llX" : "S-1-%llu", authority);
    std::string out = part;
    for (BYTE i = 0; i < b[1]; ++i) {
        DWORD sub = 0;
        for (int k = 3; k >= 0; --k)
            sub = (sub << 8) | b[8 + 4 * i + k];
        out += "-" + std::to_string(sub);
    }
    auto* result = static_cast<LPWSTR>(std::malloc((out.size() + 1) * sizeof(WCHAR)));
    if (!result) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::copy(out.begin(), out.end(), result);
    result[out.size()] = 0;
    *text = result;
    return TRUE;
}

DWORD GetLengthSid(PSID sid) { return IsValidSid(sid) ? static_cast<DWORD>(SidLength(sid)) : 0; }

BOOL EqualSid(PSID a, PSID b) {
    if (!IsValidSid(a) || !IsValidSid(b)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return SidLength(a) == SidLength(b) && std::memcmp(a, b, SidLength(a)) == 0;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                         PDWORD returnLength) {
    platform::ProcessIdentity identity;
    if (!token || !IdentityOf(token, identity)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (infoClass != TokenGroups) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!returnLength) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    auto groups = GroupsOf(identity);
    std::size_t head = offsetof(TOKEN_GROUPS, Groups) + groups.size() * sizeof(SID_AND_ATTRIBUTES);
    std::size_t size = head;
    for (const auto& g : groups)
        size += g.sid.size();
    *returnLength = static_cast<DWORD>(size);
    if (!info || length < size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* out = static_cast<TOKEN_GROUPS*>(info);
    out->GroupCount = static_cast<DWORD>(groups.size());
    auto* sids = static_cast<BYTE*>(info) + head;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        std::memcpy(sids, groups[i].sid.data(), groups[i].sid.size());
        SID_AND_ATTRIBUTES entry{sids, groups[i].attributes};
        std::memcpy(&out->Groups[i], &entry, sizeof entry);
        sids += groups[i].sid.size();
    }
    return TRUE;
}

BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* isMember) {
    platform::ProcessIdentity identity;
    if (!IdentityOf(token, identity)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!IsValidSid(sid) || !isMember) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *isMember = FALSE;
    for (const auto& g : GroupsOf(identity))
        if ((g.attributes & SE_GROUP_ENABLED) && g.sid.size() == SidLength(sid) &&
            std::memcmp(g.sid.data(), sid, g.sid.size()) == 0)
            *isMember = TRUE;
    return TRUE;
}

BOOL LookupPrivilegeValueW(LPCWSTR, LPCWSTR name, PLUID luid) {
    if (!name || !luid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (const auto& p : kPrivileges)
        if (EqualsNoCase(p.name, name)) {
            *luid = LUID{p.luid, 0};
            return TRUE;
        }
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD, PTOKEN_PRIVILEGES,
                           PDWORD) {
    platform::ProcessIdentity identity;
    if (!token || !IdentityOf(token, identity)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard g(g_privilegeLock);
    if (disableAll) {
        g_enabled.clear();
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (!newState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool all = true;
    for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& wanted = newState->Privileges[i];
        auto known = std::find_if(std::begin(kPrivileges), std::end(kPrivileges),
                                  [&](const Privilege& p) { return p.luid == wanted.Luid.LowPart; });
        if (known == std::end(kPrivileges) || wanted.Luid.HighPart != 0 || !Holds(identity, *known)) {
            all = false;
            continue;
        }
        if (wanted.Attributes & SE_PRIVILEGE_ENABLED)
            g_enabled.insert(known->luid);
        else
            g_enabled.erase(known->luid);
    }
    // Success either way; the last error tells whether every one was assigned.
    SetLastError(all ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
    return TRUE;
}

namespace platform {

bool PrivilegeEnabled(const char16_t* name) {
    LUID luid{};
    if (!LookupPrivilegeValueW(nullptr, name, &luid))
        return false;
    std::lock_guard g(g_privilegeLock);
    return g_enabled.count(luid.LowPart) > 0;
}

} // namespace platform
