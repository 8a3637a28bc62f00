#include "machine_check.h"

#include <cstdlib>
#include <filesystem>

#include "error_words.h"
#include "platform/machine.h"
#include "platform/machine_database.h"
#include "platform/win_errors.h"

namespace zeruv_host {

bool MachineIsSetUp(std::string& error) {
    const std::filesystem::path folder = platform::MachineRoot();
    std::error_code ec;
    // A machine's registry database is the first thing it gets.
    if (std::filesystem::is_regular_file(folder / "machine.db", ec))
        return MachineDatabaseIsUsable(error);
    const char* named = std::getenv(platform::kMachineEnv);
    const std::string setUp = "; only the main command (./scripts/run.sh) sets a machine up";
    if (named && *named)
        error = "no machine in " + folder.string() + " (named by " + platform::kMachineEnv + ")" + setUp;
    else
        error = std::string(platform::kMachineEnv) + " is not set and " + folder.string() + " holds no machine" +
                setUp;
    return false;
}

bool MachineDatabaseIsUsable(std::string& error) {
    const DWORD rc = platform::CheckMachineDatabase();
    if (rc == ERROR_SUCCESS)
        return true;
    error = "the machine's database " + (platform::MachineRoot() / "machine.db").string();
    if (rc == ERROR_WRITE_PROTECT)
        error += " is read-only";
    else if (rc == ERROR_BADDB || rc == ERROR_REGISTRY_CORRUPT)
        error += " is damaged (" + ErrorWords(rc) + ")";
    else
        error += " cannot be used (" + ErrorWords(rc) + ")";
    return false;
}

} // namespace zeruv_host
