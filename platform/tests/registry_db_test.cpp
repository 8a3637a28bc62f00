// The machine database under the registry: transactions, several processes,
// and a database that is corrupt or held by someone else.
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../src/machine/machine_db.h"
#include "platform/machine.h"
#include "platform/machine_batch.h"
#include "platform/machine_database.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"
#include "registry_dword.h"

extern char** environ;

namespace {

using namespace platform::machine_db;
using Bytes = std::vector<BYTE>;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MachineDb, FailedWorkLeavesNothingAndNestedWorkRollsBackAlone) {
    platform_testing::TempMachine machine;
    AddSchema("CREATE TABLE IF NOT EXISTS test_note(text TEXT NOT NULL);");
    auto add = [](const char* text) {
        return [text](Connection& c) -> DWORD {
            c.Exec("INSERT INTO test_note(text) VALUES(?1)", {Text{text}});
            return ERROR_SUCCESS;
        };
    };
    auto count = [] {
        std::int64_t n = -1;
        EXPECT_EQ(Transact(Access::Read,
                           [&](Connection& c) -> DWORD {
                               Query q(c, "SELECT count(*) FROM test_note");
                               n = q.Next() ? q.Int(0) : -1;
                               return ERROR_SUCCESS;
                           }),
                  static_cast<DWORD>(ERROR_SUCCESS));
        return n;
    };
    EXPECT_EQ(Transact(Access::Write,
                       [&](Connection& c) -> DWORD {
                           add("a")(c);
                           return ERROR_FILE_EXISTS;
                       }),
              static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(count(), 0);

    EXPECT_EQ(Transact(Access::Write,
                       [&](Connection& c) -> DWORD {
                           add("outer")(c);
                           EXPECT_EQ(Transact(Access::Write,
                                              [&](Connection& inner) -> DWORD {
                                                  add("inner")(inner);
                                                  return ERROR_ACCESS_DENIED;
                                              }),
                                     static_cast<DWORD>(ERROR_ACCESS_DENIED));
                           return Transact(Access::Write, add("second"));
                       }),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(count(), 2);
}

// Joined work gets its savepoint at its first write; a write it runs alone
// has none of its own, yet the work around it still rolls back with it.
TEST(MachineDb, JoinedWorkRollsBackWhenItsSavepointBeganAtItsFirstWrite) {
    AddSchema("CREATE TABLE IF NOT EXISTS test_note(text TEXT NOT NULL);");
    const auto note = [](Connection& c, const char* text) {
        c.Exec("INSERT INTO test_note(text) VALUES(?1)", {Text{text}});
    };
    const auto read = [](Connection& c) {
        Query q(c, "SELECT count(*) FROM test_note");
        q.Next();
    };
    struct Case {
        const char* name;
        std::function<DWORD(Connection&)> work;
        const char* kept;
    };
    // Joined work whose only write runs alone.
    const auto loneWrite = [&] {
        return Transact(Access::Write, [&](Connection& inner) -> DWORD {
            inner.WriteAlone();
            note(inner, "inner");
            return ERROR_SUCCESS;
        });
    };
    // Joined work that does `body`, then fails.
    const auto failedWork = [](const std::function<void(Connection&)>& body) {
        EXPECT_EQ(Transact(Access::Write,
                           [&](Connection& inner) -> DWORD {
                               body(inner);
                               return ERROR_ACCESS_DENIED;
                           }),
                  static_cast<DWORD>(ERROR_ACCESS_DENIED));
    };
    const Case cases[] = {
        {"a lone write in work that fails after it",
         [&](Connection& c) -> DWORD {
             read(c);
             loneWrite();
             return ERROR_FILE_EXISTS;
         },
         ""},
        {"a lone write that succeeds",
         [&](Connection& c) -> DWORD {
             note(c, "outer");
             return loneWrite();
         },
         "outer,inner"},
        {"a write said to be alone after an earlier one",
         [&](Connection& c) -> DWORD {
             note(c, "outer");
             failedWork([&](Connection& inner) {
                 note(inner, "first");
                 inner.WriteAlone();
                 note(inner, "second");
             });
             return ERROR_SUCCESS;
         },
         "outer"},
        {"work that read and failed between two writes",
         [&](Connection& c) -> DWORD {
             note(c, "before");
             failedWork(read);
             note(c, "after");
             return ERROR_SUCCESS;
         },
         "before,after"},
    };
    for (bool batched : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.name) + (batched ? ", in a batch" : ""));
            platform_testing::TempMachine machine;
            {
                std::optional<platform::MachineWriteBatch> batch;
                if (batched)
                    batch.emplace();
                Transact(Access::Write, test.work);
            }
            std::string kept = "?";
            EXPECT_EQ(Transact(Access::Read,
                               [&](Connection& c) -> DWORD {
                                   Query q(c, "SELECT coalesce(group_concat(text, ','), '') FROM test_note");
                                   kept = q.Next() ? q.TextAt(0) : "?";
                                   return ERROR_SUCCESS;
                               }),
                      static_cast<DWORD>(ERROR_SUCCESS));
            EXPECT_EQ(kept, test.kept);
        }
    }
}

TEST(MachineDb, TwoProcessesWritingAtOnceLoseNothing) {
    platform_testing::TempMachine machine;
    auto program = platform_testing::BuildBinDir() / "registry_writer";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    constexpr int kCount = 150;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (const char* tag : {"one", "two"}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, gate[0], 0);
        posix_spawn_file_actions_addclose(&actions, gate[1]);
        std::string path = program.string(), count = std::to_string(kCount);
        char* argv[] = {path.data(), const_cast<char*>(tag), count.data(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]); // both start now
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\race", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 2u * kCount);
    RegCloseKey(key);
    EXPECT_EQ(readDword(u"SOFTWARE\\Race", u"one-149"), 149);
    EXPECT_EQ(readDword(u"SOFTWARE\\Race", u"two-0"), 0);
}

// Starts registry_writer with `args`, its standard input closed; with
// `said` its standard output comes back through that pipe end.
pid_t startWriter(std::vector<std::string> args, int* said = nullptr) {
    std::string path = (platform_testing::BuildBinDir() / "registry_writer").string();
    std::vector<char*> argv{path.data()};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2] = {-1, -1};
    if (said && ::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (said) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (said) {
        ::close(out[1]);
        *said = out[0];
    }
    return pid;
}

// The main command keeps a copy of the machine while its own connection is
// open; another process writes and ends, a third commits and is killed, then
// the main command's connection closes. Nothing committed is lost: a copy
// that had opened and closed the live files would have dropped this
// process's locks, and its closing connection would have deleted the
// killed writer's log unread.
TEST(MachineDb, AKilledWritersCommitsOutliveACopyAndAnotherConnectionsClose) {
    platform_testing::TempMachine machine;
    ASSERT_EQ(setDword(u"SOFTWARE\\Race", u"main", 1), ERROR_SUCCESS); // this process's connection opens
    const std::filesystem::path copy = machine.root() / "copy" / "machine.db";
    std::filesystem::create_directories(copy.parent_path());
    ASSERT_EQ(platform::CopyMachineDatabase(copy), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(platform::CopyMachineDatabase(copy), static_cast<DWORD>(ERROR_FILE_EXISTS)) << "never over a file";

    int status = 0;
    const pid_t ended = startWriter({"one", "5"});
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    int said = -1;
    const pid_t killed = startWriter({"two", "40", "hold"}, &said);
    ASSERT_GT(killed, 0);
    char byte = 0;
    ASSERT_EQ(::read(said, &byte, 1), 1) << "the writer did not commit";
    ::close(said);
    ::kill(killed, SIGKILL);
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    platform::SetMachineRoot(machine.root()); // this process's connection closes

    EXPECT_EQ(readDword(u"SOFTWARE\\Race", u"one-4"), 4);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(readDword(u"SOFTWARE\\Race", platform::ToUtf16("two-" + std::to_string(i)).c_str()), i);
    DWORD error = 0;
    for (const std::filesystem::path& database : {DatabasePath(), copy}) {
        auto check = Connection::Open(database, error);
        ASSERT_TRUE(check) << error;
        Query integrity(*check, "PRAGMA integrity_check");
        ASSERT_TRUE(integrity.Next());
        EXPECT_EQ(integrity.TextAt(0), "ok") << database;
    }
    // The copy holds the machine as it was, and nothing written after.
    platform::SetMachineRoot(copy.parent_path());
    EXPECT_EQ(readDword(u"SOFTWARE\\Race", u"main"), 1);
    EXPECT_EQ(readDword(u"SOFTWARE\\Race", u"one-4"), -ERROR_FILE_NOT_FOUND);
}

TEST(MachineDb, ReadsAnsweredBeforeGiveWayToAnotherProcesssWrites) {
    platform_testing::TempMachine machine;
    auto program = platform_testing::BuildBinDir() / "registry_writer";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    ASSERT_EQ(setDword(u"SOFTWARE\\Race", u"one-1", 77), ERROR_SUCCESS);
    // Asked twice each, so that the answers are kept.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(readDword(u"SOFTWARE\\Race", u"one-1"), 77);
        EXPECT_EQ(readDword(u"SOFTWARE\\Race", u"one-2"), -ERROR_FILE_NOT_FOUND);
    }
    std::string path = program.string();
    char* argv[] = {path.data(), const_cast<char*>("one"), const_cast<char*>("3"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0); // starts at once
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readDword(u"SOFTWARE\\Race", u"one-1"), 1);
    EXPECT_EQ(readDword(u"SOFTWARE\\Race", u"one-2"), 2);
}

TEST(MachineDb, CorruptDatabaseGivesAnErrorAndStaysAsItWas) {
    platform_testing::TempMachine machine;
    auto path = DatabasePath();
    std::string garbage(8192, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    {
        std::ofstream out(path, std::ios::binary);
        out << garbage;
    }
    platform::SetMachineRoot(machine.root()); // this process opens it afresh

    EXPECT_EQ(setDword(u"SOFTWARE\\Zeruv", u"v", 1), ERROR_BADDB);
    EXPECT_EQ(readDword(u"SOFTWARE\\Zeruv", u"v"), -ERROR_BADDB);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE"), ERROR_BADDB);
    EXPECT_EQ(fileBytes(path), garbage);

    // A database cut short is refused the same way.
    std::filesystem::remove(path);
    platform::SetMachineRoot(machine.root());
    ASSERT_EQ(setDword(u"SOFTWARE\\Zeruv", u"v", 1), ERROR_SUCCESS);
    platform::SetMachineRoot(machine.root()); // checkpoints and closes
    std::string whole = fileBytes(path);
    ASSERT_GT(whole.size(), 4096u);
    std::filesystem::resize_file(path, 100);
    std::string cut = fileBytes(path);
    platform::SetMachineRoot(machine.root());
    LONG rc = setDword(u"SOFTWARE\\Zeruv", u"v", 2);
    EXPECT_TRUE(rc == ERROR_BADDB || rc == ERROR_REGISTRY_CORRUPT) << rc;
    EXPECT_EQ(fileBytes(path), cut);
}

TEST(MachineDb, LockedDatabaseRefusesWritesAndChangesNothing) {
    platform_testing::TempMachine machine;
    ASSERT_EQ(setDword(u"SOFTWARE\\Zeruv", u"v", 1), ERROR_SUCCESS);

    DWORD error = 0;
    auto holder = Connection::Open(DatabasePath(), error); // another writer
    ASSERT_TRUE(holder) << error;
    holder->Exec("BEGIN IMMEDIATE");
    SetBusyTimeout(std::chrono::milliseconds(0));

    EXPECT_EQ(setDword(u"SOFTWARE\\Zeruv", u"v", 2), ERROR_CANTWRITE);
    EXPECT_EQ(setDword(u"SOFTWARE\\Other", u"v", 2), ERROR_CANTWRITE);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE"), ERROR_CANTWRITE);
    EXPECT_EQ(readDword(u"SOFTWARE\\Zeruv", u"v"), 1); // readers still read
    EXPECT_EQ(readDword(u"SOFTWARE\\Other", u"v"), -ERROR_FILE_NOT_FOUND);

    holder->Exec("ROLLBACK");
    EXPECT_EQ(setDword(u"SOFTWARE\\Zeruv", u"v", 2), ERROR_SUCCESS);
    EXPECT_EQ(readDword(u"SOFTWARE\\Zeruv", u"v"), 2);
    SetBusyTimeout(kDefaultBusyTimeout);
}

// The value names of HKLM\<keyPath> in the order an enumeration gives them.
std::vector<std::u16string> valueOrder(const char16_t* keyPath) {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    for (DWORD i = 0;; ++i) {
        WCHAR name[64];
        DWORD chars = 64;
        if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, chars);
    }
    RegCloseKey(key);
    return names;
}

LONG deleteValue(const char16_t* keyPath, const char16_t* name) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegDeleteValueW(key, name);
    RegCloseKey(key);
    return rc;
}

// A table as an earlier build made it, before this build opens the machine.
void makeEarlierTable(const std::string& sql) {
    DWORD error = 0;
    auto old = Connection::Open(DatabasePath(), error);
    ASSERT_TRUE(old) << error;
    old->ExecScript(sql);
}

// Values enumerate in the order they were made, also when the newest value
// of the machine was deleted before (its place may be taken again), on a
// new machine and on one whose value table an earlier build made.
TEST(MachineDb, ValuesKeepTheirCreationOrderWhenTheNewestIsDeleted) {
    for (bool earlierTable : {false, true}) {
        SCOPED_TRACE(earlierTable ? "table of an earlier build" : "new machine");
        platform_testing::TempMachine machine;
        if (earlierTable)
            ASSERT_NO_FATAL_FAILURE(makeEarlierTable(
                "CREATE TABLE reg_value(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, "
                "name TEXT NOT NULL, folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, "
                "UNIQUE(key, folded));"));
        const char16_t* a = u"SOFTWARE\\A";
        const char16_t* b = u"SOFTWARE\\B";
        for (const char16_t* name : {u"one", u"two", u"three"})
            ASSERT_EQ(setDword(a, name, 1), ERROR_SUCCESS);
        ASSERT_EQ(setDword(b, u"other", 1), ERROR_SUCCESS);
        // The machine's newest value goes, then the newest of key A.
        ASSERT_EQ(deleteValue(b, u"other"), ERROR_SUCCESS);
        ASSERT_EQ(setDword(a, u"four", 1), ERROR_SUCCESS);
        ASSERT_EQ(deleteValue(a, u"four"), ERROR_SUCCESS);
        ASSERT_EQ(deleteValue(a, u"two"), ERROR_SUCCESS);
        ASSERT_EQ(setDword(b, u"later", 1), ERROR_SUCCESS);
        ASSERT_EQ(setDword(a, u"five", 1), ERROR_SUCCESS);
        ASSERT_EQ(setDword(a, u"ONE", 2), ERROR_SUCCESS) << "an update keeps its place";
        EXPECT_EQ(valueOrder(a), (std::vector<std::u16string>{u"one", u"three", u"five"}));
        EXPECT_EQ(valueOrder(b), (std::vector<std::u16string>{u"later"}));
        EXPECT_EQ(readDword(a, u"one"), 2);

        DWORD error = 0;
        auto check = Connection::Open(DatabasePath(), error);
        ASSERT_TRUE(check) << error;
        Query sequence(*check, "SELECT count(*) FROM sqlite_sequence WHERE name = 'reg_value'");
        ASSERT_TRUE(sequence.Next());
        EXPECT_EQ(sequence.Int(0), earlierTable ? 1 : 0) << "an earlier build's table is kept as it was";
    }
}

// A handle outlives its key: a key made after the newest one was deleted,
// alone or with its tree, must not be reached through it. On a new machine
// and on one whose key table an earlier build made.
TEST(MachineDb, KeysMadeAfterTheNewestWasDeletedAreNotReachedThroughItsHandle) {
    for (bool earlierTable : {false, true}) {
        SCOPED_TRACE(earlierTable ? "table of an earlier build" : "new machine");
        platform_testing::TempMachine machine;
        if (earlierTable)
            ASSERT_NO_FATAL_FAILURE(makeEarlierTable(
                "CREATE TABLE reg_key(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, "
                "name TEXT NOT NULL, folded TEXT NOT NULL, written INTEGER NOT NULL, "
                "UNIQUE(parent, folded));"));
        // The keys made later take as many ids as were freed, and more.
        struct Case {
            const char16_t* made;
            const char16_t* deleted;
        } cases[] = {{u"SOFTWARE\\Newest", u"SOFTWARE\\Newest"},
                     {u"SOFTWARE\\Tree\\Deep\\Deeper", u"SOFTWARE\\Tree"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(platform::ToUtf8(c.made));
            HKEY old = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, c.made, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &old, nullptr),
                      ERROR_SUCCESS);
            ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, c.deleted), ERROR_SUCCESS);
            ASSERT_EQ(setDword(u"SOFTWARE\\Later\\One\\Two\\Three", u"v", 1), ERROR_SUCCESS);
            BYTE data[4] = {2, 0, 0, 0};
            EXPECT_EQ(RegSetValueExW(old, u"v", 0, REG_DWORD, data, 4), ERROR_KEY_DELETED);
            RegCloseKey(old);
            EXPECT_EQ(readDword(u"SOFTWARE\\Later\\One\\Two\\Three", u"v"), 1);
            ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Later"), ERROR_SUCCESS);
        }
        // What keeps the deleted ids taken is one row, named nowhere.
        HKEY software = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
        DWORD subkeys = 9;
        EXPECT_EQ(RegQueryInfoKeyW(software, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(subkeys, 0u);
        RegCloseKey(software);
        DWORD error = 0;
        auto check = Connection::Open(DatabasePath(), error);
        ASSERT_TRUE(check) << error;
        Query marks(
            *check,
            "SELECT count(*) FROM reg_key WHERE parent <> 0 AND parent NOT IN (SELECT id FROM reg_key)");
        ASSERT_TRUE(marks.Next());
        EXPECT_EQ(marks.Int(0), 1);
    }
}

TEST(MachineDb, NamesFoldedByAnEarlierBuildAreFoldedAgainOnOpen) {
    platform_testing::TempMachine machine;
    ASSERT_EQ(setDword(u"SOFTWARE\\Micha\u0142", u"Warto\u015b\u0107", 7), ERROR_SUCCESS);
    {
        // What an earlier build stored: names folded to lower case, no marker.
        DWORD error = 0;
        auto old = Connection::Open(DatabasePath(), error);
        ASSERT_TRUE(old) << error;
        old->Exec("UPDATE reg_key SET folded = ?1 WHERE name = ?2",
                  {Text{"micha\u0142"}, Text{"Micha\u0142"}});
        old->Exec("UPDATE reg_value SET folded = ?1 WHERE name = ?2",
                  {Text{"warto\u015b\u0107"}, Text{"Warto\u015b\u0107"}});
        old->Exec("DELETE FROM reg_folding");
    }
    platform::SetMachineRoot(machine.root());
    EXPECT_EQ(readDword(u"SOFTWARE\\MICHA\u0141", u"WARTO\u015a\u0106"), 7);
    ASSERT_EQ(setDword(u"SOFTWARE\\micha\u0142", u"warto\u015b\u0107", 8), ERROR_SUCCESS);
    EXPECT_EQ(readDword(u"SOFTWARE\\Micha\u0142", u"Warto\u015b\u0107"), 8) << "no second key or value";
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    DWORD subkeys = 0;
    ASSERT_EQ(RegQueryInfoKeyW(software, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 1u);
    RegCloseKey(software);
}

} // namespace
