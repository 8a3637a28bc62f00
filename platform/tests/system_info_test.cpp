/*
 * Tests how system queries answer from the temporary machine's settings: the OS version and
 * processor, the token's groups and administrator membership, the shutdown privilege, SID text,
 * and which system libraries and calls load. Each test creates its own TempMachine. Tests that
 * vary the machine read the current settings, change a few fields and write them back before each
 * query. The probe program, running in another process, takes calls or libraries away, and the
 * last test checks that these changes show at the next look-up.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "machine_probe.h"
#include "platform/libraries.h"
#include "platform/machine_batch.h"
#include "platform/machine_settings.h"
#include "platform/processes.h"
#include "platform/security.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

TEST(SystemInfo, VersionAndProcessorFollowTheMachine) {
    platform_testing::TempMachine machine;
    struct Case {
        DWORD major, minor;
        bool server, x64;
        BYTE productType;
        WORD architecture;
    } cases[] = {
        {6, 3, false, true, VER_NT_WORKSTATION, PROCESSOR_ARCHITECTURE_AMD64},
        {10, 0, true, false, VER_NT_SERVER, PROCESSOR_ARCHITECTURE_INTEL},
    };
    // Settings are read fresh for each case, so only the fields set here differ; the product type
    // follows server and the processor architecture follows x64.
    for (const auto& c : cases) {
        auto settings = GetMachineSettings();
        settings.osMajor = c.major;
        settings.osMinor = c.minor;
        settings.server = c.server;
        settings.x64 = c.x64;
        ASSERT_TRUE(SetMachineSettings(settings));
        OSVERSIONINFOEXW ex{};
        ex.dwOSVersionInfoSize = sizeof ex;
        // The extended record is passed through the basic record pointer type; its size field
        // tells the call that the extended fields are present.
        ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
        EXPECT_EQ(ex.dwMajorVersion, c.major);
        EXPECT_EQ(ex.dwMinorVersion, c.minor);
        EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
        EXPECT_EQ(ex.wProductType, c.productType);
        // Looked up by name, as a program does where the call may be missing.
        HMODULE kernel = LoadLibraryW(u"kernel32.dll");
        ASSERT_NE(kernel, nullptr);
        auto native =
            reinterpret_cast<void (*)(LPSYSTEM_INFO)>(GetProcAddress(kernel, "GetNativeSystemInfo"));
        ASSERT_NE(native, nullptr);
        SYSTEM_INFO info{};
        // On the first case the native architecture is AMD64 and on the second it is Intel,
        // following the x64 setting.
        native(&info);
        EXPECT_EQ(info.wProcessorArchitecture, c.architecture);
        FreeLibrary(kernel);
    }
    // The basic record works; any other size is refused.
    OSVERSIONINFOW basic{};
    basic.dwOSVersionInfoSize = sizeof basic;
    EXPECT_TRUE(GetVersionExW(&basic));
    // A size one byte short of the basic record matches neither record and is refused with
    // ERROR_INSUFFICIENT_BUFFER.
    basic.dwOSVersionInfoSize = sizeof basic - 1;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetVersionExW(&basic));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    WCHAR folder[11];
    // "C:\Windows" has 10 characters. A 10-character buffer leaves no room for the terminator, so
    // the call returns 11, the size needed; with 11, it copies the text and returns 10.
    EXPECT_EQ(GetWindowsDirectoryW(folder, 10), 11u); // one short: the size needed
    EXPECT_EQ(GetWindowsDirectoryW(folder, 11), 10u);
    EXPECT_EQ(std::u16string(folder), u"C:\\Windows");
}

// Scans the token's groups for Administrators the way an installer checks
// for rights: the group's attributes are not looked at.
bool GroupsHoldAdministrators(HANDLE token) {
    // Uses the size protocol: a null query fails and reports the size, one byte short still fails,
    // and the exact size succeeds.
    DWORD size = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(size);
    DWORD got = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, buffer.data(), size - 1, &got));
    EXPECT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), size, &got));
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    // Builds the builtin Administrators SID, S-1-5-32-544, to compare with each group.
    EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                         0, 0, 0, 0, &admins));
    auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buffer.data());
    bool found = false;
    // Every group is compared whatever its attributes, so a deny-only entry still makes found
    // true.
    for (DWORD i = 0; i < groups->GroupCount; ++i)
        found = found || EqualSid(groups->Groups[i].Sid, admins);
    FreeSid(admins);
    return found;
}

TEST(SystemInfo, AdministratorsGroupCountsInTheTokenEvenForDenyOnly) {
    platform_testing::TempMachine machine;
    struct Case {
        bool admin, elevated, inGroups, member;
    } cases[] = {{true, true, true, true}, {true, false, true, false}, {false, false, false, false}};
    for (const auto& c : cases) {
        auto settings = GetMachineSettings();
        settings.userIsAdmin = c.admin;
        settings.elevated = c.elevated;
        ASSERT_TRUE(SetMachineSettings(settings));
        HANDLE token = nullptr;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        EXPECT_EQ(GroupsHoldAdministrators(token), c.inGroups);
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID admins = nullptr;
        ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                             0, 0, 0, 0, 0, &admins));
        // Starts TRUE so that the check must clear it for a non-member.
        BOOL member = TRUE;
        // A null token makes the check use the caller's own token, where a deny-only group does
        // not count as membership.
        ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
        EXPECT_EQ(member != FALSE, c.member);
        FreeSid(admins);
        CloseHandle(token);
    }
}

TEST(SystemInfo, RestartNeedsTheShutdownPrivilegeAndIsRecorded) {
    platform_testing::TempMachine machine;
    SetLastError(0xdeadbeef);
    // Without the privilege enabled, the restart is refused and nothing is recorded.
    EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    EXPECT_TRUE(ShutdownRequests().empty());

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    TOKEN_PRIVILEGES privileges{};
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid));
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges can return TRUE even when it does not grant everything; ERROR_SUCCESS
    // as the last error confirms the privilege was enabled.
    ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
    // The allowed request is recorded with its flags, not carried out.
    auto requests = ShutdownRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].flags, static_cast<UINT>(EWX_REBOOT | EWX_FORCE));

    SetLastError(0xdeadbeef);
    LUID unknown{};
    EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &unknown));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
    CloseHandle(token);
}

} // namespace

namespace {

// Authorities up to 32 bits print in decimal, and each sub-authority prints as an unsigned
// decimal, so 0xFFFFFFFF reads 4294967295.
TEST(SystemInfo, SidsReadAsText) {
    const struct {
        SID_IDENTIFIER_AUTHORITY authority;
        BYTE count;
        DWORD sub0, sub1;
        const char16_t* text;
    } cases[] = {
        {SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, u"S-1-5-32-544"},
        {SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID, 0, u"S-1-1-0"},
        {SECURITY_NT_AUTHORITY, 2, 21, 0xFFFFFFFFu, u"S-1-5-21-4294967295"},
        {{{0, 1, 0, 0, 0, 5}}, 1, 7, 0, u"S-1-0x000100000005-7"}, // past 32 bits: six bytes in hexadecimal
    };
    // Each case is copied because AllocateAndInitializeSid takes a non-const authority pointer.
    for (auto c : cases) {
        PSID sid = nullptr;
        ASSERT_TRUE(AllocateAndInitializeSid(&c.authority, c.count, c.sub0, c.sub1, 0, 0, 0, 0, 0, 0, &sid));
        LPWSTR text = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(sid, &text));
        EXPECT_EQ(std::u16string(text), c.text);
        LocalFree(text);
        FreeSid(sid);
    }
    // A revision of 2 with no sub-authorities is not a valid SID; the call fails and leaves the
    // text pointer null.
    BYTE bad[8] = {2, 0};
    LPWSTR text = nullptr;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(ConvertSidToStringSidW(bad, &text));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
    EXPECT_EQ(text, nullptr);
}

TEST(SystemInfo, WindowsLibrariesLoadByBareNameOrFromTheSystemFolderOnly) {
    platform_testing::TempMachine machine;
    // A bare name, the full system path and a system path in other case all load the same library
    // with the same call.
    for (const char16_t* name :
         {u"newdev.dll", u"C:\\Windows\\System32\\newdev.dll", u"c:\\windows\\system32\\SETUPAPI.DLL"}) {
        HMODULE module = LoadLibraryW(name);
        ASSERT_NE(module, nullptr) << ToUtf8(name);
        EXPECT_NE(GetProcAddress(module, "UpdateDriverForPlugAndPlayDevicesW"), nullptr);
        FreeLibrary(module);
    }
    // A library of that name in any other folder is not Windows' own.
    EXPECT_EQ(LoadLibraryW(u"C:\\Installer\\newdev.dll"), nullptr);
}

// A name without an extension names a ".dll"; any other spelling but the
// case is another file.
TEST(SystemInfo, WindowsLibraryNamesMatchWholeWithDllForAMissingExtension) {
    platform_testing::TempMachine machine;
    const struct {
        const char16_t* name;
        bool loads;
    } cases[] = {
        {u"KERNEL32", true},          {u"kernel32.DLL", true},
        {u"WINSPOOL.DRV", true},      {u"C:\\Windows\\System32\\Kernel32", true},
        {u"winspool", false},         {u"kernel32.dl", false},
        {u"kernel3", false},          {u"ernel32.dll", false},
        {u"kernel32.dll.dll", false},
    };
    // Every refusal must report ERROR_MOD_NOT_FOUND. "winspool" fails because a missing extension
    // means ".dll", and this library's file is named with ".DRV".
    for (const auto& c : cases) {
        SetLastError(0xdeadbeef);
        HMODULE module = LoadLibraryW(c.name);
        EXPECT_EQ(module != nullptr, c.loads) << ToUtf8(c.name);
        if (module)
            FreeLibrary(module);
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << ToUtf8(c.name);
    }
}

// Programs look calls up one by one, so what was taken away is kept between
// look-ups; a change by any process, or by this thread's open write batch,
// shows at the next one. A library already loaded is not searched for again
// and still refused once taken away.
TEST(SystemInfo, TakenAwayCallsShowAtTheNextLookUpWhoeverTookThem) {
    platform_testing::TempMachine machine;
    // Each look-up loads, looks and frees again, so every call is a fresh look-up and not a reuse
    // of an earlier result.
    const auto lookUp = [](const char* call) {
        HMODULE library = LoadLibraryW(u"wlanapi.dll");
        FARPROC proc = library ? GetProcAddress(library, call) : nullptr;
        if (library)
            FreeLibrary(library);
        return proc != nullptr;
    };
    EXPECT_TRUE(lookUp("WlanQueryInterface"));
    EXPECT_TRUE(lookUp("WlanQueryInterface"));
    // The probe, in another process and with the library name in other case, takes the call away
    // ("1") and later restores it ("0").
    ASSERT_EQ(probe::Run({"remove", "WLANAPI.dll", "WlanQueryInterface", "1"}), 0);
    EXPECT_FALSE(lookUp("WlanQueryInterface"));
    // Only the named call is gone; other calls of the same library still resolve.
    EXPECT_TRUE(lookUp("WlanEnumInterfaces"));
    ASSERT_EQ(probe::Run({"remove", "wlanapi.dll", "WlanQueryInterface", "0"}), 0);
    EXPECT_TRUE(lookUp("WlanQueryInterface"));

    HMODULE held = LoadLibraryW(u"wlanapi.dll");
    ASSERT_NE(held, nullptr);
    // "-" takes away the whole library, so loading it by full path fails even though this process
    // already holds it.
    ASSERT_EQ(probe::Run({"remove", "wlanapi.dll", "-", "1"}), 0);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\wlanapi.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    ASSERT_EQ(probe::Run({"remove", "wlanapi.dll", "-", "0"}), 0);
    // After the library is restored, a bare name without an extension returns the module already
    // loaded, and this adds a second reference.
    EXPECT_EQ(LoadLibraryW(u"WLANAPI"), held);
    FreeLibrary(held);

    {
        // Inside an open write batch, this thread's own changes show at the very next look-up.
        platform::MachineWriteBatch batch;
        ASSERT_TRUE(SetSystemLibraryRemoved(u"wlanapi.dll", "WlanEnumInterfaces", true));
        EXPECT_FALSE(lookUp("WlanEnumInterfaces"));
        ASSERT_TRUE(SetSystemLibraryRemoved(u"wlanapi.dll", "WlanEnumInterfaces", false));
        EXPECT_TRUE(lookUp("WlanEnumInterfaces"));
    }
    // Balances the second reference taken at the load by bare name.
    FreeLibrary(held);
}

} // namespace
