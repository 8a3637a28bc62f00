/*
 * Tests how Windows-style names are turned into canonical drive paths and into host paths under a
 * temporary machine. NormalizeWindowsPath either returns a canonical "C:\..." name or fails with a
 * Win32 error code. ResolveWindowsPath and HostPath map names onto the host tree, matching each
 * existing folder without regard to case and refusing any symbolic link. The current directory can
 * be set by SetCurrentDirectoryPath or inherited from ZERUV_CWD when SetMachineRoot runs, and
 * relative names resolve against it. Every test except the device-name one builds a TempMachine
 * first, and host paths are looked up through whichever machine is current.
 */
#include "platform/paths.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <semaphore>
#include <thread>
#include <unistd.h>

#include "files/files_internal.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

// One table row: an input name and the exact text NormalizeWindowsPath must produce from it.
struct NormalizedCase {
    std::u16string in;
    std::u16string out;
};

// ASSERT_TRUE returns from this helper only, so a refused input skips the remaining rows of that
// table but still fails the test. Each failure is labelled with the input converted to UTF-8.
void expectNormalized(std::initializer_list<NormalizedCase> cases) {
    for (const auto& c : cases) {
        std::u16string norm;
        DWORD err = 0;
        ASSERT_TRUE(NormalizeWindowsPath(c.in, norm, err)) << ToUtf8(c.in);
        EXPECT_EQ(norm, c.out) << ToUtf8(c.in);
    }
}

} // namespace

TEST(Paths, NormalizationTable) {
    // In a fresh machine the current directory is the C: root, which is why "file.txt" and
    // "..\..\x" both land directly under C:\.
    platform_testing::TempMachine machine;
    // Worked rows: in "C:\a\.\b\..\c" the "." is dropped and ".." removes "b", giving C:\a\c.
    // Trailing dots and blanks are cut ("name. " becomes "name"), and the drive letter is
    // upper-cased. Slashes become backslashes, doubled separators collapse and a trailing one is
    // dropped. The "\\?\" prefix is removed, and behind it a 300-character component is accepted.
    expectNormalized({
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
    });
}

TEST(Paths, RefusedPaths) {
    platform_testing::TempMachine machine;
    struct Case {
        std::u16string in;
        DWORD error;
    };
    // Each refused input must leave a specific error in err. Server shares and device-namespace
    // names both give ERROR_BAD_NETPATH, a wildcard or a stream colon gives ERROR_INVALID_NAME,
    // and the empty name gives ERROR_PATH_NOT_FOUND.
    const Case cases[] = {
        {u"\\\\?\\C:\\" + std::u16string(32767, u'a'), ERROR_FILENAME_EXCED_RANGE},
        {u"\\\\server\\share\\x", ERROR_BAD_NETPATH},
        {u"\\\\.\\PhysicalDrive0", ERROR_BAD_NETPATH},
        {u"C:\\a*b", ERROR_INVALID_NAME},
        {u"C:\\a\\b:stream", ERROR_INVALID_NAME},
        // Only dots and blanks: nothing is left once they are dropped.
        {u"C:\\a\\...", ERROR_INVALID_NAME},
        {u"C:\\a\\ ..\\b", ERROR_INVALID_NAME},
        {u"", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        std::u16string norm;
        DWORD err = 0;
        EXPECT_FALSE(NormalizeWindowsPath(c.in, norm, err));
        EXPECT_EQ(err, c.error);
    }
    // Inside a name Windows refuses the control characters and <>"|?*: only.
    const std::u16string_view refused = u"<>\"|?*:";
    // Tries every code unit below 0x100 between "a" and "b" in one component. Separators are
    // skipped because they would split the name rather than sit inside it. Everything that is
    // neither a control character nor one of the seven listed must be accepted, including 127 and
    // the upper half of the range.
    for (char16_t ch = 0; ch < 0x100; ++ch) {
        if (ch == u'\\' || ch == u'/')
            continue;
        std::u16string norm;
        DWORD err = 0;
        const bool bad = ch < 32 || refused.find(ch) != std::u16string_view::npos;
        // Success is expected exactly when the character is allowed; err is checked only on
        // refusal.
        EXPECT_EQ(NormalizeWindowsPath(std::u16string(u"C:\\a") + ch + u"b", norm, err), !bad) << int(ch);
        if (bad)
            EXPECT_EQ(err, ERROR_INVALID_NAME) << int(ch);
    }
}

TEST(Paths, ComponentsMatchWithoutCase) {
    platform_testing::TempMachine machine;
    // DriveRoot('c') is the host folder behind C: in the current machine; the folders are created
    // there in mixed case.
    auto dir = DriveRoot('c') / "Program Files" / "Zeruv";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Setup.INI") << "x";

    // Each existing component is matched without case and takes its on-disk spelling, so the
    // lower- and upper-case name lands on "Program Files/Zeruv/Setup.INI".
    auto host = HostPath(u"c:\\PROGRAM FILES\\zeruv\\setup.ini");
    EXPECT_EQ(host, dir / "Setup.INI");
    // A missing tail keeps the case it was given.
    EXPECT_EQ(HostPath(u"C:\\program files\\ZERUV\\New\\File.txt"), dir / "New" / "File.txt");
    // The reverse mapping gives the on-disk case, and a host path outside the machine maps to an
    // empty name.
    EXPECT_EQ(WindowsPathOf(dir / "Setup.INI"), u"C:\\Program Files\\Zeruv\\Setup.INI");
    EXPECT_TRUE(WindowsPathOf("/etc/passwd").empty());
}

TEST(Paths, LinksLeavingTheMachineAreRefused) {
    platform_testing::TempMachine machine;
    // The link points at the host's /etc, outside the machine, so following it has to be refused
    // with ERROR_ACCESS_DENIED rather than resolved.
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
    // Set with a lower-case name while the folder on disk is "Work". The result below shows that
    // the current directory keeps the case it was set with.
    ASSERT_TRUE(SetCurrentDirectoryPath(u"c:\\work", err));
    std::u16string norm;
    ASSERT_TRUE(NormalizeWindowsPath(u"sub\\f.txt", norm, err));
    EXPECT_EQ(norm, u"C:\\work\\sub\\f.txt");
    // A missing last component gives ERROR_FILE_NOT_FOUND, while a missing parent gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(SetCurrentDirectoryPath(u"C:\\missing", err));
    EXPECT_EQ(err, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryPath(u"C:\\missing\\deeper", err));
    EXPECT_EQ(err, ERROR_PATH_NOT_FOUND);
}

TEST(Paths, RelativeNamesStartFromTheCurrentDirectory) {
    platform_testing::TempMachine machine;
    std::filesystem::create_directories(DriveRoot('c') / "Work" / "Sub");
    DWORD err = 0;
    ASSERT_TRUE(SetCurrentDirectoryPath(u"C:\\Work\\Sub", err));
    // Traces with the current directory at C:\Work\Sub: "." and a bare "C:" give the directory
    // itself. "a\..\..\b." goes into a, back to Sub, up to Work, then adds b without its trailing
    // dot. "..\..\..\..\x" stops at the root. "\x\..\.." is rooted, so it ignores the current
    // directory and ends at C:\.
    expectNormalized({
        {u".", u"C:\\Work\\Sub"},
        {u"C:", u"C:\\Work\\Sub"},
        {u"c:f.txt", u"C:\\Work\\Sub\\f.txt"},
        {u"..\\x", u"C:\\Work\\x"},
        {u"..\\..\\..\\..\\x", u"C:\\x"},
        {u"a\\..\\..\\b.", u"C:\\Work\\b"},
        {u"\\x\\..\\..", u"C:\\"},
        // Another drive keeps no current directory here: its root.
        {u"d:f.txt", u"D:\\f.txt"},
    });
}

// Folders named in another case at several levels are found one level after
// the other; what exists takes its case on disk, the missing rest keeps the
// case it was given, and the two errors for a missing object stay apart.
TEST(Paths, EveryLevelMatchesWithoutCase) {
    platform_testing::TempMachine machine;
    const auto c = DriveRoot('c');
    std::filesystem::create_directories(c / "Program Files" / "Zeruv" / "Data");
    // The second folder name has a character beyond ASCII, stored as UTF-8 on the host. The third
    // row checks that matching without case also covers that character.
    std::filesystem::create_directories(c / "Program Files" /
                                        "Donn\xc3\xa9"
                                        "es");
    std::ofstream(c / "Program Files" / "Zeruv" / "Data" / "Setup.INI") << "x";
    struct Case {
        std::u16string path;
        std::filesystem::path host;
        // The error GetFileAttributesW must leave for this row; resolution itself succeeds for all
        // rows, whether or not the object exists.
        DWORD attributesError; // ERROR_SUCCESS when the object is there
    };
    // A missing file in an existing folder gives FILE_NOT_FOUND. Missing folders give
    // PATH_NOT_FOUND, and so does a name under a file, because Setup.INI cannot contain "x".
    const Case cases[] = {
        {u"c:\\program files\\zeruv\\data\\setup.ini", "Program Files/Zeruv/Data/Setup.INI", ERROR_SUCCESS},
        {u"C:\\PROGRAM FILES\\Zeruv\\DATA", "Program Files/Zeruv/Data", ERROR_SUCCESS},
        {u"C:\\Program Files\\DONN\u00c9ES",
         "Program Files/Donn\xc3\xa9"
         "es",
         ERROR_SUCCESS},
        {u"c:\\PROGRAM FILES\\zeruv\\missing.txt", "Program Files/Zeruv/missing.txt", ERROR_FILE_NOT_FOUND},
        {u"c:\\PROGRAM FILES\\zeruv\\New\\Deeper\\x.txt", "Program Files/Zeruv/New/Deeper/x.txt",
         ERROR_PATH_NOT_FOUND},
        {u"c:\\program files\\ZERUV\\data\\SETUP.ini\\x", "Program Files/Zeruv/Data/Setup.INI/x",
         ERROR_PATH_NOT_FOUND},
    };
    for (const auto& t : cases) {
        const std::string label = ToUtf8(t.path);
        std::filesystem::path host;
        DWORD err = 0;
        ASSERT_TRUE(ResolveWindowsPath(t.path, host, err)) << label;
        EXPECT_EQ(host, c / t.host) << label;
        // Preset so that the error compared below can only have been set by this
        // GetFileAttributesW call.
        SetLastError(0xdeadbeef);
        // The Win32-style call must agree with the resolution: objects that exist yield
        // attributes, missing ones the error given in the row.
        const DWORD attributes = GetFileAttributesW(t.path.c_str());
        if (t.attributesError == ERROR_SUCCESS) {
            EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << label;
        } else {
            EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES) << label;
            EXPECT_EQ(GetLastError(), t.attributesError) << label;
        }
    }
}

// Names the look-up does not find keep the characters they were given,
// wherever a character beyond ASCII stands in them.
TEST(Paths, NamesAsWrittenKeepEveryCharacter) {
    platform_testing::TempMachine machine;
    const auto c = DriveRoot('c');
    const std::string donnees = "Donn\xc3\xa9"
                                "es";
    std::filesystem::create_directories(c / donnees /
                                        "a\xf0\x9f\x98\x80"
                                        "b");
    struct Case {
        std::u16string path;
        std::filesystem::path host;
    };
    // The first row finds the folder but not the file, so the file name is converted as written.
    // The second finds a folder whose name holds a character outside the Basic Multilingual Plane,
    // a surrogate pair in UTF-16. The last normalizes a missing folder written with slashes, a
    // doubled separator and a trailing separator.
    const Case cases[] = {
        {u"C:\\Donn\u00e9es\\\u00c9t\u00e9.txt", std::filesystem::path(donnees) / "\xc3\x89t\xc3\xa9.txt"},
        {u"C:\\Donn\u00e9es\\a\U0001F600b\\new.txt", std::filesystem::path(donnees) /
                                                         "a\xf0\x9f\x98\x80"
                                                         "b" /
                                                         "new.txt"},
        {u"C:\\Donn\u00e9es\\Plain.txt", std::filesystem::path(donnees) / "Plain.txt"},
        {u"c:/Caf\u00e9//Menu\\", std::filesystem::path("Caf\xc3\xa9") / "Menu"},
    };
    for (const auto& t : cases) {
        std::filesystem::path host;
        DWORD err = 0;
        ASSERT_TRUE(ResolveWindowsPath(t.path, host, err)) << ToUtf8(t.path);
        EXPECT_EQ(host, c / t.host) << ToUtf8(t.path);
    }
    // Opened as written, where no look-up folder by folder makes up for a
    // host path built wrong.
    std::string host;
    // OpenAsWritten builds the host path straight from the name, with no case look-up, and reports
    // it in host. Opening succeeds only if the UTF-16 name, surrogate pair included, was converted
    // correctly. O_PATH with O_DIRECTORY requires just that a directory exists there.
    const int fd = files::OpenAsWritten(u"C:\\Donn\u00e9es\\a\U0001F600b", O_PATH | O_DIRECTORY, host);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(host, (c / donnees /
                     "a\xf0\x9f\x98\x80"
                     "b")
                        .native());
}

// Host paths follow a change of machine on every thread, also on one that
// resolved names in the machine before.
TEST(Paths, HostPathsFollowAChangeOfMachine) {
    // The first machine stays alive for the whole test, so its root can be compared after the
    // second machine takes over.
    auto first = std::make_unique<platform_testing::TempMachine>();
    const std::u16string name = u"C:\\Windows\\win.ini";
    std::filesystem::path workerBefore, workerAfter;
    std::binary_semaphore resolved{0}, switched{0};
    // Order enforced by the semaphores: the worker resolves in the first machine and signals, the
    // main thread creates the second machine, then it releases the worker to resolve again. The
    // worker's second answer must therefore come from the new machine, even though that thread
    // resolved names before the switch.
    std::thread worker([&] {
        workerBefore = HostPath(name);
        resolved.release();
        switched.acquire();
        workerAfter = HostPath(name);
    });
    const std::filesystem::path before = HostPath(name);
    resolved.acquire();
    platform_testing::TempMachine second;
    switched.release();
    worker.join();
    // Host layout of a machine: drive C: lives at root()/fs/c.
    EXPECT_EQ(before, first->root() / "fs" / "c" / "Windows" / "win.ini");
    EXPECT_EQ(workerBefore, before);
    EXPECT_EQ(HostPath(name), second.root() / "fs" / "c" / "Windows" / "win.ini");
    EXPECT_EQ(workerAfter, second.root() / "fs" / "c" / "Windows" / "win.ini");
}

// A link planted anywhere in the machine is refused, at the end of a name or
// in its middle, whether the name is written as on disk or not, also when
// the link points inside the machine.
TEST(Paths, LinksAreRefusedAtAnyDepth) {
    platform_testing::TempMachine machine;
    // Inside is a relative link to a folder within the machine, Outside points at the host's /etc,
    // and f.lnk is a link to a file.
    const auto deep = DriveRoot('c') / "A" / "B";
    std::filesystem::create_directories(deep / "Real");
    std::ofstream(deep / "Real" / "f.txt") << "x";
    std::filesystem::create_directory_symlink("Real", deep / "Inside");
    std::filesystem::create_directory_symlink("/etc", deep / "Outside");
    std::filesystem::create_symlink("Real/f.txt", deep / "f.lnk");
    // All eight names must be refused, whether the link is the last component or sits in the
    // middle, whatever case is used. That includes "Outside\missing\x", where the link is met
    // before the missing tail.
    for (const char16_t* name : {u"C:\\A\\B\\Inside\\f.txt", u"c:\\a\\b\\INSIDE\\F.TXT", u"C:\\A\\B\\Inside",
                                 u"C:\\A\\B\\Outside\\passwd", u"c:\\a\\B\\outside\\passwd",
                                 u"C:\\A\\B\\Outside\\missing\\x", u"C:\\A\\B\\f.lnk", u"c:\\a\\b\\F.LNK"}) {
        std::filesystem::path host;
        DWORD err = 0;
        EXPECT_FALSE(ResolveWindowsPath(name, host, err)) << ToUtf8(name);
        EXPECT_EQ(err, ERROR_ACCESS_DENIED) << ToUtf8(name);
    }
    std::filesystem::path host;
    DWORD err = 0;
    // The same folder reached through its real name, written in another case, resolves to its
    // on-disk spelling.
    EXPECT_TRUE(ResolveWindowsPath(u"c:\\a\\b\\real\\F.TXT", host, err));
    EXPECT_EQ(host, deep / "Real" / "f.txt");
}

// A child takes its directory from the environment; ".." there must not lead out.
TEST(Paths, InheritedCurrentDirectoryIsNormalized) {
    platform_testing::TempMachine machine;
    ::setenv("ZERUV_CWD", "C:\\..\\..\\etc", 1);
    // The ".." steps in the inherited value stop at the root, so "passwd" lands at C:\etc\passwd
    // inside the machine, not at the host's /etc.
    SetMachineRoot(machine.root()); // forgets the directory, as a fresh process starts
    std::u16string norm;
    DWORD err = 0;
    EXPECT_TRUE(NormalizeWindowsPath(u"passwd", norm, err));
    EXPECT_EQ(norm, u"C:\\etc\\passwd");
    ::setenv("ZERUV_CWD", "C:\\Work\\.\\Sub", 1);
    SetMachineRoot(machine.root());
    // The inherited directory is normalized too: the "." component is removed.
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
    // Only the last component is examined, and only its part before the first dot, with trailing
    // blanks removed: "aux .dat" gives AUX and "LPT9.tar.gz" gives LPT9. COM0, LPT10, "nullify"
    // and "my nul" are not devices, and a folder named nul does not count. The result is the
    // device name in upper case, or empty.
    for (const auto& c : cases)
        EXPECT_EQ(ReservedDeviceName(c.path), c.device) << std::string(c.path.begin(), c.path.end());
}
