#include "platform/machine_database.h"

#include "machine_db.h"

namespace platform {

DWORD CheckMachineDatabase() { return machine_db::CheckDatabase(); }

DWORD CopyMachineDatabase(const std::filesystem::path& target) { return machine_db::CopyDatabase(target); }

} // namespace platform
