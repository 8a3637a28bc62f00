#include "platform_testing/network_namespace.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace platform_testing {
namespace {

bool WriteFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// In the child: 0 when the namespace stands, else an errno.
int EnterNamespace() {
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return errno;
    WriteFile("/proc/self/setgroups", "deny");
    if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
        return EPERM;
    return 0;
}

pid_t g_peer = 0;

// In a process just forked: it is killed when the process that forked it
// ends, however that ends (a sanitizer's report, a crash, a kill), so that
// nothing of a test outlives it and holds its output open.
void EndWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) // it ended before the line above
        ::_exit(0);
}

// In the child, once it leads its own process group: when the test process
// dies, the whole group ends with it (the peer holder, the devices the body
// started), so nothing is left to hold the test's output open.
void EndGroupWithTest(pid_t test) {
    ::signal(SIGHUP, [](int) { ::kill(0, SIGKILL); });
    ::prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (::getppid() != test) // it died before the line above
        ::kill(0, SIGKILL);
}

// A process that holds the peer namespace open until the child ends.
pid_t StartPeerHolder(int resultPipe) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::getpid();
    pid_t holder = ::fork();
    if (holder == 0) {
        EndWithParent(child);
        ::close(resultPipe);
        ::close(ready[0]);
        char ok = ::unshare(CLONE_NEWNET) == 0 ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
        ::close(ready[1]);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 'n';
    [[maybe_unused]] ssize_t n = ::read(ready[0], &ok, 1);
    ::close(ready[0]);
    return ok == 'y' ? holder : -1;
}

} // namespace

bool EnterOwnNetworkNamespace(std::string& why) {
    if (std::system("command -v ip >/dev/null") != 0) {
        why = "the tool ip is missing";
        return false;
    }
    if (int error = EnterNamespace()) {
        why = std::strerror(error);
        return false;
    }
    if (std::system("ip link set lo up") != 0) {
        why = "the namespace's loopback does not come up";
        return false;
    }
    return true;
}

bool EnterPeerNamespace() {
    if (g_peer <= 0)
        return false;
    int fd = ::open(("/proc/" + std::to_string(g_peer) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool entered = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return entered;
}

NamespaceOutcome RunInNetworkNamespace(const std::string& setup, const std::function<std::string()>& body) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {false, "no pipe"};
    const pid_t test = ::getpid();
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (std::system("command -v ip >/dev/null && command -v nsenter >/dev/null") != 0) {
            WriteAll(pipe[1], "Rthe tools ip and nsenter are missing");
            ::_exit(0);
        }
        if (int error = EnterNamespace()) {
            WriteAll(pipe[1], std::string("R") + std::strerror(error));
            ::_exit(0);
        }
        ::setpgid(0, 0); // the child's group: everything it starts ends with it
        // After the new credentials, which may clear it; the calling thread
        // waits below until the child ends.
        EndGroupWithTest(test);
        g_peer = StartPeerHolder(pipe[1]);
        if (g_peer < 0) {
            WriteAll(pipe[1], "Rno peer namespace");
            ::_exit(0);
        }
        ::setenv("PEER", std::to_string(g_peer).c_str(), 1);
        std::string script = "ip link set lo up && nsenter -t $PEER -n ip link set lo up && " +
                             (setup.empty() ? std::string("true") : setup);
        if (std::system(script.c_str()) != 0)
            WriteAll(pipe[1], "Fsetting up the namespace failed: " + setup);
        else
            WriteAll(pipe[1], "F" + body());
        ::close(pipe[1]);
        ::kill(-::getpgrp(), SIGKILL);
        ::_exit(0);
    }
    ::close(pipe[1]);
    // Read until the child ends. A child that dies without ending its group
    // (a sanitizer's report) leaves processes that hold the pipe open:
    // its group is ended here, then what they wrote is read to its end.
    std::string reply;
    char chunk[512];
    int status = 0;
    bool ended = false;
    for (;;) {
        pollfd readable{pipe[0], POLLIN, 0};
        if (!ended && ::poll(&readable, 1, 100) == 0) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                ended = true;
                ::kill(-child, SIGKILL);
            }
            continue;
        }
        const ssize_t n = ::read(pipe[0], chunk, sizeof chunk);
        if (n > 0)
            reply.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipe[0]);
    if (!ended)
        ::waitpid(child, &status, 0);
    if (reply.empty())
        return {true, "the namespace child ended without a word (status " + std::to_string(status) + ")"};
    if (reply[0] == 'R')
        return {false, reply.substr(1)};
    return {true, reply.substr(1)};
}

} // namespace platform_testing
