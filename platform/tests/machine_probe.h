// Starts the machine_probe program as another process of the test's machine
// (it inherits ZERUV_MACHINE and ZERUV_CLOCK through the environment).
#pragma once

#include <string>
#include <vector>

#include "platform_testing/programs.h"

namespace probe {

// The process id, or -1 when it cannot be started.
inline pid_t Start(std::vector<std::string> args) {
    return platform_testing::StartBuiltProgram("machine_probe", std::move(args));
}

// The exit code, or -1 when the process did not end normally.
inline int Finish(pid_t pid) { return platform_testing::FinishBuiltProgram(pid); }

inline int Run(std::vector<std::string> args) { return Finish(Start(std::move(args))); }

} // namespace probe
