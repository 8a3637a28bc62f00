// Programs the benchmarks run as processes of their own, and what each run
// cost: its wall time, its processor time and peak memory from the ended
// process's resource use (its waited-for children included), and the
// processor time of its first thread (a program's drawing thread).
#pragma once

#include "interleaved.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    bool ok = false;
    double wall = 0, cpu = 0, firstThreadCpu = 0, peakMb = 0;
};

inline double TimevalSeconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
}

// Processor seconds of the process's first thread, read while the ended
// process is not yet reaped.
inline double FirstThreadCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    double utime = 0, stime = 0;
    // Fields 3 (state) to 15 (stime) follow the name.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs `argv` (argv[0] a path) with its standard output into `out` (or
// nowhere), on every processor this process may use or on the first of them;
// ok when it exits 0.
inline ChildRun RunChild(const std::vector<std::string>& args, const std::string& out = "/dev/null",
                         bool oneProcessor = false) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    cpu_set_t allowed, first;
    CPU_ZERO(&first);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &first);
            break;
        }
    const int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildRun run;
    run.wall = Seconds([&] {
        const pid_t pid = fork();
        if (pid == 0) {
            if (oneProcessor) sched_setaffinity(0, sizeof first, &first);
            if (to >= 0) dup2(to, STDOUT_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (pid < 0) return;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0) run.firstThreadCpu = FirstThreadCpu(pid);
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid) return;
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.cpu = TimevalSeconds(usage.ru_utime) + TimevalSeconds(usage.ru_stime);
        run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024;
    });
    if (to >= 0) close(to);
    return run;
}

// A shell command line as a child run.
inline ChildRun RunShell(const std::string& command) { return RunChild({"/bin/sh", "-c", command}); }

// The machine's one-minute load average.
inline double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

} // namespace bench
