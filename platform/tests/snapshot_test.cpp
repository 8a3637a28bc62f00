/*
 * Tests machine snapshots and the difference lines computed between two of them. The fixture
 * creates one registry key holding a DWORD value and two files. Each test takes a snapshot,
 * changes the machine, takes a second snapshot and checks the exact lines. Snapshots index keys
 * and files by upper-cased full paths, but the lines show names as first stored. Value names match
 * without regard to case. A registry that cannot be read sets the snapshot's error, and the diff
 * reports it instead of dropping it.
 */
#include "platform/snapshot.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Parent folders are created first; existing content is replaced and written in binary.
void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// This opens the key, or creates it, under HKEY_LOCAL_MACHINE. On failure it records a non-fatal
// failure and returns null.
HKEY createKey(const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

// Only the low byte is set, little-endian, so values from 0 to 255 can be stored this way.
LONG setDword(HKEY key, const char16_t* name, BYTE value) {
    BYTE data[4] = {value, 0, 0, 0};
    return RegSetValueExW(key, name, 0, REG_DWORD, data, 4);
}

// A machine with a few keys, values, folders and files.
struct SnapshotTest : ::testing::Test {
    platform_testing::TempMachine machine;
    HKEY key = nullptr;

    // The key handle stays open for the whole test and is closed in TearDown.
    void SetUp() override {
        key = createKey(u"SOFTWARE\\Zeruv\\Settings");
        ASSERT_EQ(setDword(key, u"Copies", 1), ERROR_SUCCESS);
        writeFile(machine.host(u"C:\\Zeruv\\settings.ini"), "[Fax]\nPort=1\n");
        writeFile(machine.host(u"C:\\Zeruv\\Data\\contacts.dat"), "0123456789");
    }
    void TearDown() override { RegCloseKey(key); }
};

TEST_F(SnapshotTest, NothingChangedGivesNoDifferences) {
    auto before = platform::TakeMachineSnapshot();
    EXPECT_EQ(before.error, 0u);
    // The index key spells out the root and upper-cases the whole path, while the lines below keep
    // the stored case.
    EXPECT_TRUE(before.keys.count(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ZERUV\\SETTINGS"));
    EXPECT_TRUE(before.files.count(u"C:\\ZERUV\\DATA\\CONTACTS.DAT"));
    EXPECT_THAT(platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot()), IsEmpty());
}

TEST_F(SnapshotTest, ShowsOneAddedValueAndOneChangedFileAndNothingElse) {
    auto before = platform::TakeMachineSnapshot();
    ASSERT_EQ(setDword(key, u"Duplex", 2), ERROR_SUCCESS);
    writeFile(machine.host(u"C:\\Zeruv\\settings.ini"), "[Fax]\nPort=2\n"); // same size, new content
    // ElementsAre requires exactly these two lines in this order, value lines ahead of file lines.
    // The "(content)" tag shows the diff compares contents and not only sizes.
    EXPECT_THAT(platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot()),
                ElementsAre("added value \"Duplex\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeruv\\Settings (REG_DWORD, 4 "
                            "bytes)",
                            "changed file C:\\Zeruv\\settings.ini (content)"));
}

TEST_F(SnapshotTest, ShowsRemovalsChangesAndAttributes) {
    auto before = platform::TakeMachineSnapshot();
    // The lower-case name writes over the existing "Copies". The change is then hidden because the
    // whole key is deleted next, so only a removal under the original spelling appears.
    ASSERT_EQ(setDword(key, u"copies", 3), ERROR_SUCCESS);
    RegCloseKey(createKey(u"SOFTWARE\\Zeruv\\Added"));
    // Deleting the tree produces a key removal plus a separate removal line for each value it
    // held.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv\\Settings"), ERROR_SUCCESS);
    std::filesystem::remove(machine.host(u"C:\\Zeruv\\Data\\contacts.dat"));
    std::filesystem::create_directories(machine.host(u"C:\\Zeruv\\Logs"));
    // Read-only and hidden are kept in the mode bits.
    ASSERT_EQ(::chmod(machine.host(u"C:\\Zeruv\\settings.ini").c_str(), 0444 | S_ISVTX), 0);

    auto diff = platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot());
    // Order is not checked here. The mode line is matched only by its prefix; 100 is the octal
    // file-type part of a regular file's mode.
    EXPECT_THAT(diff, UnorderedElementsAre(
                          "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeruv\\Added",
                          "removed key HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeruv\\Settings",
                          "removed value \"Copies\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeruv\\Settings (REG_DWORD, 4 bytes)",
                          "removed file C:\\Zeruv\\Data\\contacts.dat", "added folder C:\\Zeruv\\Logs",
                          ::testing::StartsWith("changed file C:\\Zeruv\\settings.ini (mode 100")));
}

TEST_F(SnapshotTest, ChangedValueShowsBothSides) {
    auto before = platform::TakeMachineSnapshot();
    BYTE text[2] = {'a', 0};
    // The name differs from "Copies" only in case, so the value is replaced rather than added. The
    // line keeps the stored spelling and shows both type and size.
    ASSERT_EQ(RegSetValueExW(key, u"COPIES", 0, REG_SZ, text, 2), ERROR_SUCCESS);
    EXPECT_THAT(platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot()),
                ElementsAre("changed value \"Copies\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeruv\\Settings (REG_DWORD, 4 "
                            "bytes -> REG_SZ, 2 bytes)"));
}

TEST_F(SnapshotTest, UnreadableRegistryIsReportedNotHidden) {
    auto before = platform::TakeMachineSnapshot();
    platform::SetMachineRoot(machine.root()); // closes the database, so it can be spoilt
    // This overwrites the database with 4096 bytes that cannot be parsed.
    std::ofstream(machine.root() / "machine.db", std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    auto after = platform::TakeMachineSnapshot();
    // The diff line quotes the error in decimal; 1009 is the value of ERROR_BADDB.
    EXPECT_EQ(after.error, static_cast<DWORD>(ERROR_BADDB));
    EXPECT_THAT(platform::DiffMachineSnapshots(before, after),
                ::testing::Contains("second snapshot incomplete: error 1009"));
}

} // namespace
