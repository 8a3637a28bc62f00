// The machine's registry and spooler database as a whole: whether it can be
// used, and a copy of it kept while the machine's processes run.
#pragma once

#include <filesystem>

#include "platform/win_types.h"

#ifndef ERROR_WRITE_PROTECT
#define ERROR_WRITE_PROTECT 19L
#endif

namespace platform {

// Whether the machine's database (<root>/machine.db) can be used:
// ERROR_SUCCESS, ERROR_WRITE_PROTECT when the file is read-only (it is then
// neither opened nor written), ERROR_BADDB or ERROR_REGISTRY_CORRUPT when it
// is damaged, or another Windows error.
DWORD CheckMachineDatabase();

// Writes the database, as one committed state, into the new file `target`
// (whose folder exists), never by copying its files: a process that closes
// any descriptor of a SQLite file it holds open drops all its locks on it.
// A Windows error code.
DWORD CopyMachineDatabase(const std::filesystem::path& target);

} // namespace platform
