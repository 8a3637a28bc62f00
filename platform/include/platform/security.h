// Security identifiers, a token's groups and privileges. The machine's user
// token holds Everyone, Users, Interactive, Authenticated Users and, for an
// administrator, Administrators: enabled when the process runs elevated,
// for deny only otherwise (machine_settings.h). A SYSTEM token holds
// Administrators enabled.
#pragma once

#include "platform/win_errors.h"
#include "platform/win_types.h"

#define ERROR_NOT_ALL_ASSIGNED 1300L
#ifndef ERROR_INVALID_SID
#define ERROR_INVALID_SID 1337L
#endif
#define ERROR_NO_SUCH_PRIVILEGE 1313L
#define ERROR_PRIVILEGE_NOT_HELD 1314L
#ifndef ERROR_NO_TOKEN
#define ERROR_NO_TOKEN 1008L
#endif

#define TOKEN_ADJUST_PRIVILEGES 0x0020

#define SECURITY_NT_AUTHORITY {0, 0, 0, 0, 0, 5}
#define SECURITY_WORLD_SID_AUTHORITY {0, 0, 0, 0, 0, 1}
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020
#define SECURITY_WORLD_RID 0x00000000
#define SECURITY_INTERACTIVE_RID 0x00000004
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000B
#define SECURITY_LOCAL_SYSTEM_RID 0x00000012
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220
#define DOMAIN_ALIAS_RID_USERS 0x00000221

#define SE_GROUP_MANDATORY 0x00000001
#define SE_GROUP_ENABLED_BY_DEFAULT 0x00000002
#define SE_GROUP_ENABLED 0x00000004
#define SE_GROUP_OWNER 0x00000008
#define SE_GROUP_USE_FOR_DENY_ONLY 0x00000010

#define SE_PRIVILEGE_ENABLED 0x00000002
#define SE_SHUTDOWN_NAME u"SeShutdownPrivilege"
#define SE_DEBUG_NAME u"SeDebugPrivilege"

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
using PSID_IDENTIFIER_AUTHORITY = SID_IDENTIFIER_AUTHORITY*;
using PSID = void*;

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};

struct TOKEN_GROUPS {
    DWORD GroupCount;
    SID_AND_ATTRIBUTES Groups[1];
};
using PTOKEN_GROUPS = TOKEN_GROUPS*;

struct LUID {
    DWORD LowPart;
    LONG HighPart;
};
using PLUID = LUID*;

struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
};

struct TOKEN_PRIVILEGES {
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
};
using PTOKEN_PRIVILEGES = TOKEN_PRIVILEGES*;

enum TOKEN_INFORMATION_CLASS { TokenUser = 1, TokenGroups = 2, TokenPrivileges = 3, TokenElevation = 20 };

// A SID is laid out as Windows keeps it: revision 1, the count of
// sub-authorities, the 6-byte authority, then the 32-bit sub-authorities.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount, DWORD sub0, DWORD sub1,
                              DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7, PSID* sid);
PVOID FreeSid(PSID sid);
// "S-1-5-32-544"; free the text with LocalFree. ERROR_INVALID_SID for a
// SID that is not valid.
BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text);
BOOL EqualSid(PSID a, PSID b);
BOOL IsValidSid(PSID sid);
DWORD GetLengthSid(PSID sid);

// TokenGroups: the size protocol (ERROR_INSUFFICIENT_BUFFER with the size
// needed); the group SIDs follow the record in the same buffer.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                         PDWORD returnLength);
// Whether the token (null: this process) has the group enabled; a deny-only
// group does not count.
BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* isMember);

BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, PLUID luid);
// Enables privileges the token holds for this process; TRUE with
// ERROR_NOT_ALL_ASSIGNED when one of them is not held.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD bufferLength,
                           PTOKEN_PRIVILEGES previousState, PDWORD returnLength);

namespace platform {
// Whether this process has enabled a privilege (by name).
bool PrivilegeEnabled(const char16_t* name);
} // namespace platform
