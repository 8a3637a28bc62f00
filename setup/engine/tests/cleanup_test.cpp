#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine_test_support.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/protected_files.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform_testing/programs.h"
#include "setup_engine/cleanup.h"

using namespace engine_test;

namespace {

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using FolderCleanupTest = EngineTest;

TEST_F(FolderCleanupTest, DeleteFolderTreeRemovesReadOnlyEntries) {
    const std::u16string root = u"C:\\Program Files\\Corvane\\ZQT40";
    PutFile(root + u"\\a.txt");
    PutFile(root + u"\\Sub\\b.txt");
    PutFile(root + u"\\Sub\\Deeper\\c.txt");
    for (const char16_t* path : {u"\\a.txt", u"\\Sub\\b.txt", u"\\Sub\\Deeper\\c.txt"})
        ASSERT_TRUE(SetFileAttributesW((root + path).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW((root + u"\\Sub").c_str(), FILE_ATTRIBUTE_READONLY));
    PutFile(u"C:\\Program Files\\Corvane\\Keep\\k.txt");

    EXPECT_EQ(DeleteFolderTree(root), 0);
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(u"C:\\Program Files\\Corvane\\Keep\\k.txt"));
    EXPECT_EQ(DeleteFolderTree(root), 2); // missing now
}

TEST_F(FolderCleanupTest, DeleteFolderTreeRefusesPathsThatAreNotPlainProductFolders) {
    // The fresh machine's own folders, whatever their names, then the product's.
    for (const char16_t* folder :
         {u"C:\\Windows\\INF", u"C:\\Windows\\Temp", u"C:\\Windows\\twain_32", u"C:\\Windows\\Media",
          u"C:\\Windows\\System32\\drivers\\etc", u"C:\\Windows\\System32\\DriverStore\\FileRepository",
          u"C:\\Windows\\System32\\spool\\PRINTERS", u"C:\\Other Maker\\Viewer"})
        std::filesystem::create_directories(platform::HostPath(folder));
    ASSERT_EQ(platform::ProtectMachineFolders(), static_cast<DWORD>(ERROR_SUCCESS));
    PutFile(u"C:\\Program Files\\Corvane\\x.txt");
    PutFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll");
    PutFile(u"C:\\Data\\Product\\y.txt");
    const char16_t* refused[] = {
        u"",
        u"C:",
        u"C:\\",
        u"Corvane",
        u"\\Corvane",
        u"C:\\Program Files\\",                     // an empty Dir text
        u"C:\\Program Files\\\\",
        u"C:\\Program Files\\Corvane\\..",
        u"C:\\Program Files\\Corvane\\..\\..\\Windows",
        u"C:\\Program Files\\.",
        u"C:\\Program Files\\Corvane.",
        u"C:\\Program Files\\*",
        u"C:\\Program Files\\Corv?ne",
        u"C:\\Program Files\\C:\\Windows",
        u"C:\\Program Files",                       // known roots...
        u"c:\\program files",
        u"C:\\Windows",
        u"C:\\Windows\\System32",
        u"C:\\Windows\\System32\\spool\\drivers\\x64\\3",
        u"C:\\Windows\\System32\\spool",             // ...and what holds them
        u"C:\\Users",
        u"C:\\Windows\\INF",                         // the system's own folders
        u"c:\\windows\\inf",
        u"C:\\Windows\\Temp",
        u"C:\\Windows\\twain_32",
        u"C:\\Windows\\System32\\DriverStore",
        u"C:\\Windows\\System32\\DriverStore\\FileRepository",
        u"C:\\Windows\\System32\\spool\\PRINTERS",
        u"C:\\Windows\\System32\\drivers",
        u"C:\\Windows\\System32\\drivers\\etc",
        u"C:\\Windows\\media",
        u"C:/Other Maker/Viewer",                    // another program's
        u"C:\\ProgramData",                         // the user's and everyone's folders
        u"C:\\Users\\Public",
        u"C:\\Users\\User\\AppData",
        u"C:\\Users\\User\\AppData\\Roaming",
        u"C:\\Users\\User\\Desktop",
    };
    for (const char16_t* path : refused)
        EXPECT_EQ(DeleteFolderTree(path), 3) << Utf8(path);
    EXPECT_TRUE(Exists(u"C:\\Program Files\\Corvane\\x.txt"));
    EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll"));
    EXPECT_EQ(DeleteFolderTree(u"C:/Data/Product"), 0); // either separator
    EXPECT_FALSE(Exists(u"C:\\Data\\Product"));
}

TEST_F(FolderCleanupTest, DeleteFolderTreeNeverFollowsALink) {
    PutFile(u"C:\\Outside\\precious.txt");
    PutFile(u"C:\\Product\\own.txt");
    std::filesystem::create_directory_symlink(platform::HostPath(u"C:\\Outside"),
                                              platform::HostPath(u"C:\\Product") / "link");
    EXPECT_EQ(DeleteFolderTree(u"C:\\Product"), 0);
    EXPECT_TRUE(Exists(u"C:\\Outside\\precious.txt"));
    EXPECT_FALSE(Exists(u"C:\\Product\\own.txt"));
}

TEST_F(FolderCleanupTest, RemoveEmptyParentDirsStopsAtTheBaseFolder) {
    const std::u16string base = u"C:\\Program Files";
    ASSERT_TRUE(std::filesystem::create_directories(platform::HostPath(base + u"\\A\\B\\C")));
    ASSERT_TRUE(std::filesystem::create_directories(platform::HostPath(base + u"\\A\\Other")));
    EXPECT_EQ(RemoveEmptyParentDirs(base + u"\\A\\B\\C", base), 0);
    EXPECT_FALSE(Exists(base + u"\\A\\B"));
    EXPECT_TRUE(Exists(base + u"\\A\\Other"));

    // With the whole chain empty, the base stays even when it is empty too.
    ASSERT_TRUE(std::filesystem::remove(platform::HostPath(base + u"\\A\\Other")));
    for (const auto& entry : std::filesystem::directory_iterator(platform::HostPath(base)))
        if (entry.path().filename() != "A")
            std::filesystem::remove_all(entry.path());
    EXPECT_EQ(RemoveEmptyParentDirs(base + u"\\A", base), 0);
    EXPECT_FALSE(Exists(base + u"\\A"));
    EXPECT_TRUE(Exists(base));
    EXPECT_TRUE(Exists(u"C:\\"));
}

TEST_F(FolderCleanupTest, RemoveEmptyParentDirsEdges) {
    ASSERT_TRUE(std::filesystem::create_directories(platform::HostPath(u"C:\\Elsewhere\\Empty")));
    EXPECT_EQ(RemoveEmptyParentDirs(u"", u"C:\\Program Files"), 3);
    EXPECT_EQ(RemoveEmptyParentDirs(u"C:", u"C:\\Program Files"), 0);
    EXPECT_EQ(RemoveEmptyParentDirs(u"C:\\Elsewhere\\..\\Empty", u"C:\\Elsewhere"), 3);
    // Not below the base: nothing goes.
    EXPECT_EQ(RemoveEmptyParentDirs(u"C:\\Elsewhere\\Empty", u"C:\\Program Files"), 0);
    EXPECT_TRUE(Exists(u"C:\\Elsewhere\\Empty"));
    // A known folder inside the base is never removed, even empty.
    std::filesystem::remove_all(platform::HostPath(u"C:\\Windows\\System32"));
    ASSERT_TRUE(std::filesystem::create_directories(platform::HostPath(u"C:\\Windows\\System32\\Empty")));
    EXPECT_EQ(RemoveEmptyParentDirs(u"C:\\Windows\\System32\\Empty", u"C:\\Windows"), 0);
    EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\Empty"));
    EXPECT_TRUE(Exists(u"C:\\Windows\\System32"));
}

void CreateKey(const std::u16string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

DWORD SubkeyCount(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ~0u;
    DWORD subkeys = 0, values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return subkeys;
}

TEST_F(EngineTest, DeleteKeyTreeEmptiesTheKeyAndKeepsItsValues) {
    const std::u16string root = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office";
    for (const char16_t* sub : {u"\\A\\A1\\A11", u"\\A\\A1\\A12", u"\\A\\A2", u"\\B", u"\\C\\C1\\C11\\C111"})
        CreateKey(root + sub);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, root.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD value = 7;
    RegSetValueExW(key, u"Kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    CreateKey(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Neighbour\\Sub");

    DeleteKeyTree(root);
    EXPECT_EQ(SubkeyCount(root), 0u);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, root.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD read = 0, size = sizeof read;
    EXPECT_EQ(RegQueryValueExW(key, u"Kept", nullptr, nullptr, reinterpret_cast<LPBYTE>(&read), &size), ERROR_SUCCESS);
    EXPECT_EQ(read, 7u);
    RegCloseKey(key);
    EXPECT_EQ(SubkeyCount(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Neighbour"), 1u);
    DeleteKeyTree(u"SOFTWARE\\Missing"); // nothing to do, nothing breaks
}

class ProcessCleanupTest : public EngineTest {
protected:
    ~ProcessCleanupTest() override {
        for (HANDLE p : started) {
            TerminateProcess(p, 0);
            WaitForSingleObject(p, INFINITE);
            CloseHandle(p);
        }
    }
    HANDLE Start(const std::u16string& program) {
        std::u16string line = program;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        CloseHandle(pi.hThread);
        started.push_back(pi.hProcess);
        return pi.hProcess;
    }
    bool Running(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

    std::vector<HANDLE> started;
};

TEST_F(ProcessCleanupTest, KillByNameEndsOnlyTheFirstAndIgnoresCase) {
    platform_testing::InstallProgram("idle_program", u"C:\\Tools\\ScanTool.exe");
    platform_testing::InstallProgram("idle_program", u"C:\\Tools\\Other.exe");
    HANDLE first = Start(u"C:\\Tools\\ScanTool.exe");
    HANDLE second = Start(u"C:\\Tools\\ScanTool.exe");
    HANDLE other = Start(u"C:\\Tools\\Other.exe");
    // The first in the process list is the lower process id.
    if (GetProcessId(second) < GetProcessId(first))
        std::swap(first, second);

    EXPECT_EQ(IsProcessRunning(u"scantool.exe"), 0);
    EXPECT_EQ(IsProcessRunning(u"ScanTool"), 3);
    KillProcessByName(u"SCANTOOL.EXE");
    ASSERT_EQ(WaitForSingleObject(first, INFINITE), WAIT_OBJECT_0);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(first, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Running(second));
    EXPECT_TRUE(Running(other));

    KillProcessByName(u"scantool.exe");
    ASSERT_EQ(WaitForSingleObject(second, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(IsProcessRunning(u"ScanTool.exe"), 3);
    KillProcessByName(u"ScanTool.exe"); // none left: nothing happens
    EXPECT_TRUE(Running(other));
}

} // namespace
