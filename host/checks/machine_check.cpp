#include "machine_check.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "error_words.h"
#include "platform/machine.h"
#include "platform/machine_database.h"
#include "platform/win_errors.h"

namespace zeruv_host {
namespace {

namespace fs = std::filesystem;

fs::path DatabaseFile() { return platform::MachineRoot() / "machine.db"; }

bool IsEmptyFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec;
}

// Whether the machine folder holds a file other than the database's own and
// the main command's lock: what a machine that was ever used has (its
// drives, settings, report). Stops at the first one.
bool HoldsMachineFiles(const fs::path& folder) {
    constexpr std::string_view kNotTheMachines[] = {"machine.db", "machine.db-wal", "machine.db-shm",
                                                    "machine.db-journal", "main-job.lock"};
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec))
            continue;
        const std::string name = it->path().filename().string();
        const bool databasesOwn = it->path().parent_path() == folder &&
                                  std::find(std::begin(kNotTheMachines), std::end(kNotTheMachines), name) !=
                                      std::end(kNotTheMachines);
        if (!databasesOwn)
            return true;
    }
    return false;
}

} // namespace

bool OnReadOnlyDisk(const fs::path& folder) {
    struct statvfs disk {};
    return ::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0;
}

bool MachineIsSetUp(std::string& error) {
    const fs::path folder = platform::MachineRoot();
    std::error_code ec;
    // A machine's registry database is the first thing it gets; an empty
    // file alone in the folder is no machine yet.
    if (fs::is_regular_file(DatabaseFile(), ec) && (!IsEmptyFile(DatabaseFile()) || HoldsMachineFiles(folder)))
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
    error = "the machine's database " + DatabaseFile().string();
    // SQLite takes an empty file for a new, empty database and would write
    // one into it: beside a machine's files it is one that lost its content.
    if (IsEmptyFile(DatabaseFile()) && HoldsMachineFiles(platform::MachineRoot())) {
        error += " is damaged (the file is empty, but the machine folder holds a machine's files)";
        return false;
    }
    const DWORD rc = platform::CheckMachineDatabase();
    if (rc == ERROR_SUCCESS) {
        error.clear();
        return true;
    }
    if (rc == ERROR_WRITE_PROTECT && OnReadOnlyDisk(platform::MachineRoot()))
        error = "the machine folder " + platform::MachineRoot().string() + " is read-only";
    else if (rc == ERROR_WRITE_PROTECT)
        error += " is read-only";
    else if (rc == ERROR_BADDB || rc == ERROR_REGISTRY_CORRUPT)
        error += " is damaged (" + ErrorWords(rc) + ")";
    else
        error += " cannot be used (" + ErrorWords(rc) + ")";
    return false;
}

bool MachineDatabaseIsUsableOrAbsent(std::string& error) {
    std::error_code ec;
    return !fs::exists(DatabaseFile(), ec) || MachineDatabaseIsUsable(error);
}

} // namespace zeruv_host
