// Which process writes each job still spooling, so that a job whose writer
// died (killed, or ended without closing its printer) is ended by the
// spooler as Windows' spooler ends it when the process holding it goes.
#pragma once

#include "machine/machine_db.h"
#include "platform/win_types.h"

namespace platform::spooler {

// The table of writers, beside the jobs' table.
void EnsureJobWriterTable();
// This process writes job `id` (inside the transaction that adds it).
void NoteJobWriter(machine_db::Connection& c, DWORD id);
// Job `id` is no longer written (ended, aborted or deleted).
void ForgetJobWriter(machine_db::Connection& c, DWORD id);
// Ends every spooling job whose writer is no longer running: the job keeps
// what was spooled and is spooling no more.
void EndJobsOfDeadWriters();

} // namespace platform::spooler
