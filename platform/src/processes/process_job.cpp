// The run a started program belongs to, as a job object ties processes on
// Windows: every program started through the machine ends with the run
// that started it, however the run ends (SIGKILL included).
//
// A run is a process outside any job (the main command, a print command,
// a test) that starts programs. Its first start begins the job: a watchdog
// (zeruv-job, beside the platform library) that leads a process group of
// its own and holds the read end of a pipe whose write end only the run
// holds. Programs start in that group, and what they start stays in it.
// When the run ends the pipe reads end of file, and the watchdog kills the
// group. A program of a job passes the job on to what it starts (Autorun's
// installer outlives Autorun, but not the run).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/debug_log.h"
#include "process_internal.h"

extern char** environ;

namespace platform::detail {
namespace {

// The descriptor the watchdog reads the run's end on.
constexpr int kWatchdogPipe = 3;

std::mutex g_lock;
pid_t g_owner = 0;    // the process whose job this is: a fork makes its own
pid_t g_watchdog = 0; // leads the job's process group
int g_runEnd = -1;    // the pipe's write end, held for as long as the run lives

std::filesystem::path watchdogProgram() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&watchdogProgram), &info) || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path() / "zeruv-job";
}

// Whether the watchdog, a child of this process, still runs; one that
// ended is reaped here.
bool watchdogRuns() {
    if (g_watchdog <= 0)
        return false;
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(g_watchdog, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    return r == 0;
}

// Starts the watchdog in a process group of its own; false when it
// cannot be started (the programs then start outside any job).
bool startWatchdog() {
    const std::filesystem::path program = watchdogProgram();
    int ends[2];
    if (program.empty() || ::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    if (ends[0] == kWatchdogPipe) {
        // dup2 onto itself would leave close-on-exec set.
        const int moved = ::fcntl(ends[0], F_DUPFD_CLOEXEC, kWatchdogPipe + 1);
        ::close(ends[0]);
        ends[0] = moved;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[0], kWatchdogPipe);
    // It holds none of the run's output open.
    for (int slot = 0; slot < 3; ++slot)
        ::posix_spawn_file_actions_addopen(&actions, slot, "/dev/null", O_RDWR, 0);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    const int rc = ends[0] < 0 ? EBADF : ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (ends[0] >= 0)
        ::close(ends[0]);
    if (rc != 0) {
        ::close(ends[1]);
        return false;
    }
    g_watchdog = pid;
    g_runEnd = ends[1];
    return true;
}

} // namespace

pid_t JobOfThisProcess() {
    const char* job = std::getenv(kJobEnv);
    if (!job || !*job)
        return 0;
    char* end = nullptr;
    const long group = std::strtol(job, &end, 10);
    return end && *end == 0 && group > 0 && group == ::getpgrp() ? static_cast<pid_t>(group) : 0;
}

pid_t JobForStartedProgram() {
    if (const pid_t inherited = JobOfThisProcess())
        return inherited;
    std::lock_guard g(g_lock);
    if (g_owner == ::getpid() && watchdogRuns())
        return g_watchdog;
    // A fork holds a copy of its parent's end: the parent's run is not its own.
    if (g_runEnd >= 0)
        ::close(g_runEnd);
    g_runEnd = -1;
    g_watchdog = 0;
    g_owner = ::getpid();
    if (!startWatchdog()) {
        OutputDebugStringW(u"processes: no zeruv-job beside the platform library; programs started here outlive "
                           u"the run\n");
        return 0;
    }
    return g_watchdog;
}

} // namespace platform::detail
