// zeruv-job: the watchdog of a run's programs (see
// platform/src/processes/process_job.cpp). The platform starts it as the
// leader of the process group the run's programs start in, with the read
// end of a pipe on descriptor 3 whose write end only the run holds. When
// the pipe reads end of file (the run ended, however it ended) or the
// watchdog itself is told to end, it kills the whole group, itself last.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>

#include "program_help.h"

namespace {

constexpr int kRunPipe = 3;

constexpr char kUsage[] =
    "usage: zeruv-job [--help]\n"
    "The watchdog of a run's programs, started by the machine (the platform) when a\n"
    "run starts its first program: it leads the process group the run's programs\n"
    "start in and, when the run ends however it ends, kills that group. It reads\n"
    "the run's end on descriptor 3; started otherwise it does nothing.\n"
    "  --help  print this and do nothing else\n";

void EndGroup(int) { ::kill(0, SIGKILL); }

// Only as the platform starts it: leading its own group, a pipe on 3.
bool StartedAsWatchdog() {
    struct stat st {};
    return ::getpgrp() == ::getpid() && ::fstat(kRunPipe, &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

int main(int argc, char** argv) {
    if (AnsweredHelp(argc, argv, kUsage))
        return 0;
    if (argc != 1 || !StartedAsWatchdog()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::signal(signal, EndGroup);
    char byte = 0;
    ssize_t n;
    // Nobody writes: the read returns only at the run's end.
    while ((n = ::read(kRunPipe, &byte, 1)) != 0 && (n > 0 || errno == EINTR)) {
    }
    EndGroup(0);
    return 0;
}
