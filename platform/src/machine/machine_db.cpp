#include "machine_db.h"

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <sqlite3.h>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/handoff.h"
#include "platform/machine_database.h"
#include "platform/machine.h"
#include "platform/process_exit.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform::machine_db {
namespace {

// One write may meet a lock that outlives the busy timeout only by bad luck
// (a checkpoint, a long writer); a few attempts ride that out.
constexpr int kAttempts = 3;

[[noreturn]] void fail(int code) {
    throw DbFault{code & 0xff};
}

DWORD windowsError(int code, Access access) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return ERROR_BADDB;
    case SQLITE_CORRUPT:
        return ERROR_REGISTRY_CORRUPT;
    case SQLITE_CANTOPEN:
        return ERROR_CANTOPEN;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
        return ERROR_OUTOFMEMORY;
    default: // busy, locked, read-only, I/O
        return access == Access::Write ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

bool isBusy(int code) {
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// fold_name(text): a name folded as Windows compares names, for schemas that
// bring stored folded names up to date.
void foldName(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    std::string folded = ToUtf8(FoldCase(ToUtf16(text)));
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// The machine's change counter: one 64-bit word in a file beside the
// database, mapped by every process of the machine. Its low 48 bits count
// finished writes, its high 16 bits the writes under way; a reader that sees
// the same word before and after its reads, with no write under way, read a
// state no write was changing.
constexpr std::uint64_t kWriteUnderWay = std::uint64_t{1} << 48;

class ChangeCounter {
  public:
    ~ChangeCounter() { Close(); }
    void Open(const std::filesystem::path& path) {
        Close();
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        struct stat st {};
        void* map = MAP_FAILED;
        if (::fstat(fd, &st) == 0 && (st.st_size >= 8 || ::ftruncate(fd, 8) == 0))
            map = ::mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (map != MAP_FAILED)
            word_ = static_cast<std::uint64_t*>(map);
    }
    void Close() {
        if (word_)
            ::munmap(word_, 8);
        word_ = nullptr;
    }
    // Without the file, every read looks like one a write disturbs.
    bool Mapped() const { return word_ != nullptr; }
    std::uint64_t Load() const {
        return word_ ? std::atomic_ref<std::uint64_t>(*word_).load(std::memory_order_acquire)
                     : kWriteUnderWay;
    }
    void Add(std::uint64_t delta) {
        if (word_)
            std::atomic_ref<std::uint64_t>(*word_).fetch_add(delta, std::memory_order_acq_rel);
    }

  private:
    std::uint64_t* word_ = nullptr;
};

struct ProcessDatabase {
    std::recursive_mutex lock;
    std::unique_ptr<Connection> connection;
    std::size_t schemasApplied = 0;
    std::vector<std::string> schemas;
    std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout;
    ChangeCounter changes;
    // Answers kept by the families belong to this epoch, read while the
    // counter stood at `cachedAt`.
    std::atomic<std::uint64_t> cacheEpoch{1};
    std::uint64_t cachedAt = kWriteUnderWay;
    // Writes this process has announced on the counter and not yet ended.
    std::atomic<std::uint64_t> ownUnderWay{0};
    // Moves whenever the batch transaction begins or ends and whenever a
    // savepoint is rolled back: see BatchMark.
    std::uint64_t batchMark = 1;
    // The batch transaction open on the connection, and the thread it is for.
    bool batchOpen = false;
    std::thread::id batchOwner;
    // The first commit fault of each batching thread's batch, for its end.
    std::map<std::thread::id, DWORD> batchFaults;
    // The families that hold writes back in a batch, and the savepoints
    // begun so far (see HeldWriteScope).
    std::vector<HeldWrites> held;
    std::uint64_t scopes = 0;
    // A process that ends inside a batch keeps what the batch wrote.
    ~ProcessDatabase();
};

ProcessDatabase& processDatabase() {
    static ProcessDatabase d;
    return d;
}

// This library is loaded with the program, never opened later: its few
// thread variables fit the static block, read without a call each time
// (every registry look-up reads them).
#define MACHINE_DB_THREAD_VARIABLE thread_local __attribute__((tls_model("initial-exec")))
// Depth of the transactions this thread is inside; a nested one is a savepoint.
MACHINE_DB_THREAD_VARIABLE int t_depth = 0;
// Whether this thread's transaction may answer reads from the kept answers.
MACHINE_DB_THREAD_VARIABLE bool t_cacheable = false;
// Writes this thread's transaction announced on the counter, ended when it ends.
MACHINE_DB_THREAD_VARIABLE std::uint64_t t_writes = 0;
// Depth of the batches this thread is inside.
MACHINE_DB_THREAD_VARIABLE int t_batchDepth = 0;
// The savepoint this thread writes in (HeldWriteScope).
MACHINE_DB_THREAD_VARIABLE std::uint64_t t_scope = 0;

void dropAnswers(ProcessDatabase& d) {
    ++d.cacheEpoch;
    d.cachedAt = kWriteUnderWay;
}

void commitBatch(ProcessDatabase& d);

const int g_resetHook = AddMachineResetHook([] {
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    commitBatch(d);
    d.connection.reset();
    d.changes.Close();
    dropAnswers(d);
    d.schemasApplied = 0;
});

// A process ending through ExitProcess keeps what its open batch wrote; the
// database stays taken to the end, so no other thread starts a write that
// the end would cut.
const bool g_exitWork = [] {
    AddProcessExitWork([] {
        auto& d = processDatabase();
        d.lock.lock();
        if (d.connection)
            commitBatch(d);
    });
    return true;
}();

void rollbackIfOpen(Connection* c) {
    if (c)
        c->RollbackIfOpen();
}

struct DepthGuard {
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
};

} // namespace

// ---- Connection -------------------------------------------------------------

std::unique_ptr<Connection> Connection::Open(const std::filesystem::path& path, DWORD& error) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // SQLite's own locks stay out of every call: a connection is only ever
    // used under one lock of ours (the process's one under Transact, a
    // test's own by one thread), and nothing reads SQLite's memory counters.
    // The setting holds only before SQLite's first use in the process.
    static const bool unlockedMemory = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)unlockedMemory;
    // A database file made read-only (as the read-only attribute does on
    // Windows, also for an administrator) is left as it is: even a reader
    // would write its write-ahead log and index beside it.
    // So is one on a disk mounted read-only.
    struct stat status {};
    struct statvfs disk {};
    if ((::stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) == 0) ||
        (::statvfs(path.parent_path().c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0)) {
        error = ERROR_WRITE_PROTECT;
        return nullptr;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        error = windowsError(rc == SQLITE_NOTADB ? rc : SQLITE_CANTOPEN, Access::Write);
        return nullptr;
    }
    std::unique_ptr<Connection> connection(new (std::nothrow) Connection(db));
    if (!connection) {
        sqlite3_close_v2(db);
        error = ERROR_OUTOFMEMORY;
        return nullptr;
    }
    connection->SetBusyTimeout(kDefaultBusyTimeout);
    sqlite3_create_function(db, "fold_name", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldName,
                            nullptr, nullptr);
    try {
        // Reading the journal mode touches the file header, so a file that is
        // not a database is refused here, before anything is written to it.
        Query mode(*connection, "PRAGMA journal_mode=WAL");
        if (!mode.Next() || mode.TextAt(0) != "wal")
            fail(SQLITE_CANTOPEN);
        connection->Exec("PRAGMA synchronous=NORMAL");
    } catch (const DbFault& f) {
        error = windowsError(f.code, Access::Write);
        return nullptr;
    }
    error = ERROR_SUCCESS;
    return connection;
}

Connection::~Connection() {
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

void Connection::SetBusyTimeout(std::chrono::milliseconds timeout) {
    sqlite3_busy_timeout(db_, static_cast<int>(timeout.count()));
}

void Connection::Exec(std::string_view sql, std::initializer_list<Param> params) {
    Query q(*this, sql, params, Query::ParamsStay::Yes);
    while (q.Next()) {
    }
}

void Connection::ExecScript(const std::string& sql) {
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

bool Connection::InTransaction() const {
    return !sqlite3_get_autocommit(db_);
}

void Connection::RollbackIfOpen() {
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::int64_t Connection::LastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}
int Connection::Changes() const {
    return sqlite3_changes(db_);
}
std::int64_t Connection::TotalChanges() const {
    return sqlite3_total_changes64(db_);
}

sqlite3_stmt* Connection::Prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(rc);
    }
    return statement;
}

void Connection::beginWaitingSavepoints() {
    const bool alone = writeAlone_;
    writeAlone_ = false;
    while (waiting_ > 0) {
        Savepoint& savepoint = savepoints_[savepoints_.size() - waiting_];
        if (alone && waiting_ == 1) {
            savepoint = Savepoint::NotNeeded;
        } else {
            Exec("SAVEPOINT nested");
            savepoint = Savepoint::Begun;
        }
        --waiting_;
    }
}

// ---- Query ------------------------------------------------------------------

Connection::Statements::iterator Connection::find(std::string_view sql) {
    // A text at a known place is checked: texts built at run time may come
    // and go at one address.
    if (auto at = byAddress_.find(sql.data()); at != byAddress_.end() && at->second->first == sql)
        return at->second;
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        if (byAddress_.size() >= kMaxAddresses)
            byAddress_.clear();
        byAddress_[sql.data()] = it;
    }
    return it;
}

Query::Query(Connection& connection, std::string_view sql, std::initializer_list<Param> params)
    : Query(connection, sql, params, ParamsStay::No) {}

Query::Query(Connection& connection, std::string_view sql, std::initializer_list<Param> params,
             ParamsStay stay)
    : connection_(connection) {
    auto it = connection.find(sql);
    if (it != connection.statements_.end() && !sqlite3_stmt_busy(it->second)) {
        statement_ = it->second;
        owned_ = false;
    } else {
        statement_ = connection.Prepare(sql);
        // The cached copy is in use further up (a walk over a tree); this
        // one lives only as long as the query.
        owned_ = it != connection.statements_.end();
        if (!owned_)
            connection.statements_.emplace(std::string(sql), statement_);
    }
    // Bindings that every use of the statement replaces, copied ones, may stay.
    clearBindings_ =
        stay == ParamsStay::Yes || static_cast<int>(params.size()) < sqlite3_bind_parameter_count(statement_);
    const sqlite3_destructor_type bytes = stay == ParamsStay::Yes ? SQLITE_STATIC : SQLITE_TRANSIENT;
    int index = 1;
    for (const auto& p : params) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(p))
            rc = sqlite3_bind_null(statement_, index);
        else if (auto* i = std::get_if<std::int64_t>(&p))
            rc = sqlite3_bind_int64(statement_, index, *i);
        else if (auto* t = std::get_if<Text>(&p))
            rc = sqlite3_bind_text64(statement_, index, t->value.data(), t->value.size(), bytes, SQLITE_UTF8);
        else if (auto* b = std::get_if<Blob>(&p))
            // An empty blob must stay a blob, not become NULL.
            rc = b->value.empty()
                     ? sqlite3_bind_zeroblob(statement_, index, 0)
                     : sqlite3_bind_blob64(statement_, index, b->value.data(), b->value.size(), bytes);
        if (rc != SQLITE_OK) {
            release();
            fail(rc);
        }
        ++index;
    }
}

Query::~Query() {
    release();
}

void Query::release() {
    if (!statement_)
        return;
    if (owned_) {
        sqlite3_finalize(statement_);
    } else {
        sqlite3_reset(statement_);
        if (clearBindings_)
            sqlite3_clear_bindings(statement_);
    }
    statement_ = nullptr;
}

bool Query::Next() {
    if (connection_.waiting_ > 0 && !sqlite3_stmt_readonly(statement_))
        connection_.beginWaitingSavepoints();
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

bool Query::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Query::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Query::TextAt(int column) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

std::vector<BYTE> Query::BlobAt(int column) const {
    auto* data = static_cast<const BYTE*>(sqlite3_column_blob(statement_, column));
    int size = sqlite3_column_bytes(statement_, column);
    return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
}

// ---- transactions -----------------------------------------------------------

std::filesystem::path DatabasePath() {
    return MachineRoot() / "machine.db";
}

void AddSchema(std::string sql) {
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    d.schemas.push_back(std::move(sql));
}

void SetBusyTimeout(std::chrono::milliseconds timeout) {
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    d.busyTimeout = timeout;
    if (d.connection)
        d.connection->SetBusyTimeout(timeout);
}

namespace {

// Announces a write on the machine's counter; it ends with the outermost transaction.
void announceWrite(ProcessDatabase& d) {
    d.ownUnderWay.fetch_add(1);
    d.changes.Add(kWriteUnderWay);
    ++t_writes;
    t_cacheable = false;
}

// Ends the announced writes: each counts as one change, none is under way.
void endWrites(ProcessDatabase& d) {
    if (t_writes == 0)
        return;
    d.changes.Add(t_writes - t_writes * kWriteUnderWay);
    d.ownUnderWay.fetch_sub(t_writes);
    t_writes = 0;
    dropAnswers(d);
}

void forgetHeld(ProcessDatabase& d, std::uint64_t scope) {
    for (const HeldWrites& family : d.held)
        family.forget(scope);
}

} // namespace

// The savepoint of joined work, begun at its first write (Connection::WriteAlone).
struct Nested {
    Connection& c;
    explicit Nested(Connection& c) : c(c) {
        c.savepoints_.push_back(Connection::Savepoint::Waiting);
        ++c.waiting_;
        c.writeAlone_ = false;
    }
    ~Nested() {
        if (c.savepoints_.back() == Connection::Savepoint::Waiting)
            --c.waiting_;
        c.savepoints_.pop_back();
        c.writeAlone_ = false;
    }
    bool Begun() const { return c.savepoints_.back() == Connection::Savepoint::Begun; }
};

namespace {

DWORD nested(Connection& c, const std::function<DWORD(Connection&)>& work) {
    auto& d = processDatabase();
    struct Scope {
        std::uint64_t outer = t_scope;
        explicit Scope(ProcessDatabase& d) { t_scope = ++d.scopes; }
        ~Scope() { t_scope = outer; }
    } scope(d);
    Nested savepoint(c);
    const std::int64_t changesBefore = c.TotalChanges();
    DWORD result;
    try {
        result = work(c);
    } catch (...) {
        ++d.batchMark;
        forgetHeld(d, t_scope);
        if (savepoint.Begun()) {
            c.Exec("ROLLBACK TO nested");
            c.Exec("RELEASE nested");
        }
        throw;
    }
    if (result != ERROR_SUCCESS) {
        // Work that refused before it wrote a row (a value to delete that
        // is not there) undoes nothing: what the batch's families kept from
        // their reads still holds.
        if (c.TotalChanges() != changesBefore)
            ++d.batchMark;
        forgetHeld(d, t_scope);
        if (savepoint.Begun())
            c.Exec("ROLLBACK TO nested");
    }
    if (savepoint.Begun())
        c.Exec("RELEASE nested");
    return result;
}

// Opens this process's connection when needed and brings its tables up.
DWORD prepare(ProcessDatabase& d) {
    if (!d.connection) {
        DWORD error;
        d.connection = Connection::Open(DatabasePath(), error);
        if (!d.connection)
            return error;
        d.connection->SetBusyTimeout(d.busyTimeout);
        d.schemasApplied = 0;
        d.changes.Open(MachineRoot() / "machine.changes");
        dropAnswers(d);
    }
    while (d.schemasApplied < d.schemas.size()) {
        try {
            // Deferred: tables that already exist cost no write lock.
            d.connection->Exec("BEGIN");
            d.connection->ExecScript(d.schemas[d.schemasApplied]);
            d.connection->Exec("COMMIT");
        } catch (const DbFault& f) {
            d.connection->RollbackIfOpen();
            if (!isBusy(f.code))
                throw;
            // Another process writes (processes opening a new machine at
            // once): a deferred transaction cannot wait for it, this one does.
            d.connection->Exec("BEGIN IMMEDIATE");
            d.connection->ExecScript(d.schemas[d.schemasApplied]);
            d.connection->Exec("COMMIT");
        }
        ++d.schemasApplied;
    }
    return ERROR_SUCCESS;
}

// Ends the open batch transaction: commits it, or records why it could not
// for the batch's owner. Called with the process's database lock held.
void commitBatch(ProcessDatabase& d) {
    if (!d.batchOpen)
        return;
    d.batchOpen = false;
    ++d.batchMark;
    DWORD fault = ERROR_SUCCESS;
    try {
        for (const HeldWrites& family : d.held)
            family.make(*d.connection);
        d.connection->Exec("COMMIT");
    } catch (const DbFault& f) {
        rollbackIfOpen(d.connection.get());
        fault = windowsError(f.code, Access::Write);
    } catch (const std::bad_alloc&) {
        rollbackIfOpen(d.connection.get());
        fault = ERROR_OUTOFMEMORY;
    }
    forgetHeld(d, 0);
    if (fault != ERROR_SUCCESS) {
        auto it = d.batchFaults.find(d.batchOwner);
        if (it != d.batchFaults.end() && it->second == ERROR_SUCCESS)
            it->second = fault;
    }
    // The batch announced one write on the counter; it counts as one change.
    d.changes.Add(1 - kWriteUnderWay);
    d.ownUnderWay.fetch_sub(1);
    dropAnswers(d);
}

ProcessDatabase::~ProcessDatabase() {
    if (connection)
        commitBatch(*this);
}

// The handoff hook of a batching thread. A wait inside a transaction's own
// work cannot commit halfway through it; the batch ends with that work.
void commitThisThreadsBatch() {
    if (t_depth > 0)
        return;
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    if (d.batchOpen && d.batchOwner == std::this_thread::get_id())
        commitBatch(d);
}

// `work` of a batching thread: a write joins the open batch transaction
// (opened when needed) as a savepoint; a read joins it while it is open.
DWORD batched(ProcessDatabase& d, Access access, const std::function<DWORD(Connection&)>& work) {
    for (int attempt = 1;; ++attempt) {
        try {
            if (!d.batchOpen) {
                DWORD error = prepare(d);
                if (error != ERROR_SUCCESS)
                    return error;
                d.connection->Exec("BEGIN IMMEDIATE");
                d.ownUnderWay.fetch_add(1);
                d.changes.Add(kWriteUnderWay);
                d.batchOpen = true;
                ++d.batchMark;
                d.batchOwner = std::this_thread::get_id();
            }
            // Writes of joined transactions are covered by the batch's announcement.
            struct Joined {
                Joined() {
                    ++t_depth;
                    t_writes = 1;
                    t_cacheable = false;
                }
                ~Joined() {
                    --t_depth;
                    t_writes = 0;
                }
            } joined;
            Connection& c = *d.connection;
            if (access == Access::Read)
                return work(c);
            // The batch's counter stays put while it writes: its writes move
            // the epoch, for the answers kept between transactions.
            struct Moved {
                ProcessDatabase& d;
                ~Moved() { dropAnswers(d); }
            } moved{d};
            return nested(c, work);
        } catch (const DbFault& f) {
            // A fault that ended the whole transaction took the batch's
            // earlier writes with it: the batch's end reports it.
            if (d.batchOpen && !d.connection->InTransaction()) {
                d.batchOpen = false;
                ++d.batchMark;
                forgetHeld(d, 0);
                d.changes.Add(0 - kWriteUnderWay);
                d.ownUnderWay.fetch_sub(1);
                dropAnswers(d);
                auto it = d.batchFaults.find(std::this_thread::get_id());
                if (it != d.batchFaults.end() && it->second == ERROR_SUCCESS)
                    it->second = windowsError(f.code, Access::Write);
            }
            if (!d.batchOpen && isBusy(f.code) && attempt < kAttempts)
                continue;
            return windowsError(f.code, access);
        } catch (const std::bad_alloc&) {
            return ERROR_OUTOFMEMORY;
        } catch (...) {
            return access == Access::Write ? ERROR_CANTWRITE : ERROR_CANTREAD;
        }
    }
}

} // namespace

void BeginThreadBatch() {
    if (t_batchDepth++ > 0)
        return;
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    d.batchFaults[std::this_thread::get_id()] = ERROR_SUCCESS;
    SetThreadHandoffHook(commitThisThreadsBatch);
}

DWORD EndThreadBatch() {
    if (t_batchDepth == 0 || --t_batchDepth > 0)
        return ERROR_SUCCESS;
    SetThreadHandoffHook(nullptr);
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    if (d.batchOpen && d.batchOwner == std::this_thread::get_id())
        commitBatch(d);
    auto it = d.batchFaults.find(std::this_thread::get_id());
    DWORD fault = it == d.batchFaults.end() ? ERROR_SUCCESS : it->second;
    if (it != d.batchFaults.end())
        d.batchFaults.erase(it);
    return fault;
}

void AddHeldWrites(HeldWrites family) {
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    d.held.push_back(family);
}

std::uint64_t HeldWriteScope() {
    return BatchMark() != 0 ? t_scope : 0;
}

bool ReadsMayBeCached() {
    return t_depth > 0 && t_cacheable;
}

std::uint64_t BatchMark() {
    auto& d = processDatabase();
    if (t_depth == 0 || t_batchDepth == 0 || !d.batchOpen || d.batchOwner != std::this_thread::get_id())
        return 0;
    return d.batchMark;
}

std::uint64_t CacheEpoch() {
    return processDatabase().cacheEpoch.load();
}

StateStamp CurrentStateStamp() {
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    StateStamp stamp;
    stamp.epoch = d.cacheEpoch.load();
    if (!d.changes.Mapped())
        return stamp;
    stamp.shared = d.changes.Load();
    // Writes under way are this process's own only: their work is in what
    // this process reads.
    stamp.valid = stamp.shared / kWriteUnderWay == d.ownUnderWay.load();
    return stamp;
}

DWORD CopyDatabase(const std::filesystem::path& target) {
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    if (t_depth > 0)
        return ERROR_INVALID_FUNCTION; // VACUUM cannot run inside a transaction
    std::error_code ec;
    if (std::filesystem::exists(target, ec))
        return ERROR_FILE_EXISTS;
    commitBatch(d);
    for (int attempt = 1;; ++attempt) {
        try {
            if (DWORD error = prepare(d); error != ERROR_SUCCESS)
                return error;
            d.connection->Exec("VACUUM INTO ?1", {Text{target.string()}});
            return ERROR_SUCCESS;
        } catch (const DbFault& f) {
            if (isBusy(f.code) && attempt < kAttempts)
                continue;
            return windowsError(f.code, Access::Read);
        } catch (const std::bad_alloc&) {
            return ERROR_OUTOFMEMORY;
        }
    }
}

DWORD CheckDatabase() {
    return Transact(Access::Read, [](Connection& c) -> DWORD {
        Query check(c, "PRAGMA quick_check");
        return check.Next() && check.TextAt(0) == "ok" ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
    });
}

DWORD Transact(Access access, const std::function<DWORD(Connection&)>& work) {
    auto& d = processDatabase();
    std::lock_guard g(d.lock);
    if (t_depth == 0 && d.batchOpen && d.batchOwner != std::this_thread::get_id())
        commitBatch(d); // another thread's batch gives way
    if (t_depth == 0 && t_batchDepth > 0 && (access == Access::Write || d.batchOpen))
        return batched(d, access, work);
    if (t_depth > 0) {
        // Joins the transaction this thread is in; faults go up to it. A
        // read changes nothing, so it needs no savepoint to undo.
        DepthGuard depth;
        if (access == Access::Read)
            return work(*d.connection);
        if (t_writes == 0)
            announceWrite(d);
        return nested(*d.connection, work);
    }
    // A read whose kept answers met a write is read again from the database alone.
    bool mayCache = true;
    for (int attempt = 1;; ++attempt) {
        struct TransactionEnd {
            ProcessDatabase& d;
            ~TransactionEnd() {
                endWrites(d);
                t_cacheable = false;
            }
        } end{d};
        try {
            DWORD error = prepare(d);
            if (error != ERROR_SUCCESS)
                return error;
            std::uint64_t seen = 0;
            if (access == Access::Write) {
                announceWrite(d);
            } else if (mayCache) {
                seen = d.changes.Load();
                t_cacheable = seen < kWriteUnderWay;
                if (t_cacheable && seen != d.cachedAt) {
                    dropAnswers(d);
                    d.cachedAt = seen;
                }
            }
            const bool cached = t_cacheable;
            Connection& c = *d.connection;
            c.Exec(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
            DWORD result;
            {
                DepthGuard depth;
                result = work(c);
            }
            if (result != ERROR_SUCCESS) {
                c.RollbackIfOpen();
            } else {
                c.Exec("COMMIT");
            }
            if (cached && t_writes == 0 && d.changes.Load() != seen) {
                // A write ran beside these reads: what was kept may mix two states.
                dropAnswers(d);
                mayCache = false;
                --attempt;
                continue;
            }
            return result;
        } catch (const DbFault& f) {
            rollbackIfOpen(d.connection.get());
            if (isBusy(f.code) && attempt < kAttempts)
                continue;
            return windowsError(f.code, access);
        } catch (const std::bad_alloc&) {
            rollbackIfOpen(d.connection.get());
            return ERROR_OUTOFMEMORY;
        } catch (...) {
            rollbackIfOpen(d.connection.get());
            return access == Access::Write ? ERROR_CANTWRITE : ERROR_CANTREAD;
        }
    }
}

} // namespace platform::machine_db
