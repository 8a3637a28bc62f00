// The machine database: one SQLite file in the machine root that holds the
// registry and the spooler's state, shared by every process of the machine.
//
// Each process opens it lazily and drops it when it switches machines. All
// access goes through Transact: the work runs inside one transaction, is
// retried when another process holds the database, and any database fault
// comes back as a Windows error code with nothing changed.
//
// Statements always take their input as bound parameters; never build SQL
// from names or data.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/win_types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::machine_db {

// Parameter kinds for Query: text is UTF-8, blobs are raw bytes.
struct Text {
    std::string_view value;
};
struct Blob {
    std::span<const BYTE> value;
};
using Param = std::variant<std::nullptr_t, std::int64_t, Text, Blob>;

// A fault reported by SQLite (its primary result code). Thrown by Query and
// Connection and turned into a Windows error by Transact; code that uses a
// Connection of its own outside Transact catches it itself.
struct DbFault {
    int code;
};

class Connection {
  public:
    // Opens (creating when missing) the database file at `path`, in WAL mode.
    // Returns null with `error` set when the file cannot be used
    // (ERROR_WRITE_PROTECT for a file without write permission). A
    // connection is used by one thread at a time: it takes no lock itself.
    static std::unique_ptr<Connection> Open(const std::filesystem::path& path, DWORD& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement to completion.
    void Exec(std::string_view sql, std::initializer_list<Param> params = {});
    std::int64_t LastInsertId() const;
    int Changes() const;
    // Rows written on this connection since it opened.
    std::int64_t TotalChanges() const;

    void SetBusyTimeout(std::chrono::milliseconds timeout);
    // Runs several statements without parameters (schemas).
    void ExecScript(const std::string& sql);
    void RollbackIfOpen();
    bool InTransaction() const;

    // Work that joins a transaction gets its savepoint at its first write:
    // work that only reads needs none. WriteAlone() tells that the next
    // statement that writes is the work's only write, and that nothing after
    // it can fail: it runs without a savepoint, as a statement that fails
    // undoes itself.
    void WriteAlone() { writeAlone_ = waiting_ > 0; }

  private:
    friend class Query;
    friend struct Nested;
    explicit Connection(sqlite3* db) : db_(db) {}
    // Begins the savepoints of the joined work that waits for its first write.
    void beginWaitingSavepoints();
    sqlite3_stmt* Prepare(std::string_view sql);

    using Statements = std::map<std::string, sqlite3_stmt*, std::less<>>;
    // The statement prepared for a text; none when it is not prepared yet.
    Statements::iterator find(std::string_view sql);
    static constexpr std::size_t kMaxAddresses = 1024;

    sqlite3* db_;
    Statements statements_;
    // The same, by where the text lies: statements are nearly always literals.
    std::unordered_map<const char*, Statements::iterator> byAddress_;

    // The savepoints of the joined work under way, innermost last; those that
    // wait for a write are the last `waiting_`.
    enum class Savepoint : unsigned char { Begun, Waiting, NotNeeded };
    std::vector<Savepoint> savepoints_;
    std::size_t waiting_ = 0;
    bool writeAlone_ = false;
};

// One statement with its parameters bound; step through the rows with Next.
class Query {
  public:
    Query(Connection& connection, std::string_view sql, std::initializer_list<Param> params = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Advances to the next row; false when there are no more.
    bool Next();
    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    std::string TextAt(int column) const;
    std::vector<BYTE> BlobAt(int column) const;

  private:
    friend class Connection;
    Connection& connection_;
    // Whether the parameters' bytes outlive the query (Exec runs it within
    // the call): SQLite then reads them in place instead of copying them.
    enum class ParamsStay { No, Yes };
    Query(Connection& connection, std::string_view sql, std::initializer_list<Param> params, ParamsStay stay);
    void release();

    sqlite3_stmt* statement_;
    bool owned_ = false;
    // Bindings a later query of the same text would not replace, or that
    // point into memory that goes with this query, are cleared at its end.
    bool clearBindings_ = true;
};

enum class Access { Read, Write };

// Runs `work` in one transaction on this process's connection to the current
// machine's database. A Write transaction takes the write lock up front, so
// concurrent writers queue instead of failing halfway. `work` returns
// ERROR_SUCCESS to commit; anything else rolls back and is returned.
// Database faults roll back and return ERROR_CANTREAD/ERROR_CANTWRITE (held
// by another process past the busy timeout), ERROR_BADDB (not a database),
// ERROR_REGISTRY_CORRUPT, ERROR_CANTOPEN, ERROR_DISK_FULL or ERROR_OUTOFMEMORY.
// A transaction started inside another one on the same thread joins it (a
// Write one as a savepoint; Read work must change nothing).
DWORD Transact(Access access, const std::function<DWORD(Connection&)>& work);

// Tables a family keeps in the database: statements (CREATE ... IF NOT
// EXISTS) run once on every connection before its first transaction.
void AddSchema(std::string sql);

// Answers a family keeps from reads, to answer the same reads again without
// the database: allowed inside a Read transaction while no process of the
// machine has written since the answers were read (every write transaction
// counts itself on a counter all processes share, and a read that meets a
// write is read again from the database alone). Kept answers belong to one
// CacheEpoch and are dropped when it moves. Both are called inside Transact.
bool ReadsMayBeCached();
std::uint64_t CacheEpoch();

// A mark of the database's state for answers a process keeps between
// transactions: while StateStamp() stays equal to the mark taken before the
// answers were read, no process of the machine has written since (finished
// writes move the shared counter, this process's own writes, batched ones
// included, move the epoch). Invalid while another process writes, or before
// this process has opened the database: keep nothing then.
struct StateStamp {
    std::uint64_t shared = 0;
    std::uint64_t epoch = 0;
    bool valid = false;
    bool operator==(const StateStamp&) const = default;
};
StateStamp CurrentStateStamp();

// One answer kept between transactions, with the stamp it was read under.
// Get() gives it while the database is unchanged since; Set() keeps a fresh
// answer read after `stamp` was taken. Thread-safe.
template <class Value> class StampedAnswer {
  public:
    std::optional<Value> Get() {
        StateStamp now = CurrentStateStamp();
        std::lock_guard g(lock_);
        if (!now.valid || !value_ || !(now == stamp_))
            return std::nullopt;
        return value_;
    }
    void Set(const StateStamp& stamp, Value value) {
        std::lock_guard g(lock_);
        if (!stamp.valid)
            return;
        stamp_ = stamp;
        value_ = std::move(value);
    }

  private:
    std::mutex lock_;
    StateStamp stamp_;
    std::optional<Value> value_;
};

// A mark of the batch transaction this thread holds open, inside Transact:
// while it stays the same, only this thread's own writes have changed the
// database (the batch holds the machine's write lock, other threads commit
// it before they go on, and a rolled back savepoint that had written moves
// the mark). Zero outside such a batch. For answers a family keeps and
// brings up to date with its own writes.
std::uint64_t BatchMark();

// One kind of kept answers, by key. Current() is null when the running read
// may not use them; else the answers of this epoch (at most kMaxKept, then
// started afresh). Guarded by the process's database lock, which Transact holds.
template <class Key, class Value> class KeptAnswers {
  public:
    static constexpr std::size_t kMaxKept = 2048;
    std::map<Key, Value, std::less<>>* Current() {
        if (!ReadsMayBeCached())
            return nullptr;
        std::uint64_t epoch = CacheEpoch();
        if (epoch != epoch_ || answers_.size() > kMaxKept) {
            answers_.clear();
            epoch_ = epoch;
        }
        return &answers_;
    }

  private:
    std::uint64_t epoch_ = 0;
    std::map<Key, Value, std::less<>> answers_;
};

// Answers a family keeps inside this thread's batch (BatchMark): dropped
// when the mark moves. While it stays, only the family's own writes change
// what they mirror, so the family drops or updates them as it writes.
// Current() is null outside a batch. Guarded by the process's database
// lock, which Transact holds.
template <class Key, class Value> class BatchAnswers {
  public:
    static constexpr std::size_t kMaxKept = 2048;
    std::map<Key, Value, std::less<>>* Current() {
        std::uint64_t mark = BatchMark();
        if (mark == 0)
            return nullptr;
        if (mark != mark_ || answers_.size() > kMaxKept) {
            answers_.clear();
            mark_ = mark;
        }
        return &answers_;
    }
    void Clear() { answers_.clear(); }

  private:
    std::uint64_t mark_ = 0;
    std::map<Key, Value, std::less<>> answers_;
};

// Writes a family holds back inside this thread's batch, so that one write
// stands for several (a key's last-write time, moved by every value written
// to it). The family keeps them, each with the HeldWriteScope() it was held
// in, and reads them over what is stored while the batch lasts. `make`
// writes them inside the batch transaction before it commits, then
// `forget(0)` drops them all. When a savepoint of the batch is rolled back,
// `forget(scope)` drops those held since it began (scope or later); it must
// not throw. Both run under the process's database lock.
struct HeldWrites {
    void (*make)(Connection&);
    void (*forget)(std::uint64_t scope);
};
void AddHeldWrites(HeldWrites family);
// The savepoint of the batch that writes now; zero outside a batch.
std::uint64_t HeldWriteScope();

// Batched writes: while this thread is inside a batch, its write
// transactions join one open transaction (each as a savepoint, so a failed
// write undoes only itself), committed when the batch ends. Other processes
// see the writes once committed, as they would see each write. The batch
// commits early whenever another thread of this process needs the database
// and before this thread waits or hands control to another process (see
// platform/handoff.h), so nothing waits on it for longer than its own work.
// Batches nest; the outermost one's end commits. EndThreadBatch returns the
// fault of any commit since the batch began (ERROR_SUCCESS when all held).
void BeginThreadBatch();
DWORD EndThreadBatch();

constexpr std::chrono::milliseconds kDefaultBusyTimeout{10000};

// How long one statement waits for another process's lock before the
// transaction is retried or gives up.
void SetBusyTimeout(std::chrono::milliseconds timeout);

std::filesystem::path DatabasePath();

// Whether the database can be used: ERROR_SUCCESS, ERROR_WRITE_PROTECT for a
// read-only file (never opened, so never written), ERROR_BADDB for a file
// that is no database, ERROR_REGISTRY_CORRUPT for a damaged one, or another
// fault of Transact.
DWORD CheckDatabase();

// Writes the database as one committed state into the new file `target`
// (VACUUM INTO on this process's connection), never by copying its files:
// a process that closes any descriptor of a SQLite file it holds open drops
// all its locks on it, and another process may then delete a write-ahead
// log that was never checkpointed. Not inside a transaction: the batch of
// this process commits first. A Windows error code; `target` must not exist.
DWORD CopyDatabase(const std::filesystem::path& target);

} // namespace platform::machine_db
