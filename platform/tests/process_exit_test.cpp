// ExitProcess ends the process from any thread without tearing down what
// the process's other threads still use, and what must land still lands.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/process_exit.h"
#include "platform/processes.h"
#include "platform_testing/temp_machine.h"
#include "registry_dword.h"

extern char** environ;

namespace {

std::string ReadAll(int fd) {
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

TEST(ProcessExit, AWorkerEndsTheProcessWithItsCodeAndItsBatchKept) {
    platform_testing::TempMachine machine;
    auto program = platform_testing::BuildBinDir() / "exit_from_worker";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    int out[2], err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    const std::string printed = ReadAll(out[0]);
    const std::string complaints = ReadAll(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << complaints;
    EXPECT_EQ(complaints.find("ran"), std::string::npos) << complaints;
    EXPECT_EQ(printed, "worker ends the process\n"); // buffered output flushed
    EXPECT_EQ(readDword(u"SOFTWARE\\Ending", u"worker"), 1);
}

TEST(ProcessExitDeathTest, ExitWorkRunsInReverseButNoAtexitHandlerAndTheLow8BitsStay) {
    EXPECT_EXIT(
        {
            std::atexit([] { std::_Exit(7); }); // would end with 7
            platform::AddProcessExitWork([] { std::fputs("first added\n", stderr); });
            platform::AddProcessExitWork([] { std::fputs("second added\n", stderr); });
            ExitProcess(300);
        },
        ::testing::ExitedWithCode(44), "second added\nfirst added\n");
}

} // namespace
