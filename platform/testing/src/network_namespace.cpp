#include "platform_testing/network_namespace.h"

#include <fcntl.h>
#include <sched.h>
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

} // namespace

NamespaceOutcome RunInNetworkNamespace(const std::string& setup, const std::function<std::string()>& body) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {false, "no pipe"};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (int error = EnterNamespace()) {
            WriteAll(pipe[1], std::string("R") + std::strerror(error));
            ::_exit(0);
        }
        std::string script = "ip link set lo up && " + (setup.empty() ? std::string("true") : setup);
        if (std::system(script.c_str()) != 0) {
            WriteAll(pipe[1], "Fsetting up the namespace failed: " + setup);
            ::_exit(0);
        }
        WriteAll(pipe[1], "F" + body());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string reply;
    char chunk[512];
    ssize_t n;
    while ((n = ::read(pipe[0], chunk, sizeof chunk)) > 0)
        reply.append(chunk, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (reply.empty())
        return {true, "the namespace child ended without a word (status " + std::to_string(status) + ")"};
    if (reply[0] == 'R')
        return {false, reply.substr(1)};
    return {true, reply.substr(1)};
}

} // namespace platform_testing
