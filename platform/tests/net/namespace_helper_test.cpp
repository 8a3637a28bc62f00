// The namespace helper's promise to a test run: a test process that dies in
// the middle of its body (a crash, a sanitizer's report, a kill) leaves no
// process behind that would hold the run's output open.
#include "platform_testing/network_namespace.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Alive, and not only a zombie that nobody has reaped yet.
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(NetworkNamespace, NothingOutlivesTheTestProcess) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t test = fork();
    if (test == 0) {
        close(report[0]);
        platform_testing::RunInNetworkNamespace("", [&] {
            const pid_t device = fork();
            if (device == 0) {
                platform_testing::EnterPeerNamespace();
                for (;;)
                    pause();
            }
            const std::string pids = std::string(std::getenv("PEER")) + " " + std::to_string(getpid()) + " " +
                                     std::to_string(device) + "\n";
            [[maybe_unused]] ssize_t n = write(report[1], pids.data(), pids.size());
            for (;;)
                pause();
            return std::string();
        });
        _exit(0); // namespaces refused: nothing was reported
    }
    close(report[1]);
    char text[64] = {};
    const ssize_t got = read(report[0], text, sizeof text - 1);
    close(report[0]);
    int holder = 0, child = 0, device = 0;
    if (got <= 0 || std::sscanf(text, "%d %d %d", &holder, &child, &device) != 3) {
        waitpid(test, nullptr, 0);
        GTEST_SKIP() << "network namespaces not permitted here";
    }
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    // They end at once; a few seconds are only the limit of the look.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((Running(holder) || Running(child) || Running(device)) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Running(holder)) << "the peer holder";
    EXPECT_FALSE(Running(child)) << "the namespace child";
    EXPECT_FALSE(Running(device)) << "a device the body started";
}

} // namespace
