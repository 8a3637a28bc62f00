/*
 * Tests the spooler's printer driver store. Adding a driver moves its files from the driver
 * directory into the version folder "3", and later adds find them there. Each test builds its own
 * machine. Records are queried through CheckSizeProtocol, which returns the filled buffer, and
 * read with As. The tests cover removal rules when a driver or processor is in use, recovery from
 * a killed installer, one file filling several slots, all-or-nothing failures, environment
 * directories, enumeration, and how a caller's file name is resolved.
 */
#include <algorithm>

#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"
#include "spooler_test_support.h"

using namespace spooler_test;

namespace {

// The path is relative to the driver directory on the host; a "3\" prefix means the version
// folder.
bool InDriverDir(const std::u16string& relative) {
    return std::filesystem::exists(platform::HostPath(kDriverDir + u"\\" + relative));
}

} // namespace

TEST(SpoolerDrivers, AddedDriverFilesMoveIntoTheVersionFolder) {
    platform_testing::TempMachine machine;
    // After the add, each of these files sits in the version folder and none remains at the top of
    // the driver directory.
    ASSERT_TRUE(AddDriver(u"ZE-RUV Printer", u"PrintProps.dll", false, {u"Flipsheet.exe", u"Strings.dll"}));
    for (const char16_t* file : {u"TestRender.dll", u"TestRender.gpd", u"PrintProps.dll", u"Flipsheet.exe"}) {
        EXPECT_TRUE(InDriverDir(std::u16string(u"3\\") + file)) << platform::ToUtf8(file);
        EXPECT_FALSE(InDriverDir(file)) << platform::ToUtf8(file);
    }
    // The second add succeeds although the files are no longer at the top level, because it finds
    // them already installed.
    ASSERT_TRUE(AddDriver(u"ZE-RUV Printer", u"PrintProps.dll", false, {u"Flipsheet.exe", u"Strings.dll"}))
        << "adding again finds the files installed";
    // The queue puts the driver in use, which the deletion below depends on.
    HANDLE queue = AddQueue(u"Office", u"ZE-RUV Printer");
    ASSERT_NE(queue, nullptr);
    // Levels 2, 3 and 6 all begin with the DRIVER_INFO_2W fields, so the same read of version,
    // environment and config file works for each one.
    for (DWORD level : {2u, 3u, 6u}) {
        SCOPED_TRACE(level);
        auto buffer = CheckSizeProtocol([&](LPBYTE b, DWORD cb, LPDWORD needed) {
            return GetPrinterDriverW(queue, nullptr, level, b, cb, needed);
        });
        const auto& info = As<DRIVER_INFO_2W>(buffer);
        EXPECT_EQ(info.cVersion, 3u);
        // A null environment selects the machine's own, Windows x64.
        EXPECT_EQ(std::u16string(info.pEnvironment), u"Windows x64");
        EXPECT_EQ(std::u16string(info.pConfigFile), kDriverDir + u"\\3\\PrintProps.dll");
        if (level == 3) {
            const auto& info3 = As<DRIVER_INFO_3W>(buffer);
            EXPECT_EQ(std::u16string(info3.pDependentFiles), kDriverDir + u"\\3\\Flipsheet.exe");
            EXPECT_EQ(std::u16string(info3.pDefaultDataType), u"RAW");
        }
    }
    DWORD needed = 0;
    // Seeding the last error keeps a stale value from satisfying the checks that follow.
    SetLastError(0xdeadbeef);
    // "Windows NT x86" is a known environment with no such driver, while "Windows 95" is not an
    // environment at all. The two errors tell these cases apart.
    EXPECT_FALSE(GetPrinterDriverW(queue, u"Windows NT x86", 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
    EXPECT_FALSE(GetPrinterDriverW(queue, u"Windows 95", 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));

    // In use: refused, nothing removed. Unused: gone with its files.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, u"ZE-RUV Printer", DPD_DELETE_UNUSED_FILES, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
    // The refused delete removed nothing, so the config file is still in place.
    EXPECT_TRUE(InDriverDir(u"3\\PrintProps.dll"));
    ASSERT_TRUE(DeletePrinter(queue));
    ClosePrinter(queue);
    // The second driver shares TestRender.dll, so that file must survive when the first driver is
    // removed.
    ASSERT_TRUE(AddDriver(u"Other Driver", u"OtherProps.dll"));
    ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, u"ZE-RUV Printer", DPD_DELETE_UNUSED_FILES, 0));
    EXPECT_FALSE(InDriverDir(u"3\\PrintProps.dll"));
    EXPECT_FALSE(InDriverDir(u"3\\Flipsheet.exe"));
    EXPECT_TRUE(InDriverDir(u"3\\TestRender.dll")) << "still named by the other driver";
    // With the driver gone, another delete reports it as unknown.
    EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, u"ZE-RUV Printer", 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
}

// An installer killed right after adding a driver inside its write batch:
// every file in the version folder is named by a stored record, so removing
// the driver leaves nothing of it.
TEST(SpoolerDrivers, AKilledInstallerLeavesNoFileWithoutItsRecord) {
    platform_testing::TempMachine machine;
    // The killed program's driver needs these two files staged at the top of the driver directory.
    PutFile(kDriverDir + u"\\TestRender.dll");
    PutFile(kDriverDir + u"\\TestProps.dll");
    // The expected -1 marks a child process that was killed rather than one that returned.
    EXPECT_EQ(platform_testing::RunBuiltProgram("driver_add_killed", {}), -1) << "killed";
    // The file was already moved before the kill, yet the record written with it still lets the
    // delete find and remove it.
    ASSERT_TRUE(InDriverDir(u"3\\TestRender.dll"));
    EXPECT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, u"Killed Driver", DPD_DELETE_UNUSED_FILES, 0))
        << GetLastError();
    EXPECT_FALSE(InDriverDir(u"3\\TestRender.dll"));
    EXPECT_FALSE(InDriverDir(u"3\\TestProps.dll"));
}

// The driver, data, config and dependent slots all name TestRender.dll. The data name differs in
// case, and the config name carries an unrelated folder.
TEST(SpoolerDrivers, OneFileMayFillSeveralSlots) {
    platform_testing::TempMachine machine;
    PutFile(kDriverDir + u"\\TestRender.dll");
    // The string's own terminator follows the embedded one, so the dependent list ends with two
    // nulls as a multi-string needs.
    std::u16string name = u"Shared Files", driver = u"TestRender.dll", data = u"testrender.DLL",
                   config = u"C:\\Somewhere\\TestRender.dll", deps = std::u16string(u"TestRender.dll") + u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pDriverPath = driver.data();
    info.pDataFile = data.data();
    // No file is staged in this folder; the result below names the version-folder copy instead.
    info.pConfigFile = config.data();
    info.pDependentFiles = deps.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    EXPECT_TRUE(InDriverDir(u"3\\TestRender.dll"));
    // The file is moved once even though four slots name it.
    EXPECT_FALSE(InDriverDir(u"TestRender.dll"));
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << "again, from the version folder";

    HANDLE queue = AddQueue(u"Shared", u"Shared Files");
    ASSERT_NE(queue, nullptr);
    auto buffer = CheckSizeProtocol([&](LPBYTE b, DWORD cb, LPDWORD needed) {
        return GetPrinterDriverW(queue, nullptr, 2, b, cb, needed);
    });
    const auto& got = As<DRIVER_INFO_2W>(buffer);
    EXPECT_EQ(std::u16string(got.pDriverPath), kDriverDir + u"\\3\\TestRender.dll");
    EXPECT_EQ(std::u16string(got.pConfigFile), kDriverDir + u"\\3\\TestRender.dll");
    ASSERT_TRUE(DeletePrinter(queue));
    ClosePrinter(queue);
    // Removing the driver removes the single shared file.
    ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, u"Shared Files", DPD_DELETE_UNUSED_FILES, 0));
    EXPECT_FALSE(InDriverDir(u"3\\TestRender.dll"));
}

TEST(SpoolerDrivers, MissingFilesAndBadRecordsAddNothing) {
    platform_testing::TempMachine machine;
    PutFile(kDriverDir + u"\\TestRender.dll");
    // Neither Missing.gpd nor Props.dll is staged, so the add must fail with ERROR_FILE_NOT_FOUND.
    std::u16string name = u"Broken", driver = u"TestRender.dll", data = u"Missing.gpd", config = u"Props.dll";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pDriverPath = driver.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The add is all-or-nothing: the file that did exist was not moved either.
    EXPECT_TRUE(InDriverDir(u"TestRender.dll")) << "nothing moved";
    // Level 2 is refused for adds with ERROR_INVALID_LEVEL, the same record passed at a different
    // level.
    EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    // No record was stored, so a queue cannot name this driver.
    EXPECT_EQ(AddQueue(u"Q", u"Broken"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST(SpoolerDrivers, DirectoriesOfBothEnvironments) {
    platform_testing::TempMachine machine;
    struct Case {
        const char16_t* env;
        std::u16string dir;
    } cases[] = {{nullptr, kDriverDir},
                 {u"Windows x64", kDriverDir},
                 {u"Windows NT x86", u"C:\\Windows\\System32\\spool\\drivers\\W32X86"}};
    // Each environment's directory is read through the size protocol, and its version-3 subfolder
    // must already exist.
    for (const auto& c : cases) {
        auto buffer = CheckSizeProtocol([&](LPBYTE b, DWORD cb, LPDWORD needed) {
            return GetPrinterDriverDirectoryW(nullptr, c.env, 1, b, cb, needed);
        });
        EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(buffer.data())), c.dir);
        EXPECT_TRUE(std::filesystem::is_directory(platform::HostPath(c.dir + u"\\3")));
    }
    // The ANSI call gives the same path as narrow characters.
    auto ansi = CheckSizeProtocol([&](LPBYTE b, DWORD cb, LPDWORD needed) {
        return GetPrinterDriverDirectoryA(nullptr, "Windows NT x86", 1, b, cb, needed);
    });
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ansi.data())),
              "C:\\Windows\\System32\\spool\\drivers\\W32X86");
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, u"Windows IA64", 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));

    // The size passed is in bytes, sizeof of the WCHAR array.
    WCHAR dir[MAX_PATH];
    ASSERT_TRUE(
        GetPrintProcessorDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
    PutFile(std::u16string(dir) + u"\\ZePro.dll");
    EXPECT_TRUE(AddPrintProcessorW(nullptr, nullptr, u"ZePro.dll", u"ZE-RUV Processor"));
    // Adding the same processor name again is refused; a library not present in the directory
    // gives ERROR_MOD_NOT_FOUND.
    EXPECT_FALSE(AddPrintProcessorW(nullptr, nullptr, u"ZePro.dll", u"ZE-RUV Processor"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED));
    EXPECT_FALSE(AddPrintProcessorW(nullptr, nullptr, u"Missing.dll", u"Other"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(SpoolerDrivers, EnumeratesEveryDriverOfTheEnvironment) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(AddDriver(u"ZE-RUV Printer", u"PrintProps.dll"));
    ASSERT_TRUE(AddDriver(u"Other Driver", u"OtherProps.dll"));
    DWORD returned = 0;
    auto buffer = CheckSizeProtocol([&](LPBYTE b, DWORD cb, LPDWORD needed) {
        return EnumPrinterDriversW(nullptr, nullptr, 3, b, cb, needed, &returned);
    });
    // Other drivers may already be installed, so only a lower bound is checked.
    ASSERT_GE(returned, 2u);
    std::vector<std::u16string> configFiles;
    // The buffer starts with an array of returned records, and their strings point into the same
    // buffer.
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        configFiles.emplace_back(drivers[i].pConfigFile);
    EXPECT_NE(std::find(configFiles.begin(), configFiles.end(), kDriverDir + u"\\3\\PrintProps.dll"), configFiles.end());
    EXPECT_NE(std::find(configFiles.begin(), configFiles.end(), kDriverDir + u"\\3\\OtherProps.dll"), configFiles.end());
    DWORD needed = 0;
    EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, 4, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    // An environment without drivers succeeds with zero records, even with no buffer at all.
    EXPECT_TRUE(EnumPrinterDriversW(nullptr, u"Windows NT x86", 3, nullptr, 0, &needed, &returned));
    EXPECT_EQ(returned, 0u);
}

TEST(SpoolerDrivers, APrintProcessorInUseStays) {
    platform_testing::TempMachine machine;
    WCHAR dir[MAX_PATH];
    DWORD needed = 0;
    ASSERT_TRUE(GetPrintProcessorDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
    PutFile(std::u16string(dir) + u"\\ZePro.dll");
    ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, u"ZePro.dll", u"ZE-RUV Processor"));
    ASSERT_TRUE(AddDriver(u"ZE-RUV Printer", u"PrintProps.dll"));
    // Naming the processor in the printer record is what puts it in use.
    std::u16string name = u"Office", port = u"LPT1:", driver = u"ZE-RUV Printer", processor = u"ZE-RUV Processor";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    HANDLE queue = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(queue, nullptr);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeletePrintProcessorW(nullptr, nullptr, u"ZE-RUV Processor"));
    // While a printer uses the processor, deletion fails with ERROR_CAN_NOT_COMPLETE.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CAN_NOT_COMPLETE));
    ASSERT_TRUE(DeletePrinter(queue));
    ClosePrinter(queue);
    EXPECT_TRUE(DeletePrintProcessorW(nullptr, nullptr, u"ZE-RUV Processor"));
    // Deleting the processor removes its record but leaves its library on disk.
    EXPECT_TRUE(std::filesystem::exists(platform::HostPath(std::u16string(dir) + u"\\ZePro.dll")));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeletePrintProcessorW(nullptr, nullptr, u"ZE-RUV Processor"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTPROCESSOR));
}

// Each file is found as resolving its path finds it: without case, less
// trailing dots, never through a link, and it replaces an installed copy
// whose name differs only in case.
TEST(SpoolerDrivers, DriverFilesAreFoundAsTheirPathsResolve) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        std::u16string onDisk; // in the driver directory, as the host names it
        std::u16string given;  // as the caller names it
        bool link;             // the name on disk is a link to a real file
        bool installedCopy;    // "3\testprops.DLL" holds an older copy
        // A null entry means the add must fail with ERROR_FILE_NOT_FOUND and move nothing.
        const char* installed; // what the version folder's copy holds after, or null for a refusal
    } cases[] = {{"other case", u"TESTPROPS.DLL", u"TestProps.dll", false, true, "new"},
                 {"trailing dot", u"TestProps.dll", u"TestProps.dll.", false, true, "new"},
                 {"link, the installed copy serves", u"TestProps.dll", u"TestProps.dll", true, true, "old"},
                 {"link and nothing installed", u"TestProps.dll", u"TestProps.dll", true, false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case keeps files and records from leaking between cases.
        platform_testing::TempMachine machine;
        PutFile(kDriverDir + u"\\TestRender.dll");
        const fs::path dir = platform::HostPath(kDriverDir);
        // In link cases the name on disk is a symlink to a file outside the driver directory, and
        // that file holds "linked".
        if (c.link) {
            PutFile(u"C:\\Elsewhere\\Real.dll", "linked");
            fs::create_symlink(platform::HostPath(u"C:\\Elsewhere\\Real.dll"), dir / platform::ToUtf8(c.onDisk));
        } else {
            PutFile(kDriverDir + u"\\" + c.onDisk, "new");
        }
        // The older copy's name differs from the given name only in case.
        if (c.installedCopy)
            PutFile(kDriverDir + u"\\3\\testprops.DLL", "old");
        SetLastError(0xdeadbeef);
        // c.given is the only file name that changes from case to case.
        const BOOL added =
            platform_testing::AddLevel3Driver(u"Resolved", u"", u"TestRender.dll", u"TestRender.dll", c.given, {});
        if (c.link)
            EXPECT_TRUE(fs::is_symlink(dir / platform::ToUtf8(c.onDisk))) << "the link stays where it was";
        if (!c.installed) {
            EXPECT_FALSE(added);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
            EXPECT_TRUE(InDriverDir(u"TestRender.dll")) << "nothing moved";
            continue;
        }
        ASSERT_TRUE(added) << GetLastError();
        std::vector<std::string> names;
        // The version folder must hold exactly two files. The installed copy keeps its stored
        // spelling "testprops.DLL" whatever case the source had.
        for (const auto& entry : fs::directory_iterator(dir / "3"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"TestRender.dll", "testprops.DLL"}));
        std::ifstream in(dir / "3" / "testprops.DLL");
        std::string content;
        in >> content;
        EXPECT_EQ(content, c.installed);
    }
}
