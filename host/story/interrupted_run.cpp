#include "interrupted_run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <mutex>
#include <thread>

#include "program_output_log.h"

namespace zeruv_run {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// The handler only passes the signal on to the watching thread, which may
// take locks and write files.
int g_pipe[2] = {-1, -1};
std::mutex g_lock;
InterruptedRun* g_run = nullptr; // under g_lock

void PassOn(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void Watch() {
    unsigned char signal = 0;
    for (;;) {
        if (::read(g_pipe[0], &signal, 1) != 1)
            continue;
        std::lock_guard lock(g_lock);
        if (g_run)
            g_run->End(signal); // does not return
    }
}

// The pipe, the watching thread and the handlers, once per process; the
// thread waits for as long as the process lives.
void StartWatching() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(g_pipe, O_CLOEXEC) != 0)
            return;
        std::thread(Watch).detach();
        struct sigaction action {};
        action.sa_handler = PassOn;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int signal : kSignals)
            ::sigaction(signal, &action, nullptr);
    });
}

} // namespace

InterruptedRun::InterruptedRun(Story& story, StoryReport& report, std::ostream& err)
    : story_(story), report_(report), err_(err) {
    StartWatching();
    std::lock_guard lock(g_lock);
    g_run = this;
}

InterruptedRun::~InterruptedRun() {
    std::lock_guard lock(g_lock);
    g_run = nullptr;
}

void InterruptedRun::End(int signal) {
    const std::string why = signal == SIGINT ? "interrupted (Ctrl-C)" : "interrupted (SIGTERM)";
    // A step may have lent the terminal to its programs' log: the user reads this.
    ProgramOutputLog::GiveBackTerminal();
    story_.Interrupt(why + " before the step ended");
    err_ << "zeruv-run: " << why << "; the report page shows the steps that ended" << std::endl;
    report_.Write();
    std::cout.flush();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace zeruv_run
