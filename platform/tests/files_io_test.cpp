#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

HANDLE open(const char16_t* name, DWORD access, DWORD disposition, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(name, access, FILE_SHARE_READ, nullptr, disposition, attributes, nullptr);
}

void writeFile(const char16_t* name, const std::string& bytes) {
    HANDLE h = open(name, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
    CloseHandle(h);
}

std::string readFile(const char16_t* name) {
    HANDLE h = open(name, GENERIC_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string out(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &read, nullptr);
    CloseHandle(h);
    return out.substr(0, read);
}

} // namespace

// Every disposition against a missing and an existing file: handle or not,
// the last error afterwards, and what the file holds.
TEST(Files, OpenDispositions) {
    struct Case {
        const char* label;
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        const char* content; // afterwards
    };
    const Case cases[] = {
        {"CREATE_NEW, missing", CREATE_NEW, false, true, 0, ""},
        {"CREATE_NEW, existing", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {"CREATE_ALWAYS, missing", CREATE_ALWAYS, false, true, 0, ""},
        {"CREATE_ALWAYS, existing", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {"OPEN_EXISTING, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {"OPEN_EXISTING, existing", OPEN_EXISTING, true, true, 0, "old"},
        {"OPEN_ALWAYS, missing", OPEN_ALWAYS, false, true, 0, ""},
        {"OPEN_ALWAYS, existing", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {"TRUNCATE_EXISTING, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {"TRUNCATE_EXISTING, existing", TRUNCATE_EXISTING, true, true, 0, ""},
        {"no disposition", 0, true, false, ERROR_INVALID_PARAMETER, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform_testing::TempMachine machine;
        if (c.exists)
            writeFile(u"C:\\f.txt", "old");
        SetLastError(0xdeadbeef);
        HANDLE h = open(u"C:\\f.txt", GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        EXPECT_EQ(readFile(u"C:\\f.txt"), c.content);
    }
}

TEST(Files, OpenErrors) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Dir", nullptr));
    writeFile(u"C:\\Dir\\file", "x");
    struct Case {
        const char16_t* name;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    const Case cases[] = {
        {u"C:\\Missing\\f.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"C:\\Missing\\f.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        // A file where a folder should be is a missing folder too.
        {u"C:\\Dir\\file\\f.txt", GENERIC_WRITE, CREATE_NEW, ERROR_PATH_NOT_FOUND},
        {u"C:\\Dir\\file\\f.txt", GENERIC_WRITE, OPEN_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"C:\\Dir", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"C:\\Dir", GENERIC_READ, CREATE_NEW, ERROR_FILE_EXISTS},
        {u"C:\\Dir\\file", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {u"C:\\Dir\\COM1", GENERIC_WRITE, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {u"\\\\server\\share\\f", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_NETPATH},
        {u"C:\\a?b", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
        {nullptr, GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(open(c.name, c.access, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(Files, DotDotAboveTheRootStaysAtTheRoot) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Dir", nullptr));
    writeFile(u"C:\\..\\..\\Dir\\..\\..\\Dir\\f.txt", "in");
    EXPECT_EQ(readFile(u"C:\\Dir\\f.txt"), "in");
    writeFile(u"C:\\..\\outside", "root");
    EXPECT_EQ(readFile(u"C:\\outside"), "root");
    EXPECT_FALSE(std::filesystem::exists(machine.root() / "fs" / "outside"));
}

TEST(Files, PathsOfMaxPathCharactersNeedTheLongPrefix) {
    platform_testing::TempMachine machine;
    const std::u16string folder = u"C:\\" + std::u16string(100, u'a') + u"\\" + std::u16string(100, u'b');
    const std::u16string longFolder = folder + u"\\" + std::u16string(50, u'c'); // 255 characters
    ASSERT_TRUE(CreateDirectoryW(folder.substr(0, 103).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // A folder leaves room for an 8.3 name: 248 characters and more fail.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(CreateDirectoryW(longFolder.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_TRUE(CreateDirectoryW((u"\\\\?\\" + longFolder).c_str(), nullptr));

    const std::u16string fits = folder + u"\\" + std::u16string(54, u'f');   // 259 characters
    const std::u16string tooLong = folder + u"\\" + std::u16string(55, u'f'); // 260
    writeFile(fits.c_str(), "fits");
    EXPECT_EQ(readFile(fits.c_str()), "fits");
    SetLastError(0xdeadbeef);
    EXPECT_EQ(open(tooLong.c_str(), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetFileAttributesW((longFolder + u"\\f.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    writeFile((u"\\\\?\\" + tooLong).c_str(), "long");
    EXPECT_EQ(readFile((u"\\\\?\\" + tooLong).c_str()), "long");
    EXPECT_TRUE(DeleteFileW((u"\\\\?\\" + tooLong).c_str()));
}

TEST(Files, AppendDataWithoutWriteDataWritesAtTheEnd) {
    platform_testing::TempMachine machine;
    writeFile(u"C:\\log.txt", "0123");
    HANDLE appender = open(u"C:\\log.txt", FILE_APPEND_DATA, OPEN_EXISTING);
    ASSERT_NE(appender, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(appender, "ab", 2, &n, nullptr));
    EXPECT_EQ(SetFilePointer(appender, 1, nullptr, FILE_BEGIN), 1u);
    ASSERT_TRUE(WriteFile(appender, "c", 1, &n, nullptr));
    char c;
    EXPECT_FALSE(ReadFile(appender, &c, 1, &n, nullptr)) << "appending gives no reading";
    CloseHandle(appender);
    EXPECT_EQ(readFile(u"C:\\log.txt"), "0123abc");

    // With write data as well, writes land at the file pointer.
    HANDLE writer = open(u"C:\\log.txt", FILE_WRITE_DATA | FILE_APPEND_DATA, OPEN_EXISTING);
    EXPECT_EQ(SetFilePointer(writer, 1, nullptr, FILE_BEGIN), 1u);
    ASSERT_TRUE(WriteFile(writer, "X", 1, &n, nullptr));
    CloseHandle(writer);
    EXPECT_EQ(readFile(u"C:\\log.txt"), "0X23abc");
}

TEST(Files, ReservedDeviceNamesAreNeverFiles) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Dir", nullptr));
    // NUL, in any folder and with any extension, swallows writes and reads empty.
    for (const char16_t* name : {u"NUL", u"C:\\Dir\\nul.txt", u"c:\\dir\\Nul .log"}) {
        HANDLE first = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(second, INVALID_HANDLE_VALUE) << "a device takes no share modes";
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(first, "gone", 4, &n, nullptr));
        EXPECT_EQ(n, 4u);
        char buf[8];
        ASSERT_TRUE(ReadFile(first, buf, sizeof buf, &n, nullptr));
        EXPECT_EQ(n, 0u);
        CloseHandle(first);
        CloseHandle(second);
    }
    // The other devices are not present; nothing becomes a file or folder.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(open(u"C:\\Dir\\lpt1.txt", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CreateDirectoryW(u"C:\\Dir\\CON", nullptr));
    EXPECT_FALSE(DeleteFileW(u"C:\\Dir\\nul"));
    writeFile(u"C:\\Dir\\file", "x");
    EXPECT_FALSE(MoveFileExW(u"C:\\Dir\\file", u"C:\\Dir\\aux.txt", 0));
    EXPECT_FALSE(CopyFileW(u"C:\\Dir\\file", u"C:\\Dir\\com3", FALSE));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(machine.root() / "fs/c/Dir"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"file"});
}

TEST(Files, MixedCaseAndDoubledSeparatorsReachOneFile) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Shared Files", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"c:\\shared files\\Zeruv", nullptr));
    writeFile(u"C:\\Shared Files\\Zeruv\\Setup.ini", "data");
    EXPECT_EQ(readFile(u"c:\\SHARED FILES\\\\zeruv\\SETUP.INI"), "data");
    EXPECT_EQ(readFile(u"C:/shared files//ZERUV/setup.ini"), "data");
    // One folder on disk, with the case of its first creation.
    EXPECT_TRUE(std::filesystem::exists(machine.root() / "fs/c/Shared Files/Zeruv/Setup.ini"));
}

TEST(Files, ReadWriteSeek) {
    platform_testing::TempMachine machine;
    HANDLE h = open(u"C:\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);

    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "234");
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 3u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 9u);
    // Reading at the end succeeds with fewer bytes, then with none.
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 1u);
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);

    // Before the start: refused, position kept.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    LARGE_INTEGER zero{}, pos{};
    ASSERT_TRUE(SetFilePointerEx(h, zero, &pos, FILE_CURRENT));
    EXPECT_EQ(pos.QuadPart, 10);

    // Writing past the end extends; SetEndOfFile cuts at the pointer.
    LARGE_INTEGER far{};
    far.QuadPart = 20;
    ASSERT_TRUE(SetFilePointerEx(h, far, nullptr, FILE_BEGIN));
    ASSERT_TRUE(WriteFile(h, "x", 1, &n, nullptr));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 21);
    EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
    ASSERT_TRUE(SetEndOfFile(h));
    ASSERT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 4u);
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_EQ(readFile(u"C:\\data.bin"), "0123");

    // A closed handle is gone.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(h));
}

TEST(Files, AccessIsCheckedPerHandle) {
    platform_testing::TempMachine machine;
    writeFile(u"C:\\f", "abc");
    HANDLE reader = open(u"C:\\f", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    DWORD n = 7;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(WriteFile(reader, "z", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(SetEndOfFile(reader));
    CloseHandle(reader);

    HANDLE writer = open(u"C:\\f", GENERIC_WRITE, OPEN_EXISTING);
    char c;
    EXPECT_FALSE(ReadFile(writer, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(writer);
    EXPECT_EQ(readFile(u"C:\\f"), "abc");
}

TEST(Files, AnsiNamesUseTheCodePage) {
    platform_testing::TempMachine machine;
    // "Résumé.txt" in code page 1252.
    HANDLE h = CreateFileA("C:\\R\xe9sum\xe9.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_NE(GetFileAttributesW(u"C:\\r\u00c9sum\u00c9.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(DeleteFileA("C:\\R\xe9sum\xe9.txt"));
}
