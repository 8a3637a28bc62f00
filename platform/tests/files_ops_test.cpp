#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/small_disk.h"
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

    // What a snapshot of the machine sees: hidden is the sticky bit, read-only
    // no write bits. The name is matched without case.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\F", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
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
    HANDLE h =
        CreateFileW(u"C:\\h", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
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

// A copy holds the whole source (more than one buffer's worth), cuts a
// longer file it replaces to the source's length and keeps the source's mode
// (read-only, executable); a missing target folder, or a file in its place,
// is a missing path, and nothing is left behind by a refused copy.
TEST(FileOperations, CopyWritesTheWholeSourceAndKeepsItsMode) {
    platform_testing::TempMachine machine;
    const auto c = machine.root() / "fs/c";
    std::string content(300000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(c / "Big.bin", std::ios::binary) << content;
    std::ofstream(c / "Old.bin", std::ios::binary) << std::string(400000, 'z');
    auto read = [](const std::filesystem::path& host) {
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    // The target written in another case is the file that is there.
    ASSERT_TRUE(CopyFileW(u"C:\\big.BIN", u"C:\\OLD.bin", FALSE));
    EXPECT_EQ(read(c / "Old.bin"), content);
    EXPECT_FALSE(std::filesystem::exists(c / "OLD.bin"));

    std::filesystem::permissions(c / "Big.bin", std::filesystem::perms(0555));
    ASSERT_TRUE(CopyFileW(u"C:\\Big.bin", u"C:\\Run.bin", TRUE));
    EXPECT_EQ(modeOf(c / "Run.bin") & 07777, 0555u);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Run.bin"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(read(c / "Run.bin"), content);

    struct Case {
        const char16_t* from;
        const char16_t* to;
        DWORD error;
    };
    const Case cases[] = {
        {u"C:\\Big.bin", u"C:\\Missing\\x.bin", ERROR_PATH_NOT_FOUND},
        {u"C:\\Big.bin", u"C:\\Old.bin\\x.bin", ERROR_PATH_NOT_FOUND},
        {u"C:\\Windows", u"C:\\x.bin", ERROR_ACCESS_DENIED},
        {u"C:\\Big.bin", u"C:\\Windows", ERROR_ACCESS_DENIED},
    };
    for (const auto& e : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(CopyFileW(e.from, e.to, FALSE));
        EXPECT_EQ(GetLastError(), e.error) << platform::ToUtf8(e.to);
    }
    EXPECT_FALSE(std::filesystem::exists(c / "x.bin"));
    EXPECT_FALSE(std::filesystem::exists(c / "Missing"));
}

// A folder is made only where a folder is: a file on the way is a missing
// path, and a file or folder at the name, in any case, already exists.
// A copy that runs out of disk fails with ERROR_DISK_FULL and leaves the old
// target whole, no part of the new one, and nothing else in the folder.
TEST(FileOperations, CopyOntoAFullDiskLeavesTheOldTargetWhole) {
    platform_testing::TempMachine machine;
    platform_testing::SmallDisk disk(machine.host(u"C:\\Full"), 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no rights to mount a small disk here";
    const std::string old(100 * 1024, 'o'), bigger(200 * 1024, 'n');
    std::ofstream(machine.host(u"C:\\Full\\t.bin"), std::ios::binary) << old;
    std::ofstream(machine.host(u"C:\\new.bin"), std::ios::binary) << bigger;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(CopyFileW(u"C:\\new.bin", u"C:\\Full\\t.bin", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    std::ifstream in(machine.host(u"C:\\Full\\t.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(CopyFileW(u"C:\\new.bin", u"C:\\Full\\u.bin", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(machine.host(u"C:\\Full")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"t.bin"});
    // What fits is copied.
    std::ofstream(machine.host(u"C:\\small.bin"), std::ios::binary) << std::string(1000, 's');
    EXPECT_TRUE(CopyFileW(u"C:\\small.bin", u"C:\\Full\\t.bin", FALSE));
    EXPECT_EQ(std::filesystem::file_size(machine.host(u"C:\\Full\\t.bin")), 1000u);
}

// A copy whose process was killed leaves its part beside the target (on
// Windows, the target itself, half written): deleting the target, or the
// next copy onto it, takes the part away; a living copier's part stays.
TEST(FileOperations, APartAKilledCopyLeftGoesWithItsTarget) {
    platform_testing::TempMachine machine;
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    std::filesystem::create_directories(machine.host(u"C:\\Drivers"));
    const auto part = [&](const char* target, pid_t pid) {
        return machine.host(u"C:\\Drivers") / (std::string(target) + ".~copy" + std::to_string(pid) + "_0");
    };
    for (const auto& file : {part("a.dll", ended), part("b.dll", ended), part("b.dll", ::getpid())})
        std::ofstream(file) << "half";
    std::ofstream(machine.host(u"C:\\source.dll")) << "whole";

    SetLastError(0xdeadbeef);
    EXPECT_TRUE(DeleteFileW(u"C:\\Drivers\\a.dll")) << "the half-written a.dll is deleted";
    EXPECT_FALSE(std::filesystem::exists(part("a.dll", ended)));
    EXPECT_FALSE(DeleteFileW(u"C:\\Drivers\\a.dll"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(CopyFileW(u"C:\\source.dll", u"C:\\Drivers\\b.dll", FALSE));
    EXPECT_FALSE(std::filesystem::exists(part("b.dll", ended)));
    EXPECT_TRUE(std::filesystem::exists(part("b.dll", ::getpid()))) << "a copy under way keeps its part";
}

TEST(FileOperations, CreateDirectoryNamesWhatIsInTheWay) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(makeFile(u"C:\\File"));
    struct Case {
        const char16_t* name;
        DWORD error;
    };
    const Case cases[] = {
        {u"C:\\File\\Sub", ERROR_PATH_NOT_FOUND}, {u"C:\\FILE", ERROR_ALREADY_EXISTS},
        {u"C:\\windows", ERROR_ALREADY_EXISTS},   {u"C:\\", ERROR_ALREADY_EXISTS},
        {u"C:\\No\\Sub", ERROR_PATH_NOT_FOUND},   {u"C:\\Sub\\CON", ERROR_ACCESS_DENIED},
    };
    for (const auto& e : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(CreateDirectoryW(e.name, nullptr));
        EXPECT_EQ(GetLastError(), e.error) << platform::ToUtf8(e.name);
    }
    EXPECT_EQ(GetFileAttributesW(u"C:\\File"), FILE_ATTRIBUTE_ARCHIVE);
}

// A folder whose listing takes several reads: names in another case are
// found wherever they lie in it, and missing ones are told apart from
// missing folders.
TEST(FileOperations, BigFolderFindsNamesInAnyCase) {
    platform_testing::TempMachine machine;
    const auto big = machine.root() / "fs/c/Big";
    std::filesystem::create_directory(big);
    constexpr int kNames = 500;
    const auto nameOf = [](int i) {
        return "entry-with-a-rather-long-name-for-the-listing-" + std::to_string(i);
    };
    for (int i = 0; i < kNames; ++i)
        std::filesystem::create_directory(big / nameOf(i));
    for (int i = 0; i < kNames; i += 25) {
        std::string upper = nameOf(i);
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const std::u16string name = u"C:\\BIG\\" + platform::ToUtf16(upper);
        EXPECT_EQ(GetFileAttributesW(name.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) << upper;
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(CreateDirectoryW(name.c_str(), nullptr)) << upper;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << upper;
    }
    EXPECT_EQ(GetFileAttributesW(u"C:\\Big\\missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(u"C:\\Big\\missing\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(CreateDirectoryW(u"C:\\Big\\New", nullptr));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"C:\\big\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int count = 1;
    while (FindNextFileW(find, &data))
        ++count;
    FindClose(find);
    EXPECT_EQ(count, kNames + 3); // ".", ".." and "New"
}

// Links are no part of the machine: refused under any spelling of their
// name, by every file call, also when they point inside the machine.
TEST(FileOperations, LinksAreRefusedUnderAnySpelling) {
    platform_testing::TempMachine machine;
    const auto c = machine.root() / "fs/c";
    std::ofstream(c / "Real.txt") << "r";
    std::filesystem::create_symlink("Real.txt", c / "Link.txt");
    std::filesystem::create_directory_symlink("Windows", c / "LinkDir");

    for (const char16_t* name : {u"C:\\Link.txt", u"C:\\LINK.TXT"}) {
        const std::string label = platform::ToUtf8(name);
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << label;
        EXPECT_FALSE(SetFileAttributesW(name, FILE_ATTRIBUTE_NORMAL)) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << label;
        EXPECT_FALSE(CopyFileW(u"C:\\Real.txt", name, FALSE)) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << label;
        EXPECT_FALSE(CopyFileW(name, u"C:\\Copy.txt", FALSE)) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << label;
        EXPECT_FALSE(CreateDirectoryW(name, nullptr)) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << label;
        WIN32_FIND_DATAW data;
        EXPECT_EQ(FindFirstFileW(name, &data), INVALID_HANDLE_VALUE) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << label;
    }
    for (const char16_t* name : {u"C:\\LinkDir\\x", u"C:\\linkdir\\x"}) {
        const std::string label = platform::ToUtf8(name);
        EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << label;
        EXPECT_FALSE(CreateDirectoryW(name, nullptr)) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << label;
        EXPECT_FALSE(CopyFileW(u"C:\\Real.txt", name, FALSE)) << label;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << label;
    }
    EXPECT_FALSE(std::filesystem::exists(c / "Windows" / "x"));
    EXPECT_FALSE(std::filesystem::exists(c / "Copy.txt"));
    std::ifstream in(c / "Real.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "r");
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
