#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/known_folders.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

TEST(TempFiles, GetTempFileNameKeepsThreePrefixCharacters) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Tmp", nullptr));
    char name[MAX_PATH];
    // A chosen number: the name only, nothing created.
    EXPECT_EQ(GetTempFileNameA("C:\\Tmp", "head", 0x1A2B, name), 0x1A2Bu);
    EXPECT_STREQ(name, "C:\\Tmp\\hea1A2B.TMP");
    EXPECT_EQ(GetFileAttributesW(u"C:\\Tmp\\hea1A2B.TMP"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetTempFileNameA("C:\\Tmp\\", "pn", 0x12345, name), 0x2345u);
    EXPECT_STREQ(name, "C:\\Tmp\\pn2345.TMP");

    // Number 0: a free name is found and the file created, empty.
    std::set<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        UINT unique = GetTempFileNameA("C:\\Tmp", "ps", 0, name);
        ASSERT_NE(unique, 0u);
        char expected[MAX_PATH];
        std::snprintf(expected, sizeof expected, "C:\\Tmp\\ps%X.TMP", unique);
        EXPECT_STREQ(name, expected);
        HANDLE h = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileSize(h, nullptr), 0u);
        CloseHandle(h);
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 5u);

    WCHAR wide[MAX_PATH];
    ASSERT_NE(GetTempFileNameW(u"C:\\Tmp", u"zeruv", 0, wide), 0u);
    EXPECT_EQ(std::u16string(wide).substr(0, 10), u"C:\\Tmp\\zer");

    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetTempFileNameA("C:\\NoSuchDir", "pn", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(TempFiles, TempPathFollowsTheWindowsEnvironment) {
    platform_testing::TempMachine machine;
    WCHAR path[MAX_PATH];
    const std::u16string standard = u"C:\\Users\\User\\AppData\\Local\\Temp\\";
    EXPECT_EQ(GetTempPathW(MAX_PATH, path), standard.size());
    EXPECT_EQ(std::u16string(path), standard);
    // Size protocol: too small asks for the size with the terminator.
    EXPECT_EQ(GetTempPathW(static_cast<DWORD>(standard.size()), path), standard.size() + 1);
    EXPECT_EQ(GetTempPathW(static_cast<DWORD>(standard.size() + 1), path), standard.size());

    ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", u"d:\\scratch"));
    char ansi[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, ansi), 11u);
    EXPECT_STREQ(ansi, "D:\\scratch\\");
    ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", nullptr));
}

TEST(Paths, FullPathNameAndCurrentDirectory) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Work", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\work\\"));
    WCHAR buf[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buf), 7u);
    EXPECT_EQ(std::u16string(buf), u"C:\\work");
    EXPECT_EQ(GetCurrentDirectoryW(7, buf), 8u);

    struct Case {
        const char16_t* in;
        const char16_t* out;
        const char16_t* filePart; // null: none
    };
    const Case cases[] = {
        {u"a.txt", u"C:\\work\\a.txt", u"a.txt"},
        {u"..\\x\\.\\y", u"C:\\x\\y", u"y"},
        {u"\\Temp\\", u"C:\\Temp\\", nullptr},
        {u"C:\\\\a//b", u"C:\\a\\b", u"b"},
    };
    for (const auto& c : cases) {
        LPWSTR part = buf;
        std::u16string expected = c.out;
        EXPECT_EQ(GetFullPathNameW(c.in, MAX_PATH, buf, &part), expected.size());
        EXPECT_EQ(std::u16string(buf), expected);
        if (c.filePart)
            EXPECT_EQ(std::u16string(part), c.filePart);
        else
            EXPECT_EQ(part, nullptr);
    }
    EXPECT_EQ(GetFullPathNameW(u"a.txt", 5, buf, nullptr), 14u);

    // ".." above the root stays at the root.
    EXPECT_EQ(GetFullPathNameW(u"..\\..\\..", MAX_PATH, buf, nullptr), 3u);
    EXPECT_EQ(std::u16string(buf), u"C:\\");
    struct Refused {
        const char16_t* dir;
        DWORD error;
    };
    std::filesystem::create_directories(machine.root() / "fs/c/Work");
    HANDLE f = CreateFileW(u"C:\\work\\file", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    CloseHandle(f);
    for (Refused r : {Refused{u"C:\\nothing", ERROR_FILE_NOT_FOUND}, Refused{u"C:\\no\\thing", ERROR_PATH_NOT_FOUND},
                      Refused{u"C:\\work\\file", ERROR_DIRECTORY}}) {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(SetCurrentDirectoryW(r.dir));
        EXPECT_EQ(GetLastError(), r.error);
    }
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buf), 7u);
}
