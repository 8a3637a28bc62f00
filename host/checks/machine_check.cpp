#include "machine_check.h"

#include <cstdlib>
#include <filesystem>

#include "platform/machine.h"

namespace zeruv_host {

bool MachineIsSetUp(std::string& error) {
    const std::filesystem::path folder = platform::MachineRoot();
    std::error_code ec;
    // A machine's registry database is the first thing it gets.
    if (std::filesystem::is_regular_file(folder / "machine.db", ec))
        return true;
    const char* named = std::getenv(platform::kMachineEnv);
    const std::string setUp = "; only the main command (./scripts/run.sh) sets a machine up";
    if (named && *named)
        error = "no machine in " + folder.string() + " (named by " + platform::kMachineEnv + ")" + setUp;
    else
        error = std::string(platform::kMachineEnv) + " is not set and " + folder.string() + " holds no machine" +
                setUp;
    return false;
}

} // namespace zeruv_host
