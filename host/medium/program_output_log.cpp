#include "program_output_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>

#include "platform/machine.h"

namespace zeruv_run {

namespace {

std::mutex g_lock;
ProgramOutputLog* g_current = nullptr; // under g_lock

void FlushAll() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace

ProgramOutputLog::ProgramOutputLog(const std::string& name) : savedOut_(::dup(1)), savedErr_(::dup(2)) {
    std::lock_guard lock(g_lock);
    FlushAll();
    const int log = ::open((platform::MachineRoot() / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log < 0)
        return;
    ::dup2(log, 1);
    ::dup2(log, 2);
    ::close(log);
    g_current = this;
}

ProgramOutputLog::~ProgramOutputLog() {
    std::lock_guard lock(g_lock);
    GiveBackLocked();
    if (g_current == this)
        g_current = nullptr;
}

void ProgramOutputLog::GiveBackLocked() {
    FlushAll();
    for (auto [saved, fd] : {std::pair{&savedOut_, 1}, std::pair{&savedErr_, 2}})
        if (*saved >= 0) {
            ::dup2(*saved, fd);
            ::close(*saved);
            *saved = -1;
        }
}

void ProgramOutputLog::GiveBackTerminal() {
    std::lock_guard lock(g_lock);
    if (g_current)
        g_current->GiveBackLocked();
}

} // namespace zeruv_run
