/*
 * Keeps each service's configuration as a registry key under kServicesKey and its run state as a
 * row of the machine database's service_state table, keyed by the case-folded name. StoreService
 * writes both, while LoadConfig and ServiceNames read only the registry. BeginTransition puts a
 * row into a pending state with its elapsed time reset, and each Observe adds the ticks passed
 * since the previous one, turning START_PENDING into RUNNING or STOP_PENDING into STOPPED once the
 * elapsed time reaches the row's transition length. StoredState reads a row without moving it on
 * and remembers answers per batch, which writeRow clears.
 */
#include "service_store.h"

#include <algorithm>
#include <string>
#include <unistd.h>

#include "machine/machine_db.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "registry/reg_key.h"

namespace platform::services {
namespace {

using machine_db::Connection;
using machine_db::Query;
using machine_db::Text;

// Registers the table during static initialisation; the comma expression yields true so the call
// has a variable to initialise.
const bool g_schema = (machine_db::AddSchema("CREATE TABLE IF NOT EXISTS service_state ("
                                             " name TEXT PRIMARY KEY," // folded name
                                             " state INTEGER NOT NULL,"
                                             " elapsed INTEGER NOT NULL," // ms spent in a pending state
                                             " transition INTEGER NOT NULL,"
                                             " clock TEXT NOT NULL," // whose tick count last_tick is
                                             " last_tick INTEGER NOT NULL)"),
                       true);

// How often a pending service reports progress.
constexpr DWORD kWaitHintMs = 1000;

// Rows are keyed by the folded name in UTF-8, so "Spooler" and "SPOOLER" share one row.
std::string keyOf(const std::u16string& name) {
    return ToUtf8(FoldCase(name));
}

// Under the virtual clock every process keeps its own tick count, so time
// measured in one process means nothing in another.
std::string clockId() {
    // Outside the virtual clock every process shares the id "real", so elapsed time carries over
    // between processes.
    return IsVirtualClock() ? "v" + std::to_string(::getpid()) : "real";
}

std::u16string configKey(const std::u16string& name) {
    return JoinKey(kServicesKey, name);
}

// Defaults describe a stopped service with no progress; callers fill in the rest before writing.
struct Row {
    DWORD state = SERVICE_STOPPED;
    std::int64_t elapsed = 0, transition = 0, lastTick = 0;
    std::string clock;
};

// Returns false and leaves row untouched when the service has no row.
bool readRow(Connection& c, const std::u16string& name, Row& row) {
    Query q(c, "SELECT state, elapsed, transition, clock, last_tick FROM service_state WHERE name = ?",
            {Text{keyOf(name)}});
    if (!q.Next())
        return false;
    row.state = static_cast<DWORD>(q.Int(0));
    row.elapsed = q.Int(1);
    row.transition = q.Int(2);
    row.clock = q.TextAt(3);
    row.lastTick = q.Int(4);
    return true;
}

// Stored states read inside this thread's batch: every spooler call asks
// for the spooler's, and the batch's own writes keep moving the answers the
// spooler keeps between transactions. Only writeRow changes a state here.
auto& batchStates = *new machine_db::BatchAnswers<std::u16string, DWORD>;

void writeRow(Connection& c, const std::u16string& name, const Row& row) {
    // Answers are dropped before the write, so a later StoredState in the same batch reads the row
    // again instead of the old state.
    batchStates.Clear();
    // INSERT OR REPLACE rewrites all six columns, so callers must pass a complete row.
    c.Exec("INSERT OR REPLACE INTO service_state (name, state, elapsed, transition, clock, last_tick)"
           " VALUES (?, ?, ?, ?, ?, ?)",
           {Text{keyOf(name)}, std::int64_t{row.state}, row.elapsed, row.transition, Text{row.clock},
            row.lastTick});
}

} // namespace

DWORD LoadConfig(const std::u16string& name, ServiceConfig& config) {
    // Empty names and names with a slash or backslash are refused, since either would address some
    // other key.
    if (name.empty() || name.find_first_of(u"\\/") != std::u16string::npos)
        return ERROR_SERVICE_DOES_NOT_EXIST;
    RegKey key;
    if (!RegKey::Open(configKey(name), key))
        return ERROR_SERVICE_DOES_NOT_EXIST;
    auto start = key.Dword(u"Start");
    if (!start)
        return ERROR_SERVICE_DOES_NOT_EXIST; // a key without a start type is no service
    config.name = name;
    // The key was opened by the caller's spelling; the parent's subkeys are then scanned for the
    // stored spelling, and config.name keeps the caller's if none matches.
    for (const auto& stored : RegKey::Open(kServicesKey, key) ? key.SubKeys() : std::vector<std::u16string>{})
        if (EqualsNoCase(stored, name))
            config.name = stored;
    // key was reused for the parent above, so the service key is opened again before its values
    // are read.
    RegKey::Open(configKey(name), key);
    config.startType = *start;
    // A missing Type means a shared-process service, and a missing display name falls back to the
    // stored name.
    config.type = key.DwordOr(u"Type", SERVICE_WIN32_SHARE_PROCESS);
    config.displayName = key.StringOr(u"DisplayName", config.name);
    config.dependencies = key.MultiString(u"DependOnService");
    return ERROR_SUCCESS;
}

std::vector<std::u16string> ServiceNames() {
    RegKey key;
    std::vector<std::u16string> names;
    if (!RegKey::Open(kServicesKey, key))
        return names;
    for (const auto& name : key.SubKeys()) {
        RegKey service;
        // Only subkeys with a Start value count, the same test LoadConfig makes.
        if (RegKey::Open(configKey(name), service) && service.Dword(u"Start"))
            names.push_back(name);
    }
    return names;
}

DWORD Observe(const std::u16string& name, ServiceStatus& status) {
    // A write transaction, since observing may move a pending state on.
    return machine_db::Transact(machine_db::Access::Write, [&](Connection& c) -> DWORD {
        Row row;
        // A service never stored is reported stopped with no progress, and nothing is written.
        if (!readRow(c, name, row)) {
            status = ServiceStatus{};
            return ERROR_SUCCESS;
        }
        if (row.state == SERVICE_START_PENDING || row.state == SERVICE_STOP_PENDING) {
            auto now = static_cast<std::int64_t>(GetTickCount64());
            std::string clock = clockId();
            // Time counts only when the stored tick comes from the same clock and is earlier;
            // otherwise this tick just becomes the baseline. Example: transition 2000, begun at
            // tick 10000; observed at 10700 elapsed is 700, and at 12100 it reaches 2100 and the
            // service is RUNNING.
            if (clock == row.clock && now > row.lastTick)
                row.elapsed += now - row.lastTick;
            row.clock = clock;
            row.lastTick = now;
            if (row.elapsed >= row.transition) {
                row.state = row.state == SERVICE_START_PENDING ? SERVICE_RUNNING : SERVICE_STOPPED;
                row.elapsed = 0;
            }
            // Written even when the transition is not finished, so the next Observe counts from
            // this tick.
            writeRow(c, name, row);
        }
        status.state = row.state;
        bool pending = row.state == SERVICE_START_PENDING || row.state == SERVICE_STOP_PENDING;
        // The checkpoint rises by one per wait hint, so elapsed 700 gives 1 and 1500 gives 2; the
        // hint is 1000 ms, or the whole transition when that is shorter.
        status.checkPoint = pending ? static_cast<DWORD>(1 + row.elapsed / kWaitHintMs) : 0;
        status.waitHint = pending ? std::min<DWORD>(kWaitHintMs, static_cast<DWORD>(row.transition)) : 0;
        return ERROR_SUCCESS;
    });
}

DWORD StoredState(const std::u16string& name) {
    // Every spooler call asks for the spooler's state.
    static auto& kept = *new machine_db::KeptAnswers<std::u16string, DWORD>;
    DWORD state = 0;
    machine_db::Transact(machine_db::Access::Read, [&](Connection& c) -> DWORD {
        // Answers kept across transactions come first, then this batch's; with neither, every call
        // reads the row.
        auto* answers = kept.Current();
        if (!answers)
            answers = batchStates.Current();
        if (answers)
            if (auto it = answers->find(name); it != answers->end()) {
                state = it->second;
                return ERROR_SUCCESS;
            }
        Row row;
        if (readRow(c, name, row))
            state = row.state;
        // The answer is remembered even when it is 0, so a missing row is not read again.
        if (answers)
            answers->emplace(name, state);
        return ERROR_SUCCESS;
    });
    return state;
}

DWORD BeginTransition(const std::u16string& name, DWORD pendingState) {
    return machine_db::Transact(machine_db::Access::Write, [&](Connection& c) -> DWORD {
        Row row;
        // A service with no row gets a 2000 ms transition, while an existing row keeps its own
        // length; the current state is not checked here, only by the callers.
        if (!readRow(c, name, row))
            row.transition = 2000;
        row.state = pendingState;
        row.elapsed = 0;
        row.clock = clockId();
        // Elapsed restarts at 0 with a baseline taken under this process's clock.
        row.lastTick = static_cast<std::int64_t>(GetTickCount64());
        writeRow(c, name, row);
        return ERROR_SUCCESS;
    });
}

DWORD StoreService(const ServiceDefinition& service) {
    if (service.name.empty() || service.name.find_first_of(u"\\/") != std::u16string::npos)
        return ERROR_INVALID_NAME;
    // Only settled states may be stored; pending states come only from BeginTransition.
    if (service.state != SERVICE_RUNNING && service.state != SERVICE_STOPPED)
        return ERROR_INVALID_PARAMETER;
    // Registry values and the state row share one transaction; a registry error returns before the
    // row is written.
    return machine_db::Transact(machine_db::Access::Write, [&](Connection& c) -> DWORD {
        RegKey key;
        LONG rc = ERROR_SUCCESS;
        if (!RegKey::Create(configKey(service.name), key, &rc))
            return static_cast<DWORD>(rc);
        std::u16string image = service.imagePath;
        // Values are written in order and the first failure stops the rest; ImagePath goes in raw
        // as REG_EXPAND_SZ with its terminator, so 10 characters take 22 bytes.
        if ((rc = key.SetDword(u"Start", service.startType)) || (rc = key.SetDword(u"Type", service.type)) ||
            (rc = key.SetString(u"DisplayName",
                                service.displayName.empty() ? service.name : service.displayName)) ||
            (rc = key.SetRaw(u"ImagePath", REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(image.c_str()),
                             static_cast<DWORD>((image.size() + 1) * 2))))
            return static_cast<DWORD>(rc);
        // An empty list removes any value left by an earlier install, so a reinstalled service
        // loses its old dependencies.
        if (service.dependencies.empty())
            key.DeleteValue(u"DependOnService");
        else if ((rc = key.SetMultiString(u"DependOnService", service.dependencies)))
            return static_cast<DWORD>(rc);
        // The row is replaced whole, with elapsed 0 and a fresh baseline, even for a service
        // stored before.
        Row row;
        row.state = service.state;
        row.transition = service.transitionMs;
        row.clock = clockId();
        row.lastTick = static_cast<std::int64_t>(GetTickCount64());
        writeRow(c, service.name, row);
        return ERROR_SUCCESS;
    });
}

SERVICE_STATUS ReportedStatus(const ServiceConfig& config, const ServiceStatus& status) {
    SERVICE_STATUS out{};
    out.dwServiceType = config.type;
    out.dwCurrentState = status.state;
    // Only a running service accepts a stop; the exit codes stay 0.
    out.dwControlsAccepted = status.state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    out.dwCheckPoint = status.checkPoint;
    out.dwWaitHint = status.waitHint;
    return out;
}

} // namespace platform::services
