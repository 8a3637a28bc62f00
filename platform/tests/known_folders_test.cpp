#include <gtest/gtest.h>
#include <string>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

void useMachine(const char16_t* user, bool x64) {
    auto settings = platform::GetMachineSettings();
    settings.userName = user;
    settings.x64 = x64;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
}

} // namespace

TEST(KnownFolders, StandardLayout) {
    platform_testing::TempMachine machine;
    useMachine(u"Ann", true);
    struct Case {
        int csidl;
        const char16_t* path;
    };
    const Case cases[] = {
        {CSIDL_APPDATA, u"C:\\Users\\Ann\\AppData\\Roaming"},
        {CSIDL_LOCAL_APPDATA, u"C:\\Users\\Ann\\AppData\\Local"},
        {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
        {CSIDL_TEMPLATES, u"C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
        {CSIDL_COMMON_DOCUMENTS, u"C:\\Users\\Public\\Documents"},
        {CSIDL_PERSONAL, u"C:\\Users\\Ann\\Documents"},
        {CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
        {CSIDL_PROGRAM_FILESX86, u"C:\\Program Files (x86)"},
        {CSIDL_SYSTEM, u"C:\\Windows\\System32"},
        {CSIDL_SYSTEMX86, u"C:\\Windows\\SysWOW64"},
        {CSIDL_WINDOWS, u"C:\\Windows"},
        {CSIDL_DESKTOPDIRECTORY, u"C:\\Users\\Ann\\Desktop"},
        {CSIDL_COMMON_DESKTOPDIRECTORY, u"C:\\Users\\Public\\Desktop"},
        {CSIDL_PROGRAMS, u"C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {CSIDL_COMMON_PROGRAMS, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
        {CSIDL_STARTMENU, u"C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
        {CSIDL_COMMON_STARTMENU, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
        {CSIDL_FONTS, u"C:\\Windows\\Fonts"},
        {CSIDL_PROFILE, u"C:\\Users\\Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csidl);
        WCHAR path[MAX_PATH] = u"junk";
        // Missing folders are not reported unless created (earlier rows made some parents).
        if (GetFileAttributesW(c.path) == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL);
            EXPECT_EQ(path[0], 0);
        }
        ASSERT_EQ(SHGetFolderPathW(nullptr, c.csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(std::u16string(path), c.path);
        EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    }
    EXPECT_EQ(platform::UserProfileDir(), u"C:\\Users\\Ann");
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7f, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
}

TEST(KnownFolders, ANewMachineHasTheStandardFolders) {
    platform_testing::TempMachine machine;
    const char16_t* folders[] = {
        u"C:\\Windows",
        u"C:\\Windows\\System32",
        u"C:\\Windows\\Temp",
        u"C:\\ProgramData",
        u"C:\\Program Files",
        u"C:\\Users\\Public\\Documents",
        u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Templates",
        u"C:\\Users\\User\\AppData\\Local\\Temp",
        u"C:\\Users\\User\\Documents",
        u"C:\\Users\\User\\Desktop",
    };
    for (const char16_t* folder : folders)
        EXPECT_EQ(GetFileAttributesW(folder), FILE_ATTRIBUTE_DIRECTORY) << platform::ToUtf8(folder);
    char templates[MAX_PATH], name[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_TEMPLATES, nullptr, 0, templates), S_OK);
    EXPECT_NE(GetTempFileNameA(templates, "zr", 0, name), 0u);
    ASSERT_TRUE(DeleteFileA(name));

    // Laid out once: a folder removed later stays removed and is reported missing.
    ASSERT_TRUE(RemoveDirectoryW(platform::ToUtf16(templates).c_str()));
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_TEMPLATES, nullptr, 0, templates), E_FAIL);
}

TEST(KnownFolders, ThirtyTwoBitMachineAndAnsiAndSpecialFolder) {
    platform_testing::TempMachine machine;
    useMachine(u"Bo", false);
    char ansi[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILESX86 | CSIDL_FLAG_CREATE, nullptr, 0, ansi), S_OK);
    EXPECT_STREQ(ansi, "C:\\Program Files");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_SYSTEMX86 | CSIDL_FLAG_CREATE, nullptr, 0, ansi), S_OK);
    EXPECT_STREQ(ansi, "C:\\Windows\\System32");
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_TEMPLATES, nullptr, 0, ansi), E_FAIL);

    WCHAR path[MAX_PATH];
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE));
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\Bo\\AppData\\Roaming");
}

TEST(WindowsEnvironment, DerivedFromTheMachine) {
    platform_testing::TempMachine machine;
    useMachine(u"Ann", true);
    auto settings = platform::GetMachineSettings();
    settings.computerName = u"OFFICE-7";
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    struct Case {
        const char16_t* name;
        const char16_t* value;
    };
    const Case cases[] = {
        {u"APPDATA", u"C:\\Users\\Ann\\AppData\\Roaming"},
        {u"LocalAppData", u"C:\\Users\\Ann\\AppData\\Local"},
        {u"PUBLIC", u"C:\\Users\\Public"},
        {u"TEMP", u"C:\\Users\\Ann\\AppData\\Local\\Temp"},
        {u"TMP", u"C:\\Users\\Ann\\AppData\\Local\\Temp"},
        {u"USERPROFILE", u"C:\\Users\\Ann"},
        {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
        {u"ProgramData", u"C:\\ProgramData"},
        {u"ProgramFiles", u"C:\\Program Files"},
        {u"ProgramFiles(x86)", u"C:\\Program Files (x86)"},
        {u"SystemRoot", u"C:\\Windows"},
        {u"WINDIR", u"C:\\Windows"},
        {u"SystemDrive", u"C:"},
        {u"COMPUTERNAME", u"OFFICE-7"},
        {u"username", u"Ann"},
    };
    for (const auto& c : cases) {
        WCHAR buf[MAX_PATH];
        std::u16string expected = c.value;
        EXPECT_EQ(GetEnvironmentVariableW(c.name, buf, MAX_PATH), expected.size());
        EXPECT_EQ(std::u16string(buf), expected) << platform::ToUtf8(c.name);
    }
    // The Linux environment is not the machine's.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetEnvironmentVariableW(u"HOME", nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

    useMachine(u"Ann", false);
    EXPECT_EQ(GetEnvironmentVariableW(u"ProgramFiles(x86)", nullptr, 0), 0u);
}

TEST(WindowsEnvironment, SetGetAndSizeProtocol) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(SetEnvironmentVariableW(u"ZeruvTest", u"abc"));
    // Children inherit what is set: it lives in the Linux environment.
    EXPECT_STREQ(std::getenv("ZERUV_ENV_ZERUVTEST"), "abc");
    WCHAR buf[8];
    EXPECT_EQ(GetEnvironmentVariableW(u"ZERUVTEST", buf, 3), 4u); // too small: size with terminator
    EXPECT_EQ(GetEnvironmentVariableW(u"zeruvtest", buf, 4), 3u);
    EXPECT_EQ(std::u16string(buf), u"abc");
    char ansi[8];
    EXPECT_EQ(GetEnvironmentVariableA("ZeruvTest", ansi, sizeof ansi), 3u);
    EXPECT_STREQ(ansi, "abc");

    // Overriding a standard variable, then removing it.
    ASSERT_TRUE(SetEnvironmentVariableW(u"Public", u"D:\\Shared"));
    EXPECT_EQ(GetEnvironmentVariableW(u"PUBLIC", buf, 8), 10u);
    ASSERT_TRUE(SetEnvironmentVariableW(u"PUBLIC", nullptr));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetEnvironmentVariableW(u"PUBLIC", buf, 8), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetEnvironmentVariableW(u"ZeruvTest", nullptr);
    ::unsetenv("ZERUV_ENV_PUBLIC");
    ::unsetenv("ZERUV_ENV_ZERUVTEST");
}

TEST(WindowsEnvironment, Expansion) {
    platform_testing::TempMachine machine;
    useMachine(u"Ann", true);
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"%APPDATA%\\DUREVE\\Fax", u"C:\\Users\\Ann\\AppData\\Roaming\\DUREVE\\Fax"},
        {u"%SystemRoot%\\System32;%windir%", u"C:\\Windows\\System32;C:\\Windows"},
        {u"%NOT_SET%\\x", u"%NOT_SET%\\x"},
        {u"100%", u"100%"},
        {u"%%", u"%%"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string expected = c.out;
        WCHAR buf[MAX_PATH];
        EXPECT_EQ(ExpandEnvironmentStringsW(c.in, buf, MAX_PATH), expected.size() + 1);
        EXPECT_EQ(std::u16string(buf), expected);
    }
    // Too small: the size needed, the buffer untouched.
    WCHAR small[4] = u"zz";
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%windir%", small, 4), 11u);
    EXPECT_EQ(std::u16string(small), u"zz");
}
