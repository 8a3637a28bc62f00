// Starts the machine_probe program as another process of the test's machine
// (it inherits ZERUV_MACHINE and ZERUV_CLOCK through the environment).
#pragma once

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform_testing/temp_machine.h"

extern char** environ;

namespace probe {

// The process id, or -1 when it cannot be started.
inline pid_t Start(std::vector<std::string> args) {
    std::string program = (platform_testing::BuildBinDir() / "machine_probe").string();
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// The exit code, or -1 when the process did not end normally.
inline int Finish(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

inline int Run(std::vector<std::string> args) { return Finish(Start(std::move(args))); }

} // namespace probe
