// The programs a run of the main job starts end with the run, however it
// ends: told to end (SIGTERM, Ctrl-C's SIGINT) or killed outright
// (SIGKILL), each sent to the run's own process alone, while the installer,
// the address book or the uninstaller runs. Nothing of the run is left in
// the machine's process table or among the host's processes, and the next
// run goes through at once; a program still running when a run starts is
// named, and nothing is copied over its file. Real processes on the real
// clock.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "installer_medium.h"
#include "main_job_run.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "setup_engine/self_delete.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using main_job_test::MainJobRun;

// A killed program is gone within moments, even on a busy machine; the
// programs a killed run left running before ran on for 6 s to 10 minutes.
constexpr std::chrono::seconds kEndPatience(10);

// Whether a program whose file name ends with `file` (any, when empty) came
// to run in the machine while the run went on; five minutes at most.
bool ProgramRuns(MainJobRun& run, std::u16string_view file) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < giveUp && run.Running()) {
        for (const platform::RunningProgram& program : platform::RunningMachinePrograms())
            if (std::u16string_view(program.image).ends_with(file))
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

fs::path Logs(const platform_testing::TempMachine& machine) {
    const fs::path logs = machine.root().parent_path() / (machine.root().filename().string() + "-logs");
    fs::create_directories(logs);
    return logs;
}

TEST(MainJobPrograms, EndWithTheRunHoweverItEndsAndTheNextRunGoesThrough) {
    platform_testing::TempMachine machine;
    const fs::path logs = Logs(machine);
    const struct {
        const char* name;
        std::u16string_view program; // ended with the run once it runs
        int signal;
    } ends[] = {
        {"terminated", u"\\SetupX64.exe", SIGTERM},
        {"killed", u"\\FaxContacts.exe", SIGKILL},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        MainJobRun run(logs, end.name);
        if (!ProgramRuns(run, end.program)) {
            if (main_job_test::NoNetworkOfItsOwn(run))
                GTEST_SKIP() << "network namespaces not permitted here: " << run.Err();
            FAIL() << run.Out() << run.Err();
        }
        run.Signal(end.signal);
        const int status = run.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == end.signal) << status;
        EXPECT_EQ(platform_testing::WhatIsLeftOfRuns(machine.root(), kEndPatience), "");
    }
    // At once after the kills, a run that goes through every step.
    MainJobRun next(logs, "next");
    const int status = next.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << next.Out() << next.Err();
    EXPECT_EQ(platform_testing::WhatIsLeftOfRuns(machine.root(), kEndPatience), "");
    fs::remove_all(logs);
}

TEST(MainJobPrograms, TheUninstallerEndsWithItsRunAndAProgramStillRunningIsNamed) {
    platform_testing::TempMachine machine;
    const fs::path logs = Logs(machine);
    const fs::path bin = platform_testing::BuildBinDir();
    // The machine's shell, as the main command places it before it installs.
    const std::u16string shellPath = u"C:\\Windows\\explorer.exe";
    platform_testing::InstallProgram("zeruv-shell", shellPath);
    zeruv_run::InstalledQueues queues;
    std::string error;
    ASSERT_TRUE(zeruv_run::InstallPackage(bin, u"English", u"127.0.0.1", queues, error)) << error;
    {
        // Ctrl-C to the uninstall while its uninstaller runs.
        MainJobRun run(logs, "uninstall", {"--uninstall"});
        ASSERT_TRUE(ProgramRuns(run, u"")) << run.Out() << run.Err();
        run.Signal(SIGINT);
        const int status = run.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        EXPECT_EQ(platform_testing::WhatIsLeftOfRuns(machine.root(), kEndPatience), "");
        // The terminal says how it ended, as an interrupted install does,
        // though the step had lent it to the uninstaller's batch.
        EXPECT_EQ(run.Err(), "zeruv-run: interrupted (Ctrl-C); the report page shows the steps that ended\n");
        const std::string out = run.Out();
        EXPECT_NE(out.find("\n   interrupted ("), std::string::npos) << out;
        EXPECT_TRUE(out.ends_with("Report: file://" + (machine.root() / "report.html").string() + "\n")) << out;
    }

    // A program kept running, started through the machine or by hand from
    // its folder, as a user starts the medium's installer: the next run, an
    // install that would place the machine's shell and lay the medium, names
    // it and copies nothing over its file.
    const struct {
        std::u16string program;
        bool byHand;
    } kept[] = {{shellPath, false}, {std::u16string(zeruv_run::kInstallerMedium) + u"\\SetupX64.exe", true}};
    for (const auto& k : kept) {
        SCOPED_TRACE(platform::ToUtf8(k.program));
        const fs::path file = platform::HostPath(k.program);
        PROCESS_INFORMATION started{};
        pid_t byHand = -1;
        if (k.byHand) {
            char* argv[] = {const_cast<char*>(file.c_str()), nullptr};
            ASSERT_EQ(posix_spawn(&byHand, file.c_str(), nullptr, nullptr, argv, environ), 0);
        } else {
            ASSERT_TRUE(platform_testing::StartMachineProgram(k.program, started));
        }
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        const platform_testing::ProgramRun refused =
            platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin.string()});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.out, "");
        const std::string id = std::to_string(k.byHand ? static_cast<DWORD>(byHand) : started.dwProcessId);
        EXPECT_EQ(refused.err, "zeruv-run: a program still runs in the machine " + machine.root().string() + ": " +
                                   platform::ToUtf8(k.program) + " (process " + id + "); end it (kill " + id +
                                   "), or wait for it to end\n");
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (k.byHand) {
            ::kill(byHand, SIGKILL);
            ::waitpid(byHand, nullptr, 0);
        } else {
            TerminateProcess(started.hProcess, 0);
            WaitForSingleObject(started.hProcess, INFINITE);
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
        }
    }

    // A run killed while the uninstaller's clean-up batch ran left the
    // batch, as the uninstaller wrote it, in the Windows folder.
    const std::u16string earlier =
        CreateSelfDeleteBatch(u"C:\\Windows", u"C:\\Windows\\System32\\CORVANE\\Uninstaller_x64.exe", {});
    ASSERT_FALSE(earlier.empty());

    // With the program ended, the uninstall goes through; the earlier
    // batch is named and taken away, and does not decide how it ends.
    const platform_testing::ProgramRun uninstall =
        platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin.string(), "--uninstall"});
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
    EXPECT_NE(uninstall.out.find("left its clean-up batch in the Windows folder; taken away: " +
                                 platform::ToUtf8(earlier) + "\n"),
              std::string::npos)
        << uninstall.out;
    EXPECT_EQ(GetFileAttributesW(earlier.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(platform_testing::WhatIsLeftOfRuns(machine.root(), kEndPatience), "");
    fs::remove_all(logs);
}

} // namespace
