#include "machine_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/processes.h"
#include "platform/text.h"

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
        error = "the " + what + " " + folder.string() + (errno == EROFS ? " is read-only" : " is not writable");
        return false;
    }
    return true;
}

bool TakeMachineFolder(const std::filesystem::path& folder, std::string& error) {
    const std::filesystem::path lockFile = folder / "main-job.lock";
    // Left open on purpose: the lock lasts as long as the process. Programs
    // the run starts do not inherit it, so it never outlives the run.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot lock the machine folder " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The run that has it wrote its process id there.
        std::ifstream in(lockFile);
        const std::string holder{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ::close(fd);
        error = "the machine " + folder.string() + " is in use by another run of the main command" +
                (holder.empty() ? std::string() : " (process " + holder + ")") +
                "; wait for it to end, or name another machine folder with ZERUV_MACHINE";
        return false;
    }
    // Only a courtesy to the run that finds it taken.
    const std::string self = std::to_string(::getpid());
    [[maybe_unused]] const bool named = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, self.data(), self.size(), 0) > 0;
    return true;
}

bool NoMachineProgramRunning(const std::filesystem::path& folder, std::string& error) {
    // A killed run's programs are killed with it and gone within moments,
    // even on a busy machine; a program started by hand stays.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<platform::RunningProgram> running;
    while (!(running = platform::RunningMachinePrograms()).empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (running.empty())
        return true;
    std::string named, ids;
    for (const platform::RunningProgram& program : running) {
        const std::string id = std::to_string(program.processId);
        named += (named.empty() ? "" : ", ") + platform::ToUtf8(program.image) + " (process " + id + ")";
        ids += " " + id;
    }
    const bool one = running.size() == 1;
    error = std::string(one ? "a program still runs" : "programs still run") + " in the machine " + folder.string() + ": " + named + "; end " + (one ? "it" : "them") + " (kill" + ids +
            "), or wait for " + (one ? "it" : "them") + " to end";
    return false;
}

} // namespace zeruv_run
