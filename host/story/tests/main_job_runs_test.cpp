// Runs of the main job that meet one another or end early, each a process
// of its own in a process group of its own, as a terminal starts it: a
// second run on a machine in use stops at once; a run whose prints find the
// disk full says so; Ctrl-C ends a run on its report page; and a run killed
// outright leaves the machine free for the next.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "main_job_run.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/small_disk.h"
#include "platform_testing/temp_machine.h"
#include "story_record.h"

namespace fs = std::filesystem;

namespace {

using main_job_test::MainJobRun;
using main_job_test::NoNetworkOfItsOwn;

TEST(MainJobRuns, OneAtATimeAFullDiskSaidAndCtrlCEndsOnTheReportPage) {
    platform_testing::TempMachine machine;
    const fs::path logs = machine.root().parent_path() / (machine.root().filename().string() + "-logs");
    fs::create_directories(logs);
    const std::string inUse = "zeruv-run: the machine " + machine.root().string() +
                              " is in use by another run of the main command (process ";

    // The driver keeps its temporary files in the user's templates folder;
    // there the disk holds 64 KB.
    char folder[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_TEMPLATES | CSIDL_FLAG_CREATE, nullptr, 0, folder), S_OK);
    auto disk = std::make_unique<platform_testing::SmallDisk>(platform::HostPath(platform::ToUtf16(folder)), 65536);
    {
        MainJobRun first(logs, "first");
        if (!first.Said("\n2. ")) {
            if (NoNetworkOfItsOwn(first))
                GTEST_SKIP() << "network namespaces not permitted here: " << first.Err();
            FAIL() << first.Out() << first.Err();
        }
        // A second run while the first goes on: one line, nothing told, nothing kept.
        const platform_testing::ProgramRun second =
            platform_testing::RunBuiltProgramCapturing("zeruv-run", {platform_testing::BuildBinDir().string()});
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_EQ(second.out, "");
        EXPECT_EQ(second.err, inUse + std::to_string(first.pid()) +
                                  "); wait for it to end, or name another machine folder with ZERUV_MACHINE\n");

        const int status = first.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << first.Out() << first.Err();
        const std::string err = first.Err();
        if (disk->mounted()) {
            // The test page's data does not fit: its print says the disk is
            // full, as the install does. The three short text pages of the
            // two-sided job fit and print; the fax needs no such file.
            EXPECT_EQ(WEXITSTATUS(status), 1) << first.Out() << err;
            EXPECT_NE(err.find("zeruv-run: the test page did not print: page 1 could not be printed: "
                               "the disk is full (error 112); the job was cancelled\n"),
                      std::string::npos)
                << err;
            EXPECT_EQ(err.find("two-sided job"), std::string::npos) << err;
            EXPECT_NE(first.Out().find("faxed with its cover page"), std::string::npos) << first.Out();
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0) << first.Out() << err;
        }
    }
    disk.reset();

    {
        // Ctrl-C in the middle of the installer's pages.
        MainJobRun interrupted(logs, "interrupted");
        ASSERT_TRUE(interrupted.Said("\n2. ")) << interrupted.Out() << interrupted.Err();
        interrupted.Signal(SIGINT);
        const int status = interrupted.Wait();
        interrupted.KillGroup();
        // It ends as Ctrl-C ends a program, after its report page.
        ASSERT_TRUE(WIFSIGNALED(status)) << interrupted.Out() << interrupted.Err();
        EXPECT_EQ(WTERMSIG(status), SIGINT);
        EXPECT_EQ(interrupted.Err(), "zeruv-run: interrupted (Ctrl-C); the report page shows the steps that ended\n");
        const std::string out = interrupted.Out();
        EXPECT_NE(out.find("\n   interrupted ("), std::string::npos) << out;
        EXPECT_TRUE(out.ends_with("Report: file://" + (machine.root() / "report.html").string() + "\n")) << out;
        const std::vector<zeruv_run::StoryRun> runs = zeruv_run::LoadStoryRuns(machine.root() / "report" / "story.xml");
        // The first run's and this one's: the run that found the machine in use kept nothing.
        ASSERT_EQ(runs.size(), 2u);
        // The second step takes no time, so on a busy machine Ctrl-C may
        // reach the run in the third: every step before the last ended, the
        // last is the interrupted one.
        const std::vector<zeruv_run::StoryStep>& steps = runs[1].steps;
        ASSERT_GE(steps.size(), 2u);
        ASSERT_LE(steps.size(), 3u);
        for (size_t i = 0; i + 1 < steps.size(); ++i)
            EXPECT_TRUE(steps[i].ok) << i;
        EXPECT_FALSE(steps.back().ok);
        EXPECT_EQ(steps.back().result, "interrupted (Ctrl-C) before the step ended");
    }

    // A run killed outright: the system drops its lock, and the next run
    // takes the machine.
    {
        MainJobRun killed(logs, "killed");
        ASSERT_TRUE(killed.Said("Machine: ")) << killed.Err();
        killed.KillGroup();
        killed.Wait();
    }
    MainJobRun next(logs, "next");
    EXPECT_TRUE(next.Said("Machine: ")) << next.Err();
    EXPECT_EQ(next.Err().find(inUse), std::string::npos) << next.Err();
    next.KillGroup();
    next.Wait();
    fs::remove_all(logs);
}

} // namespace
