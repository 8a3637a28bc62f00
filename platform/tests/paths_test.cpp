#include "platform/paths.h"

#include <fstream>
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

TEST(Paths, NormalizationTable) {
    platform_testing::TempMachine machine;
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {u"C:\\Windows\\System32", u"C:\\Windows\\System32"},
        {u"c:/windows//system32\\", u"C:\\windows\\system32"},
        {u"C:\\\\Users\\\\Public", u"C:\\Users\\Public"},
        {u"C:\\a\\.\\b\\..\\c", u"C:\\a\\c"},
        {u"file.txt", u"C:\\file.txt"},
        {u"\\Temp\\x", u"C:\\Temp\\x"},
        {u"\\\\?\\C:\\x", u"C:\\x"},
        {u"C:\\name. ", u"C:\\name"},
        // ".." above the root stays at the root.
        {u"C:\\..\\Temp", u"C:\\Temp"},
        {u"C:\\..\\..\\etc\\passwd", u"C:\\etc\\passwd"},
        {u"..\\..\\x", u"C:\\x"},
        {u"\\\\?\\C:\\" + std::u16string(300, u'a'), u"C:\\" + std::u16string(300, u'a')},
    };
    for (const auto& c : cases) {
        std::u16string norm;
        DWORD err = 0;
        ASSERT_TRUE(NormalizeWindowsPath(c.in, norm, err)) << std::string(c.in.begin(), c.in.end());
        EXPECT_EQ(norm, c.out);
    }
}

TEST(Paths, RefusedPaths) {
    platform_testing::TempMachine machine;
    struct Case {
        std::u16string in;
        DWORD error;
    };
    const Case cases[] = {
        {u"\\\\?\\C:\\" + std::u16string(32767, u'a'), ERROR_FILENAME_EXCED_RANGE},
        {u"\\\\server\\share\\x", ERROR_BAD_NETPATH},
        {u"\\\\.\\PhysicalDrive0", ERROR_BAD_NETPATH},
        {u"C:\\a*b", ERROR_INVALID_NAME},
        {u"C:\\a\\b:stream", ERROR_INVALID_NAME},
        {u"", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        std::u16string norm;
        DWORD err = 0;
        EXPECT_FALSE(NormalizeWindowsPath(c.in, norm, err));
        EXPECT_EQ(err, c.error);
    }
}

TEST(Paths, ComponentsMatchWithoutCase) {
    platform_testing::TempMachine machine;
    auto dir = DriveRoot('c') / "Program Files" / "Zeruv";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Setup.INI") << "x";

    auto host = HostPath(u"c:\\PROGRAM FILES\\zeruv\\setup.ini");
    EXPECT_EQ(host, dir / "Setup.INI");
    // A missing tail keeps the case it was given.
    EXPECT_EQ(HostPath(u"C:\\program files\\ZERUV\\New\\File.txt"), dir / "New" / "File.txt");
    EXPECT_EQ(WindowsPathOf(dir / "Setup.INI"), u"C:\\Program Files\\Zeruv\\Setup.INI");
    EXPECT_TRUE(WindowsPathOf("/etc/passwd").empty());
}

TEST(Paths, LinksLeavingTheMachineAreRefused) {
    platform_testing::TempMachine machine;
    std::filesystem::create_directory_symlink("/etc", DriveRoot('c') / "etc");
    std::filesystem::path host;
    DWORD err = 0;
    EXPECT_FALSE(ResolveWindowsPath(u"C:\\etc\\passwd", host, err));
    EXPECT_EQ(err, ERROR_ACCESS_DENIED);
}

TEST(Paths, CurrentDirectoryDrivesRelativePaths) {
    platform_testing::TempMachine machine;
    std::filesystem::create_directories(DriveRoot('c') / "Work");
    DWORD err = 0;
    ASSERT_TRUE(SetCurrentDirectoryPath(u"c:\\work", err));
    std::u16string norm;
    ASSERT_TRUE(NormalizeWindowsPath(u"sub\\f.txt", norm, err));
    EXPECT_EQ(norm, u"C:\\work\\sub\\f.txt");
    EXPECT_FALSE(SetCurrentDirectoryPath(u"C:\\missing", err));
    EXPECT_EQ(err, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryPath(u"C:\\missing\\deeper", err));
    EXPECT_EQ(err, ERROR_PATH_NOT_FOUND);
}

// A child takes its directory from the environment; ".." there must not lead out.
TEST(Paths, InheritedCurrentDirectoryIsNormalized) {
    platform_testing::TempMachine machine;
    ::setenv("ZERUV_CWD", "C:\\..\\..\\etc", 1);
    SetMachineRoot(machine.root()); // forgets the directory, as a fresh process starts
    std::u16string norm;
    DWORD err = 0;
    EXPECT_TRUE(NormalizeWindowsPath(u"passwd", norm, err));
    EXPECT_EQ(norm, u"C:\\etc\\passwd");
    ::setenv("ZERUV_CWD", "C:\\Work\\.\\Sub", 1);
    SetMachineRoot(machine.root());
    EXPECT_EQ(CurrentDirectory(), u"C:\\Work\\Sub");
    ::unsetenv("ZERUV_CWD");
}

TEST(Paths, ReservedDeviceNamesInAnyFolderAndWithAnyExtension) {
    struct Case {
        std::u16string path;
        std::u16string device;
    } cases[] = {
        {u"NUL", u"NUL"},
        {u"C:\\Temp\\nul.txt", u"NUL"},
        {u"C:\\Temp\\Con", u"CON"},
        {u"c:prn.log", u"PRN"},
        {u"C:\\aux .dat", u"AUX"},
        {u"C:\\x\\com1", u"COM1"},
        {u"C:\\x\\LPT9.tar.gz", u"LPT9"},
        {u"C:\\x\\COM0", u""},
        {u"C:\\x\\LPT10", u""},
        {u"C:\\x\\nullify.txt", u""},
        {u"C:\\nul\\file.txt", u""}, // only the last component counts
        {u"C:\\x\\my nul", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReservedDeviceName(c.path), c.device) << std::string(c.path.begin(), c.path.end());
}
