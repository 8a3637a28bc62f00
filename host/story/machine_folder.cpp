#include "machine_folder.h"

#include <unistd.h>

namespace zeruv_run {

bool PrepareFolder(const std::filesystem::path& folder, const std::string& what, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        error = "the " + what + " " + folder.string() + " is a file, not a folder";
        return false;
    }
    if (!std::filesystem::exists(status) && !std::filesystem::create_directories(folder, ec) && ec) {
        error = "cannot make the " + what + " " + folder.string() + ": " + ec.message();
        return false;
    }
    // access() asks the file system, so a read-only mount counts too.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "the " + what + " " + folder.string() + " is not writable";
        return false;
    }
    return true;
}

} // namespace zeruv_run
