#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

void makeFile(const std::u16string& name, std::size_t bytes = 0) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string data(bytes, 'x');
    DWORD n;
    WriteFile(h, data.data(), static_cast<DWORD>(bytes), &n, nullptr);
    CloseHandle(h);
}

// Names found for a pattern, in order; "!<error>" when the search fails.
std::vector<std::string> find(const char16_t* pattern) {
    WIN32_FIND_DATAW data;
    SetLastError(0xdeadbeef);
    HANDLE h = FindFirstFileW(pattern, &data);
    if (h == INVALID_HANDLE_VALUE)
        return {"!" + std::to_string(GetLastError())};
    std::vector<std::string> names;
    do
        names.push_back(platform::ToUtf8(data.cFileName));
    while (FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}

} // namespace

TEST(FindFiles, Patterns) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Drv", nullptr));
    for (auto name : {u"abc.txt", u"ABCD.DLL", u"axc", u"ac", u"b.dll", u"x.dllx", u"\u00c4pfel.txt"})
        makeFile(std::u16string(u"C:\\Drv\\") + name);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Drv\\Sub", nullptr));

    using V = std::vector<std::string>;
    struct Case {
        const char16_t* pattern;
        V names;
    };
    const Case cases[] = {
        {u"C:\\Drv\\*.dll", {"ABCD.DLL", "b.dll"}},
        {u"c:\\drv\\a?c*", {"abc.txt", "ABCD.DLL", "axc"}},
        {u"C:\\Drv\\*",
         {".", "..", "abc.txt", "ABCD.DLL", "ac", "axc", "b.dll", "Sub", "x.dllx", "\u00c4pfel.txt"}},
        {u"C:\\Drv\\*.*",
         {".", "..", "abc.txt", "ABCD.DLL", "ac", "axc", "b.dll", "Sub", "x.dllx", "\u00c4pfel.txt"}},
        {u"C:\\Drv\\\\B.DLL", {"b.dll"}},
        // A name without wildcards matches without case, beyond ASCII too.
        {u"C:\\Drv\\ABC.TXT", {"abc.txt"}},
        {u"C:\\Drv\\\u00e4PFEL.txt", {"\u00c4pfel.txt"}},
        {u"C:\\Drv\\\u00e4*", {"\u00c4pfel.txt"}},
        {u"C:\\Drv\\a<c", {"!123"}},
        {u"C:\\Drv\\a:c*", {"!123"}},
        {u"C:\\Drv\\s*", {"Sub"}},
        {u"C:\\Drv\\*.exe", {"!2"}},
        {u"C:\\Nowhere\\*", {"!3"}},
        {u"C:\\Drv\\b.dll\\*", {"!3"}},
        {u"C:\\Drv\\", {"!2"}},
        {u"C:\\..\\Drv\\..\\..\\Drv\\b*", {"b.dll"}}, // ".." above the root stays there
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(c.pattern), c.names) << platform::ToUtf8(c.pattern);
    // A drive's root has no "." or "..". The rest are a new machine's folders.
    EXPECT_EQ(find(u"C:\\*"),
              (V{"Drv", "Program Files", "Program Files (x86)", "ProgramData", "Users", "Windows"}));
}

TEST(FindFiles, FindDataDescribesTheEntry) {
    platform_testing::TempMachine machine;
    makeFile(u"C:\\Data.bin", 300);
    ASSERT_TRUE(SetFileAttributesW(u"C:\\data.bin", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"C:\\data.BIN", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"Data.bin");
    EXPECT_EQ(data.nFileSizeLow, 300u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    // After 2001 and before 2100, in 100 ns steps since 1601.
    ULONGLONG written = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
    EXPECT_GT(written, 126227808000000000ull);
    EXPECT_LT(written, 157766016000000000ull);
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_TRUE(FindClose(h));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
