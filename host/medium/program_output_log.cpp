#include "program_output_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/machine.h"

namespace zeruv_run {

namespace {

void FlushAll() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace

ProgramOutputLog::ProgramOutputLog(const std::string& name) : savedOut_(::dup(1)), savedErr_(::dup(2)) {
    FlushAll();
    const int log = ::open((platform::MachineRoot() / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log < 0)
        return;
    ::dup2(log, 1);
    ::dup2(log, 2);
    ::close(log);
}

ProgramOutputLog::~ProgramOutputLog() {
    FlushAll();
    for (const auto& [saved, fd] : {std::pair{savedOut_, 1}, std::pair{savedErr_, 2}})
        if (saved >= 0) {
            ::dup2(saved, fd);
            ::close(saved);
        }
}

} // namespace zeruv_run
