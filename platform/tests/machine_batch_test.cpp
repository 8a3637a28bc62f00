// Batched machine writes: seen at once by their own thread, by other
// processes only once committed, and committed before anyone could wait on them.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

#include "../src/machine/machine_db.h"
#include "../src/registry/reg_key.h"
#include "platform/machine.h"
#include "platform/machine_batch.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"
#include "registry_dword.h"

namespace {

using namespace platform::machine_db;

// The key under HKLM most tests write to; each test makes its own TempMachine, so values do not
// carry over between tests.
constexpr char16_t kKey[] = u"SOFTWARE\\Batch";

// What another process sees: a connection of its own to the machine's database.
struct OtherProcess {
    // A connection of its own, so it sees only committed rows; Open's error is dropped and callers
    // check connection instead.
    std::unique_ptr<Connection> connection;
    OtherProcess() {
        DWORD error = 0;
        connection = Connection::Open(DatabasePath(), error);
    }
    // Values named `name` committed so far.
    std::int64_t committed(const char* name) {
        // Counts across all keys by value name alone, so tests use names written only once per
        // machine.
        Query q(*connection, "SELECT count(*) FROM reg_value WHERE name = ?1", {Text{name}});
        // -1 marks a query that gave no row.
        return q.Next() ? q.Int(0) : -1;
    }
};

TEST(MachineWriteBatch, WritesShowAtOnceOnTheirThreadAndElsewhereOnceCommitted) {
    platform_testing::TempMachine machine;
    // Written before the batch begins, so it is committed at once.
    ASSERT_EQ(setDword(kKey, u"before", 1), ERROR_SUCCESS);
    OtherProcess other;
    ASSERT_TRUE(other.connection);
    // From here until End, this thread's writes collect in the batch uncommitted.
    platform::MachineWriteBatch batch;
    ASSERT_EQ(setDword(kKey, u"a", 7), ERROR_SUCCESS);
    ASSERT_EQ(setDword(kKey, u"b", 8), ERROR_SUCCESS);
    // The writing thread reads its own pending value while the other connection sees none of it.
    EXPECT_EQ(readDword(kKey, u"a"), 7);
    EXPECT_EQ(other.committed("a"), 0);
    EXPECT_EQ(other.committed("before"), 1); // readers elsewhere are not held up
    // End commits the collected writes and returns the commit's result.
    EXPECT_EQ(batch.End(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(other.committed("a"), 1);
    EXPECT_EQ(other.committed("b"), 1);
    // Ended, the thread writes one by one again.
    ASSERT_EQ(setDword(kKey, u"c", 9), ERROR_SUCCESS);
    EXPECT_EQ(other.committed("c"), 1);
}

TEST(MachineWriteBatch, AFailedWriteUndoesOnlyItself) {
    platform_testing::TempMachine machine;
    // A table used only by this test, so plain rows can be inserted with a chosen outcome.
    AddSchema("CREATE TABLE IF NOT EXISTS batch_note(text TEXT NOT NULL);");
    // Each call is one write inside the batch; a result other than ERROR_SUCCESS undoes that write
    // alone.
    auto add = [](const char* text, DWORD result) {
        return Transact(Access::Write, [&](Connection& c) -> DWORD {
            c.Exec("INSERT INTO batch_note(text) VALUES(?1)", {Text{text}});
            return result;
        });
    };
    {
        platform::MachineWriteBatch batch;
        EXPECT_EQ(add("kept", ERROR_SUCCESS), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(add("undone", ERROR_FILE_EXISTS), static_cast<DWORD>(ERROR_FILE_EXISTS));
        // A statement the database refuses fails its write alone.
        EXPECT_NE(Transact(Access::Write,
                           [](Connection& c) -> DWORD {
                               // batch_note has no column named missing, so the database refuses
                               // the statement.
                               c.Exec("INSERT INTO batch_note(missing) VALUES(1)");
                               return ERROR_SUCCESS;
                           }),
                  static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(add("also kept", ERROR_SUCCESS), static_cast<DWORD>(ERROR_SUCCESS));
    }
    OtherProcess other;
    ASSERT_TRUE(other.connection);
    // Read after the block closes the batch, so only kept rows are committed: "undone" and the
    // refused insert are both absent.
    Query q(*other.connection, "SELECT group_concat(text, ',') FROM batch_note");
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.TextAt(0), "kept,also kept");
}

TEST(MachineWriteBatch, CommitsBeforeAnotherThreadUsesTheDatabaseOrItsThreadWaits) {
    platform_testing::TempMachine machine;
    OtherProcess other;
    ASSERT_TRUE(other.connection);
    platform::MachineWriteBatch batch;

    ASSERT_EQ(setDword(kKey, u"seen by a thread", 1), ERROR_SUCCESS);
    int read = 0;
    // The other thread's read commits the batch before it touches the database, so it sees the
    // value and so does the other connection.
    std::thread([&] { read = readDword(kKey, u"seen by a thread"); }).join();
    EXPECT_EQ(read, 1);
    EXPECT_EQ(other.committed("seen by a thread"), 1);

    // Writes after the commit open the batch again.
    ASSERT_EQ(setDword(kKey, u"before a wait", 2), ERROR_SUCCESS);
    EXPECT_EQ(other.committed("before a wait"), 0);
    // A manual-reset event made already signaled, so the wait returns at once and the wait alone
    // is what commits.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(event);
    // The write before the wait is committed once the wait returns.
    EXPECT_EQ(other.committed("before a wait"), 1);
    EXPECT_EQ(batch.End(), static_cast<DWORD>(ERROR_SUCCESS));
}

// What opening HKLM\<path> answers.
LONG opens(const char16_t* path) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
    if (key)
        RegCloseKey(key);
    return rc;
}

// Keys looked up in a batch are kept while it lasts: keys it makes or
// deletes, and keys a failed write made, must show at the next look-up.
TEST(MachineWriteBatch, KeysMadeDeletedOrUndoneInTheBatchShowAtOnce) {
    platform_testing::TempMachine machine;
    platform::MachineWriteBatch batch;
    // Looked up while absent, so the write below must replace the miss kept for this path.
    EXPECT_EQ(opens(u"SOFTWARE\\Batch\\Sub"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(setDword(u"SOFTWARE\\Batch\\Sub", u"v", 1), ERROR_SUCCESS);
    EXPECT_EQ(readDword(u"SOFTWARE\\Batch\\Sub", u"v"), 1);

    // A handle held open across the delete of its key.
    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Batch\\Sub", 0, KEY_ALL_ACCESS, &sub),
              ERROR_SUCCESS);
    // Deleting the parent tree removes Sub as well, and both must read as gone at once.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Batch"), ERROR_SUCCESS);
    EXPECT_EQ(opens(u"SOFTWARE\\Batch\\Sub"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opens(u"SOFTWARE\\Batch"), ERROR_FILE_NOT_FOUND);
    BYTE data[4] = {};
    // A write through a handle to a deleted key gives ERROR_KEY_DELETED.
    EXPECT_EQ(RegSetValueExW(sub, u"w", 0, REG_DWORD, data, 4), ERROR_KEY_DELETED);
    RegCloseKey(sub);

    // A write that fails takes the keys it made with it.
    HKEY undone = nullptr;
    // Returning ERROR_FILE_EXISTS undoes this write with every key it made, including Undone on
    // the way to Deep.
    EXPECT_EQ(Transact(Access::Write,
                       [&](Connection&) -> DWORD {
                           EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Undone\\Deep", 0,
                                                     nullptr, 0, KEY_ALL_ACCESS, nullptr, &undone, nullptr),
                                     ERROR_SUCCESS);
                           EXPECT_EQ(opens(u"SOFTWARE\\Undone\\Deep"), ERROR_SUCCESS);
                           // One key made: the call's only write.
                           HKEY lone = nullptr;
                           EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Lone", 0, nullptr, 0,
                                                     KEY_ALL_ACCESS, nullptr, &lone, nullptr),
                                     ERROR_SUCCESS);
                           RegCloseKey(lone);
                           return ERROR_FILE_EXISTS;
                       }),
              static_cast<DWORD>(ERROR_FILE_EXISTS));
    // Both the key made on the way and the lone key are gone after the undo.
    EXPECT_EQ(opens(u"SOFTWARE\\Undone"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opens(u"SOFTWARE\\Lone"), ERROR_FILE_NOT_FOUND);
    ASSERT_NE(undone, nullptr);
    // The handle opened inside the undone write acts as a handle to a deleted key.
    EXPECT_EQ(RegSetValueExW(undone, u"w", 0, REG_DWORD, data, 4), ERROR_KEY_DELETED);
    RegCloseKey(undone);
    // Made again after the undo, the same path works and keeps its value through End.
    ASSERT_EQ(setDword(u"SOFTWARE\\Undone\\Deep", u"v", 2), ERROR_SUCCESS);
    EXPECT_EQ(readDword(u"SOFTWARE\\Undone\\Deep", u"v"), 2);
    EXPECT_EQ(batch.End(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(readDword(u"SOFTWARE\\Undone\\Deep", u"v"), 2);
}

// A key the batch made holds only what the batch put in it since: each way
// of writing there must show, and what was deleted or undone must not.
TEST(MachineWriteBatch, KeysMadeInTheBatchHoldWhatTheBatchPutInThem) {
    platform_testing::TempMachine machine;
    platform::MachineWriteBatch batch;
    ASSERT_EQ(setDword(u"SOFTWARE\\Made", u"v", 1), ERROR_SUCCESS);
    // readDword gives the negated error when the value is absent.
    EXPECT_EQ(readDword(u"SOFTWARE\\Made", u"w"), -ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opens(u"SOFTWARE\\Made\\Sub"), ERROR_FILE_NOT_FOUND);

    // Keys made several at once, and values written several at once.
    ASSERT_EQ(setDword(u"SOFTWARE\\Made\\Sub\\Deep", u"d", 2), ERROR_SUCCESS);
    {
        platform::RegKey key;
        ASSERT_TRUE(platform::RegKey::Open(u"SOFTWARE\\Made", key));
        // Writes w and x in one call, then deletes x, so only w must remain.
        ASSERT_EQ(key.Set(platform::RegValueList().Dword(u"w", 3).Dword(u"x", 4)), ERROR_SUCCESS);
        ASSERT_EQ(key.DeleteValue(u"x"), ERROR_SUCCESS);
    }
    // Value and key names match without case.
    EXPECT_EQ(readDword(u"SOFTWARE\\Made", u"W"), 3);
    EXPECT_EQ(readDword(u"SOFTWARE\\Made", u"x"), -ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readDword(u"software\\made\\SUB\\deep", u"d"), 2);

    // The undone write makes a new key and a value in an existing key; both vanish while w,
    // written before, stays 3.
    EXPECT_EQ(Transact(Access::Write,
                       [&](Connection&) -> DWORD {
                           EXPECT_EQ(setDword(u"SOFTWARE\\Made\\Undone", u"u", 5), ERROR_SUCCESS);
                           EXPECT_EQ(setDword(u"SOFTWARE\\Made", u"u", 6), ERROR_SUCCESS);
                           return ERROR_FILE_EXISTS;
                       }),
              static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(opens(u"SOFTWARE\\Made\\Undone"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readDword(u"SOFTWARE\\Made", u"u"), -ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readDword(u"SOFTWARE\\Made", u"w"), 3);

    // Sub is deleted and made again, so it must hold only s and not the d from before.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Made\\Sub"), ERROR_SUCCESS);
    EXPECT_EQ(opens(u"SOFTWARE\\Made\\Sub"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(setDword(u"SOFTWARE\\Made\\Sub", u"s", 7), ERROR_SUCCESS);
    EXPECT_EQ(readDword(u"SOFTWARE\\Made\\Sub", u"d"), -ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readDword(u"SOFTWARE\\Made\\Sub", u"s"), 7);
    EXPECT_EQ(batch.End(), static_cast<DWORD>(ERROR_SUCCESS));
    // After End the same values read back from the committed rows.
    EXPECT_EQ(readDword(u"SOFTWARE\\Made", u"w"), 3);
    EXPECT_EQ(readDword(u"SOFTWARE\\Made\\Sub", u"s"), 7);
}

// Whole paths looked up are kept, in a batch and between reads: a key on
// the way deleted, made again or undone must show at the next look-up.
TEST(MachineWriteBatch, PathsLookedUpBeforeShowKeysDeletedMadeAgainOrUndone) {
    // Run without and with a batch, since whole paths are kept between reads in both.
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch" : "without a batch");
        platform_testing::TempMachine machine;
        std::optional<platform::MachineWriteBatch> batch;
        if (batched)
            batch.emplace();
        ASSERT_EQ(setDword(u"SOFTWARE\\Paths\\A\\B", u"v", 1), ERROR_SUCCESS);
        for (int round = 0; round < 2; ++round) // asked twice, so that the answer is kept
            EXPECT_EQ(readDword(u"software\\PATHS\\a\\b\\", u"v"), 1);

        // Deleting only B leaves A; B made again reads its new value, not the old one.
        ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Paths\\A\\B"), ERROR_SUCCESS);
        EXPECT_EQ(opens(u"SOFTWARE\\Paths\\A\\B"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(opens(u"SOFTWARE\\Paths\\A"), ERROR_SUCCESS);
        ASSERT_EQ(setDword(u"SOFTWARE\\Paths\\A\\B", u"v", 2), ERROR_SUCCESS);
        EXPECT_EQ(readDword(u"Software\\Paths\\A\\B", u"v"), 2);

        // Deleting A takes B, so the path kept for A\B must miss.
        ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Paths\\A"), ERROR_SUCCESS);
        EXPECT_EQ(opens(u"SOFTWARE\\Paths\\A\\B"), ERROR_FILE_NOT_FOUND);

        // The undone write makes A, B and C again; after the undo A must be gone as well as C.
        EXPECT_EQ(Transact(Access::Write,
                           [&](Connection&) -> DWORD {
                               EXPECT_EQ(setDword(u"SOFTWARE\\Paths\\A\\B\\C", u"v", 3), ERROR_SUCCESS);
                               EXPECT_EQ(readDword(u"SOFTWARE\\Paths\\A\\B\\C", u"v"), 3);
                               return ERROR_FILE_EXISTS;
                           }),
                  static_cast<DWORD>(ERROR_FILE_EXISTS));
        EXPECT_EQ(opens(u"SOFTWARE\\Paths\\A\\B\\C"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(opens(u"SOFTWARE\\Paths\\A"), ERROR_FILE_NOT_FOUND);
        if (batch)
            EXPECT_EQ(batch->End(), static_cast<DWORD>(ERROR_SUCCESS));
    }
}

// The hive roots' rows are kept too: a root made by work that is undone
// must be found again where it is made next.
TEST(MachineWriteBatch, AHiveRootMadeByUndoneWorkIsFoundWhereItIsMadeAgain) {
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch" : "without a batch");
        platform_testing::TempMachine machine;
        OtherProcess other;
        ASSERT_TRUE(other.connection);
        // Counts, in committed rows, keys named child directly below the HKEY_USERS root row; root
        // rows have parent 0.
        const auto childrenOfRoot = [&](const char* child) {
            Query q(*other.connection,
                    "SELECT count(*) FROM reg_key k JOIN reg_key r ON k.parent = r.id "
                    "WHERE r.parent = 0 AND r.name = 'HKEY_USERS' AND k.name = ?1",
                    {Text{child}});
            return q.Next() ? q.Int(0) : -1;
        };
        EXPECT_EQ(opens(u"SOFTWARE"), ERROR_FILE_NOT_FOUND); // the tables made
        {
            Query root(*other.connection,
                       "SELECT count(*) FROM reg_key WHERE parent = 0 AND name = 'HKEY_USERS'");
            ASSERT_TRUE(root.Next());
            // HKEY_USERS has no row yet, so the undone write below is what makes it.
            ASSERT_EQ(root.Int(0), 0) << "the machine starts without the root";
        }
        // Makes and closes the key, keeping only the return code.
        const auto make = [](HKEY parent, const char16_t* path) {
            HKEY key = nullptr;
            LONG rc = RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            RegCloseKey(key);
            return rc;
        };
        const auto opensUnderUsers = [](const char16_t* path) {
            HKEY key = nullptr;
            LONG rc = RegOpenKeyExW(HKEY_USERS, path, 0, KEY_READ, &key);
            RegCloseKey(key);
            return rc;
        };
        std::optional<platform::MachineWriteBatch> batch;
        if (batched)
            batch.emplace();
        // Making Undone also makes the HKEY_USERS root row, and the undo takes both away.
        EXPECT_EQ(Transact(Access::Write,
                           [&](Connection&) -> DWORD {
                               EXPECT_EQ(make(HKEY_USERS, u"Undone"), ERROR_SUCCESS);
                               EXPECT_EQ(opensUnderUsers(u"Undone"), ERROR_SUCCESS);
                               return ERROR_FILE_EXISTS;
                           }),
                  static_cast<DWORD>(ERROR_FILE_EXISTS));
        EXPECT_EQ(opensUnderUsers(u"Undone"), ERROR_FILE_NOT_FOUND);
        // The row the undone root had now goes to another key.
        ASSERT_EQ(make(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Taken"), ERROR_SUCCESS);
        // Again must land under a newly made HKEY_USERS row, not under the row Taken now holds.
        ASSERT_EQ(make(HKEY_USERS, u"Again"), ERROR_SUCCESS);
        EXPECT_EQ(opensUnderUsers(u"Again"), ERROR_SUCCESS);
        EXPECT_EQ(opens(u"SOFTWARE\\Taken"), ERROR_SUCCESS);
        // Again is not found under Taken, the key that took the undone root's row.
        EXPECT_EQ(opens(u"SOFTWARE\\Taken\\Again"), ERROR_FILE_NOT_FOUND);
        if (batch)
            EXPECT_EQ(batch->End(), static_cast<DWORD>(ERROR_SUCCESS));
        // The committed rows show Again below the root and no Undone.
        EXPECT_EQ(childrenOfRoot("Again"), 1);
        EXPECT_EQ(childrenOfRoot("Undone"), 0);
    }
}

TEST(MachineWriteBatch, ValuesWrittenDeletedOrUndoneInTheBatchShowAtOnce) {
    platform_testing::TempMachine machine;
    platform::MachineWriteBatch batch;
    EXPECT_EQ(readDword(kKey, u"v"), -ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(setDword(kKey, u"v", 1), ERROR_SUCCESS);
    EXPECT_EQ(readDword(kKey, u"v"), 1);
    // Setting "V" overwrites "v", so reading "v" gives 2.
    ASSERT_EQ(setDword(kKey, u"V", 2), ERROR_SUCCESS); // names match without case
    EXPECT_EQ(readDword(kKey, u"v"), 2);
    {
        // Another type and size, then none: each read as written.
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        const BYTE text[] = {'x', 0, 0, 0};
        // Size 4 then 0: each read gives back the type and size just written, so the empty write
        // does not keep the four bytes before it.
        for (DWORD size : {4u, 0u}) {
            ASSERT_EQ(RegSetValueExW(key, u"other", 0, REG_SZ, text, size), ERROR_SUCCESS);
            DWORD type = 0;
            BYTE read[8] = {};
            DWORD got = sizeof read;
            // Read back through a name in other case.
            ASSERT_EQ(RegQueryValueExW(key, u"OTHER", nullptr, &type, read, &got), ERROR_SUCCESS);
            EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(got, size);
            EXPECT_EQ(std::memcmp(read, text, size), 0);
        }
        RegCloseKey(key);
    }

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Overwrites v with 3 inside an undone write; afterwards v reads 2 again.
    EXPECT_EQ(Transact(Access::Write,
                       [&](Connection&) -> DWORD {
                           BYTE data[4] = {3, 0, 0, 0};
                           EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, data, 4), ERROR_SUCCESS);
                           EXPECT_EQ(readDword(kKey, u"v"), 3);
                           return ERROR_FILE_EXISTS;
                       }),
              static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(readDword(kKey, u"v"), 2);
    // Refused writes that wrote nothing leave what the batch read as it is.
    EXPECT_EQ(RegDeleteValueW(key, u"missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Transact(Access::Write,
                       [&](Connection&) -> DWORD {
                           EXPECT_EQ(readDword(kKey, u"v"), 2);
                           return ERROR_FILE_EXISTS;
                       }),
              static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(readDword(kKey, u"v"), 2);
    // Deleted in the batch, v reads as absent at once.
    EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_SUCCESS);
    EXPECT_EQ(readDword(kKey, u"v"), -ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    EXPECT_EQ(batch.End(), static_cast<DWORD>(ERROR_SUCCESS));
}

// The last-write time of the key HKLM\<path>, as RegQueryInfoKeyW gives it.
std::uint64_t lastWrite(const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key), ERROR_SUCCESS);
    FILETIME written{};
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, &written),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Joins the FILETIME halves, high part shifted 32 bits, into one 64-bit count.
    return (std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
}

// The same, as an enumeration of the key above gives it.
std::uint64_t enumeratedLastWrite(const char16_t* parent) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, parent, 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR name[64];
    DWORD chars = 64;
    FILETIME written{};
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
    RegCloseKey(key);
    return (std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
}

// A batch writes a key's last-write time once for all its values; its own
// readers see each write's time at once, other processes once committed,
// and a failed write's time goes with it, also once read.
TEST(MachineWriteBatch, LastWriteTimesShowAtOnceAndGoWithAFailedWrite) {
    platform_testing::TempMachine machine;
    constexpr char16_t kParent[] = u"SOFTWARE\\Times";
    constexpr char16_t kTimed[] = u"SOFTWARE\\Times\\Timed";
    // Sleeps 2 ms so that each write's time is later than the last.
    const auto later = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    ASSERT_EQ(setDword(kTimed, u"before", 1), ERROR_SUCCESS);
    const std::uint64_t before = lastWrite(kTimed);
    OtherProcess other;
    ASSERT_TRUE(other.connection);
    // The committed written column of Timed, 0 when there is no row.
    const auto committed = [&] {
        Query q(*other.connection, "SELECT written FROM reg_key WHERE name = 'Timed'");
        return q.Next() ? static_cast<std::uint64_t>(q.Int(0)) : 0;
    };
    // In an optional so that each loop round can end it and start a new one.
    std::optional<platform::MachineWriteBatch> batch(std::in_place);
    later();
    ASSERT_EQ(setDword(kTimed, u"a", 1), ERROR_SUCCESS);
    const std::uint64_t first = lastWrite(kTimed);
    // The first write in the batch gives a later time, seen the same way by RegQueryInfoKeyW and
    // by enumeration.
    EXPECT_GT(first, before);
    EXPECT_EQ(enumeratedLastWrite(kParent), first);
    later();
    ASSERT_EQ(setDword(kTimed, u"b", 2), ERROR_SUCCESS);
    later();
    ASSERT_EQ(setDword(kTimed, u"c", 3), ERROR_SUCCESS);
    // After three writes other processes still see the time from before the batch.
    EXPECT_EQ(committed(), before);
    const std::uint64_t kept = lastWrite(kTimed);
    // The writing thread sees the last write's time, not the first one.
    EXPECT_GT(kept, first);

    // Now, in last-write time units (100 ns since 1601).
    const auto now = [] {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(
            116444736000000000LL + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
    };
    std::uint64_t previous = kept;
    // Two rounds: the failed write's time is either never read or read inside it, and must go in
    // both.
    for (bool readInside : {false, true}) {
        SCOPED_TRACE(readInside ? "read inside the failed write" : "not read");
        later();
        ASSERT_EQ(setDword(kTimed, u"d", 4), ERROR_SUCCESS);
        later();
        // Taken after the d write and before the failed one, so it separates their times.
        const std::uint64_t beforeFailed = now();
        EXPECT_EQ(Transact(Access::Write,
                           [&](Connection&) -> DWORD {
                               EXPECT_EQ(setDword(kTimed, u"undone", 5), ERROR_SUCCESS);
                               if (readInside)
                                   EXPECT_GT(lastWrite(kTimed), beforeFailed);
                               return ERROR_FILE_EXISTS;
                           }),
                  static_cast<DWORD>(ERROR_FILE_EXISTS));
        // Left with d's time: later than the round before and earlier than the failed write.
        const std::uint64_t held = lastWrite(kTimed);
        EXPECT_GT(held, previous) << "the time of the write before stays";
        EXPECT_LT(held, beforeFailed) << "the failed write's time goes";
        EXPECT_EQ(enumeratedLastWrite(kParent), held);
        EXPECT_EQ(readDword(kTimed, u"undone"), -ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(batch->End(), static_cast<DWORD>(ERROR_SUCCESS));
        // The time committed at End is the one the thread saw.
        EXPECT_EQ(committed(), held);
        previous = held;
        // A new batch for the next round.
        batch.emplace();
    }
}

TEST(MachineWriteBatch, SwitchingMachinesKeepsWhatTheBatchWrote) {
    platform_testing::TempMachine machine;
    platform::MachineWriteBatch batch;
    ASSERT_EQ(setDword(kKey, u"kept", 5), ERROR_SUCCESS);
    // The database is closed and opened again while the batch still holds writes.
    platform::SetMachineRoot(machine.root()); // closes and opens the database afresh
    // The batch's write is still readable after the switch and is committed by End.
    EXPECT_EQ(readDword(kKey, u"kept"), 5);
    EXPECT_EQ(batch.End(), static_cast<DWORD>(ERROR_SUCCESS));
}

} // namespace
