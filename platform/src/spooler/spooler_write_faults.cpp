// Pending write faults: one row of the machine database, counted down by
// whichever process writes next.
#include "spooler_write_faults.h"

#include <mutex>

#include "platform/win_errors.h"

namespace platform::spooler {

// The schema is registered once per process through call_once, and the CHECK on id limits the
// table to a single row, which FailNextWrites replaces as a whole.
void EnsureWriteFaultTable() {
    static std::once_flag once;
    std::call_once(once, [] {
        machine_db::AddSchema("CREATE TABLE IF NOT EXISTS spooler_write_faults ("
                              " id INTEGER PRIMARY KEY CHECK (id = 1),"
                              " remaining INTEGER NOT NULL, mode INTEGER NOT NULL, skip INTEGER NOT NULL DEFAULT 0);");
    });
}

// A missing row leaves remaining at 0, so no fault is taken. Skip is counted down before
// remaining: with remaining 2 and skip 1, the next write passes and the two after it fail. A
// stored mode outside the enum's range leaves the row untouched.
bool TakeWriteFault(machine_db::Connection& c, spooler_testing::WriteFault& mode) {
    std::int64_t remaining = 0, stored = 0, skip = 0;
    {
        machine_db::Query q(c, "SELECT remaining, mode, skip FROM spooler_write_faults WHERE id = 1");
        if (q.Next()) {
            remaining = q.Int(0);
            stored = q.Int(1);
            skip = q.Int(2);
        }
    }
    if (remaining <= 0)
        return false;
    if (skip > 0) {
        c.Exec("UPDATE spooler_write_faults SET skip = skip - 1 WHERE id = 1");
        return false;
    }
    if (stored < 0 || stored > static_cast<std::int64_t>(spooler_testing::WriteFault::Short))
        return false;
    mode = static_cast<spooler_testing::WriteFault>(stored);
    c.Exec("UPDATE spooler_write_faults SET remaining = remaining - 1 WHERE id = 1");
    return true;
}

} // namespace platform::spooler

namespace platform::spooler_testing {

void FailNextWrites(int count, WriteFault mode, int after) {
    spooler::EnsureWriteFaultTable();
    machine_db::Transact(machine_db::Access::Write, [&](machine_db::Connection& c) -> DWORD {
        // The after argument becomes skip, the number of writes let through before the first
        // fault.
        c.Exec("INSERT OR REPLACE INTO spooler_write_faults (id, remaining, mode, skip) VALUES (1, ?, ?, ?)",
               {static_cast<std::int64_t>(count), static_cast<std::int64_t>(mode), static_cast<std::int64_t>(after)});
        return ERROR_SUCCESS;
    });
}

void ClearWriteFaults() {
    // Keeps the row but with remaining 0, which TakeWriteFault reads as nothing pending.
    FailNextWrites(0, WriteFault::Fail);
}

} // namespace platform::spooler_testing
