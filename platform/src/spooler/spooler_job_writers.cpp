#include "spooler_job_writers.h"

#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/spooler.h"
#include "platform/win_errors.h"

namespace platform::spooler {
namespace {

using machine_db::Access;
using machine_db::Connection;
using machine_db::Query;
using machine_db::Transact;

// When the process `pid` started (in clock ticks since boot), which tells it
// from a later process with the same id; 0 when it is not running (a
// process that ended and waits for its parent counts as ended).
std::int64_t StartTicks(std::int64_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // The program name (in parentheses) may hold blanks: fields count after it.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string state, field;
    fields >> state;
    if (state == "Z" || state == "X")
        return 0;
    // Fields 4 to 21, then the start time (field 22).
    for (int i = 4; i <= 21; ++i)
        fields >> field;
    std::int64_t ticks = 0;
    fields >> ticks;
    return fields ? ticks : 0;
}

} // namespace

void EnsureJobWriterTable() {
    static std::once_flag once;
    std::call_once(once, [] {
        machine_db::AddSchema("CREATE TABLE IF NOT EXISTS spooler_job_writers ("
                              " job INTEGER PRIMARY KEY, pid INTEGER NOT NULL, started INTEGER NOT NULL);");
    });
}

void NoteJobWriter(Connection& c, DWORD id) {
    const std::int64_t pid = ::getpid();
    c.Exec("INSERT OR REPLACE INTO spooler_job_writers (job, pid, started) VALUES (?, ?, ?)",
           {static_cast<std::int64_t>(id), pid, StartTicks(pid)});
}

void ForgetJobWriter(Connection& c, DWORD id) {
    c.Exec("DELETE FROM spooler_job_writers WHERE job = ?", {static_cast<std::int64_t>(id)});
}

void EndJobsOfDeadWriters() {
    std::vector<std::pair<std::int64_t, bool>> writers; // job, writer gone
    Transact(Access::Read, [&](Connection& c) -> DWORD {
        writers.clear();
        Query q(c, "SELECT job, pid, started FROM spooler_job_writers");
        while (q.Next())
            writers.emplace_back(q.Int(0), StartTicks(q.Int(1)) != q.Int(2));
        return ERROR_SUCCESS;
    });
    for (const auto& writer : writers) {
        if (!writer.second)
            continue;
        const std::int64_t job = writer.first;
        Transact(Access::Write, [&](Connection& c) -> DWORD {
            c.Exec("UPDATE spooler_jobs SET status = status & ? WHERE id = ?",
                   {static_cast<std::int64_t>(~static_cast<std::int64_t>(JOB_STATUS_SPOOLING)), job});
            c.Exec("DELETE FROM spooler_job_writers WHERE job = ?", {job});
            return ERROR_SUCCESS;
        });
    }
}

} // namespace platform::spooler
