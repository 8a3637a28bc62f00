#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/machine_settings.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

bool makeFile(const char16_t* name, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n;
    WriteFile(h, "abc", 3, &n, nullptr);
    return CloseHandle(h);
}

mode_t modeOf(const std::filesystem::path& host) {
    struct stat st {};
    ::lstat(host.c_str(), &st);
    return st.st_mode;
}

} // namespace

TEST(FileAttributes, KeptInTheModeBits) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(makeFile(u"C:\\f"));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\d", nullptr));
    // A new file is marked for archiving; a folder is only a folder.
    EXPECT_EQ(GetFileAttributesW(u"C:\\F"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(u"C:\\d"), FILE_ATTRIBUTE_DIRECTORY);

    struct Case {
        DWORD set;
        DWORD get;
    };
    const Case cases[] = {
        {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetFileAttributesW(u"C:\\f", c.set));
        EXPECT_EQ(GetFileAttributesW(u"C:\\f"), c.get) << c.set;
    }
    ASSERT_TRUE(SetFileAttributesW(u"C:\\d", FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(u"C:\\d"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);

    // What a snapshot of the machine sees: hidden is the sticky bit, read-only no write bits.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\f", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    mode_t mode = modeOf(machine.root() / "fs/c/f");
    EXPECT_TRUE(mode & S_ISVTX);
    EXPECT_EQ(mode & 0222, 0u);

    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetFileAttributesW(u"C:\\missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(SetFileAttributesW(u"C:\\missing\\f", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FileAttributes, CreateFileSetsThemAndHiddenFilesAreNotOverwrittenBlindly) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(makeFile(u"C:\\h", FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(u"C:\\h"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(CreateFileW(u"C:\\h", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE h = CreateFileW(u"C:\\h", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesW(u"C:\\h"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
}

// Tests run as root, so only the platform stands between a read-only file and a change.
TEST(FileAttributes, ReadOnlyFileRefusesChange) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(makeFile(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(makeFile(u"C:\\other.txt"));
    auto denied = [](bool ok) { return !ok && GetLastError() == ERROR_ACCESS_DENIED; };

    SetLastError(0xdeadbeef);
    EXPECT_TRUE(denied(DeleteFileW(u"C:\\RO.TXT")));
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        SetLastError(0xdeadbeef);
        EXPECT_TRUE(denied(CreateFileW(u"C:\\ro.txt", GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr) !=
                           INVALID_HANDLE_VALUE))
            << disposition;
    }
    EXPECT_TRUE(denied(MoveFileExW(u"C:\\other.txt", u"C:\\ro.txt", MOVEFILE_REPLACE_EXISTING)));
    EXPECT_TRUE(denied(CopyFileW(u"C:\\other.txt", u"C:\\ro.txt", FALSE)));
    EXPECT_EQ(std::filesystem::file_size(machine.root() / "fs/c/ro.txt"), 3u);

    // Reading is fine, and so is renaming the file itself.
    HANDLE h = CreateFileW(u"C:\\ro.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(MoveFileExW(u"C:\\ro.txt", u"C:\\ro2.txt", 0));
    // Once the attribute is cleared the file can go.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\ro2.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(u"C:\\ro2.txt"));
}

TEST(FileOperations, DeleteFile) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(makeFile(u"C:\\f"));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\d", nullptr));
    struct Case {
        const char16_t* name;
        bool ok;
        DWORD error;
    };
    const Case cases[] = {
        {u"C:\\F", true, 0xdeadbeef},
        {u"C:\\f", false, ERROR_FILE_NOT_FOUND},
        {u"C:\\nodir\\f", false, ERROR_PATH_NOT_FOUND},
        {u"C:\\d", false, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(DeleteFileW(c.name), c.ok ? TRUE : FALSE);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(FileOperations, Directories) {
    platform_testing::TempMachine machine;
    SetLastError(0xdeadbeef);
    EXPECT_TRUE(CreateDirectoryA("C:\\Dir", nullptr));
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    EXPECT_FALSE(CreateDirectoryW(u"c:\\DIR", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(u"C:\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    ASSERT_TRUE(makeFile(u"C:\\Dir\\f"));
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Dir"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Dir\\f"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Nothing"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(DeleteFileW(u"C:\\Dir\\f"));
    SetLastError(0xdeadbeef);
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\dir\\"));
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Dir"), INVALID_FILE_ATTRIBUTES);
}

TEST(FileOperations, CopyAndMove) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(makeFile(u"C:\\a.txt", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(makeFile(u"C:\\b.txt"));

    EXPECT_FALSE(CopyFileW(u"C:\\a.txt", u"C:\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_FALSE(CopyFileW(u"C:\\a.txt", u"C:\\A.TXT", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(CopyFileW(u"C:\\none.txt", u"C:\\c.txt", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(CopyFileW(u"C:\\a.txt", u"C:\\c.txt", TRUE));
    // The copy keeps the attributes.
    EXPECT_EQ(GetFileAttributesW(u"C:\\c.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);

    EXPECT_FALSE(MoveFileExW(u"C:\\c.txt", u"C:\\b.txt", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(MoveFileExW(u"C:\\c.txt", u"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetFileAttributesW(u"C:\\c.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(u"C:\\b.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_FALSE(MoveFileExW(u"C:\\b.txt", u"C:\\no\\b.txt", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // Renaming to another letter case changes the name on disk.
    ASSERT_TRUE(MoveFileExW(u"C:\\b.txt", u"C:\\B.TXT", 0));
    EXPECT_TRUE(std::filesystem::exists(machine.root() / "fs/c/B.TXT"));
    EXPECT_FALSE(std::filesystem::exists(machine.root() / "fs/c/b.txt"));
}

TEST(FileSpace, EveryDriveReportsTheMachinesFreeSpaceOrItsError) {
    platform_testing::TempMachine machine;
    platform::MachineSettings settings = platform::GetMachineSettings();
    settings.freeDiskBytes = 209715199;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    ULARGE_INTEGER available{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &available, &total, &free));
    EXPECT_EQ(available.QuadPart, 209715199u);
    EXPECT_EQ(free.QuadPart, 209715199u);
    EXPECT_GT(total.QuadPart, free.QuadPart);
    EXPECT_TRUE(GetDiskFreeSpaceExW(u"C:\\Windows", nullptr, nullptr, &free)) << "any output may be left out";

    const struct {
        const char16_t* directory;
        DWORD error;
    } failures[] = {
        {u"C:\\No such folder", ERROR_PATH_NOT_FOUND},
        {u"C:\\Windows\\win.ini\\x", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& f : failures) {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(GetDiskFreeSpaceExW(f.directory, &available, &total, &free));
        EXPECT_EQ(GetLastError(), f.error);
    }
    settings.freeSpaceError = ERROR_NOT_READY;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetDiskFreeSpaceExW(u"C:\\", &available, &total, &free));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
}
