// A program started through the machine ends with the run that started it,
// however the run ends (killed outright, told to end, or ending by itself),
// on the real clock: what a program of the run starts ends with it too,
// though its starter ended long before, and the end of the thread that
// started a program is no end of the run. A running program's file is
// replaced by a copy renamed over it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace {

constexpr char16_t kLauncher[] = u"C:\\Zeruv Test\\launcher.exe";
constexpr char16_t kShell[] = u"C:\\Windows\\explorer.exe";

bool Runs(const std::u16string& image) {
    for (const platform::RunningProgram& program : platform::RunningMachinePrograms())
        if (program.image == image)
            return true;
    return false;
}

// Whether `done` came to hold within `patience` of real time.
bool Within(std::chrono::seconds patience, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class ProcessJob : public ::testing::Test {
protected:
    void SetUp() override {
        platform_testing::InstallProgram("job_run", kLauncher);
        platform_testing::InstallProgram("zeruv-shell", kShell);
    }
    // Nothing of a failed test lingers.
    void TearDown() override {
        for (const platform::RunningProgram& program : platform::RunningMachinePrograms())
            ::kill(static_cast<pid_t>(program.processId), SIGKILL);
    }

    platform_testing::TempMachine machine;
};

TEST_F(ProcessJob, ProgramsEndWithTheRunHoweverItEnds) {
    const std::string shell = platform::ToUtf8(kShell);
    // The launcher, as Autorun starts the installer: starts the shell and ends.
    const std::string launcher = "\"" + platform::ToUtf8(kLauncher) + "\" --end " + shell;
    struct Case {
        const char* how;
        std::vector<std::string> args; // the run's
        int signal;                    // 0: the run ends by itself
    };
    const Case cases[] = {
        {"killed, having started the launcher from a thread that ended", {"--thread", launcher}, SIGKILL},
        {"told to end", {shell}, SIGTERM},
        {"ending by itself", {"--end", shell}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const pid_t run = platform_testing::StartBuiltProgram("job_run", c.args);
        ASSERT_GT(run, 0);
        // The shell runs on after its starter ended, as long as the run lives.
        EXPECT_TRUE(Within(std::chrono::seconds(120), [&] { return Runs(kShell) && !Runs(kLauncher); }));
        if (c.signal) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_TRUE(Runs(kShell));
            ::kill(run, c.signal);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        if (c.signal)
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(platform_testing::WhatIsLeftOfRuns(machine.root(), std::chrono::seconds(60)), "");
    }
}

TEST_F(ProcessJob, ARunningProgramsFileIsReplacedByACopyRenamedOverIt) {
    PROCESS_INFORMATION shell{};
    ASSERT_TRUE(platform_testing::StartMachineProgram(kShell, shell));
    const std::filesystem::path file = platform::HostPath(kShell);
    const std::filesystem::path replacement = platform_testing::BuildBinDir() / "job_run";
    std::error_code ec;
    platform_testing::CopyOver(replacement, file, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(std::filesystem::file_size(file), std::filesystem::file_size(replacement));
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::status(replacement).permissions());
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("explorer.exe.")) << entry.path();
    // The running program keeps its own file.
    EXPECT_EQ(WaitForSingleObject(shell.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(Runs(kShell));
    TerminateProcess(shell.hProcess, 0);
    WaitForSingleObject(shell.hProcess, INFINITE);
    CloseHandle(shell.hThread);
    CloseHandle(shell.hProcess);
}

} // namespace
