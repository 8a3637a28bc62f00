// The host commands a person runs beside the main command: zeruv-sheet and
// the print command refuse a folder that holds no machine (and make none),
// zeruv-sheet says in words why a sheet did not open, and jobwalk says what
// it reads and where it writes the pages, on the jobs the main command sent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "story_record.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CommandRun {
    int exitCode = -1;
    std::string err;
};

// A built program started in `folder` with `machine` as ZERUV_MACHINE (unset
// when empty) and nothing else of this process's machine.
CommandRun RunIn(const fs::path& folder, const std::string& machine, const std::string& program,
          std::vector<std::string> args) {
    const fs::path errFile = folder.parent_path() / (folder.filename().string() + ".err");
    args.insert(args.begin(), (platform_testing::BuildBinDir() / program).string());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (!std::string(*e).starts_with("ZERUV_"))
            environment.emplace_back(*e);
    if (!machine.empty())
        environment.push_back("ZERUV_MACHINE=" + machine);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    CommandRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.err = ReadText(errFile);
    fs::remove(errFile);
    return run;
}

TEST(HostCommandsWithoutAMachine, SayWhereNoneIsAndMakeNone) {
    std::string name = (fs::temp_directory_path() / "zeruv-nomachine-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    const fs::path top = name;
    const fs::path empty = top / "empty", missing = top / "missing", cwd = top / "cwd";
    fs::create_directories(empty);
    fs::create_directories(cwd);
    struct Case {
        std::string machine;     // ZERUV_MACHINE, empty for unset
        fs::path folder;         // the folder the message names
        std::string named;       // how the message says it was chosen
    };
    const std::vector<Case> cases{
        {empty.string(), empty, "no machine in " + empty.string() + " (named by ZERUV_MACHINE)"},
        {missing.string(), missing, "no machine in " + missing.string() + " (named by ZERUV_MACHINE)"},
        {"", cwd / "machine", "ZERUV_MACHINE is not set and " + (cwd / "machine").string() + " holds no machine"},
    };
    const std::vector<std::vector<std::string>> commands{
        {"zeruv-sheet", "Office"}, {"zeruv-sheet", "Office", "--device"}, {"zeruv-print", "-p", "Office", "--test-page"}};
    for (const Case& c : cases)
        for (const std::vector<std::string>& command : commands) {
            const CommandRun run = RunIn(cwd, c.machine, command[0], {command.begin() + 1, command.end()});
            const std::string line = command[0] + ": " + c.named +
                                     "; only the main command (./scripts/run.sh) sets a machine up\n";
            EXPECT_EQ(run.exitCode, 1) << command[0] << " " << c.folder;
            EXPECT_EQ(run.err, line);
            // Nothing was made: no machine folder, nothing in the empty one.
            EXPECT_FALSE(fs::exists(missing));
            EXPECT_FALSE(fs::exists(cwd / "machine"));
            EXPECT_TRUE(fs::is_empty(empty));
        }
    fs::remove_all(top);
}

// A machine whose database is damaged (not a database at all, or with
// damaged pages) or read-only: every host command names the file and says
// which, and writes nothing to it.
TEST(HostCommandsOnABadDatabase, NameTheDatabaseAndWriteNothing) {
    platform_testing::TempMachine machine;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Filler", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const std::string filler(3000, 'f');
    for (int i = 0; i < 40; ++i)
        RegSetValueExW(key, platform::ToUtf16("v" + std::to_string(i)).c_str(), 0, REG_BINARY,
                       reinterpret_cast<const BYTE*>(filler.data()), static_cast<DWORD>(filler.size()));
    RegCloseKey(key);
    platform::SetMachineRoot(machine.root()); // checkpoints and closes
    const fs::path database = machine.root() / "machine.db";
    const std::string whole = ReadText(database);
    ASSERT_GT(whole.size(), 64u * 1024);
    const fs::path cwd = machine.root() / "cwd";
    fs::create_directories(cwd);
    struct Case {
        const char* what;
        std::string bytes;
        fs::perms perms;
        std::string says;
    };
    std::string pagesDamaged = whole;
    for (std::size_t at = 8192; at < pagesDamaged.size(); ++at)
        pagesDamaged[at] = static_cast<char>(at * 7919 % 251);
    const std::vector<Case> cases{
        {"not a database", std::string(8192, 'x'), fs::perms::owner_read | fs::perms::owner_write,
         " is damaged (the file is not a database (error 1009))"},
        {"damaged pages", pagesDamaged, fs::perms::owner_read | fs::perms::owner_write,
         " is damaged (the database is damaged (error 1015))"},
        {"read-only", whole, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, " is read-only"},
    };
    const std::vector<std::vector<std::string>> commands{{"zeruv-sheet", "Office"},
                                                         {"zeruv-print", "--test-page"},
                                                         {"zeruv-run", platform_testing::BuildBinDir().string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(database, std::ios::binary | std::ios::trunc) << c.bytes;
        fs::permissions(database, c.perms);
        for (const std::vector<std::string>& command : commands) {
            const CommandRun run = RunIn(cwd, machine.root().string(), command[0], {command.begin() + 1, command.end()});
            EXPECT_EQ(run.exitCode, 1) << command[0];
            EXPECT_EQ(run.err, command[0] + ": the machine's database " + database.string() + c.says + "\n");
            EXPECT_EQ(ReadText(database), c.bytes) << command[0];
            EXPECT_FALSE(fs::exists(machine.root() / "machine.db-wal")) << command[0];
        }
        fs::permissions(database, fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(machine.root() / "machine.db-shm");
    }
}

// One run of the main command, shared by the cases that look at what it made.
class HostCommandsOnAMachine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        machine_ = std::make_unique<platform_testing::TempMachine>();
        run_ = std::make_unique<platform_testing::ProgramRun>(platform_testing::RunBuiltProgramCapturing(
            "zeruv-run", {platform_testing::BuildBinDir().string()}));
    }
    static void TearDownTestSuite() {
        run_.reset();
        machine_.reset();
    }
    void SetUp() override { ASSERT_EQ(run_->exitCode, 0) << run_->out << run_->err; }

    // The spool files of the run's jobs on this computer, printer jobs and
    // fax jobs told apart by what they hold.
    static std::vector<fs::path> SpoolFiles(bool fax) {
        std::vector<fs::path> files;
        for (const zeruv_run::StoryRun& run : zeruv_run::LoadStoryRuns(machine_->root() / "report" / "story.xml"))
            for (const zeruv_run::StoryStep& step : run.steps)
                for (const zeruv_run::StorySpoolFile& spool : step.spoolFiles) {
                    const fs::path file = platform::HostPath(platform::ToUtf16(spool.windowsPath));
                    if (ReadText(file).starts_with("@FAX") == fax)
                        files.push_back(file);
                }
        return files;
    }

    static std::unique_ptr<platform_testing::TempMachine> machine_;
    static std::unique_ptr<platform_testing::ProgramRun> run_;
};

std::unique_ptr<platform_testing::TempMachine> HostCommandsOnAMachine::machine_;
std::unique_ptr<platform_testing::ProgramRun> HostCommandsOnAMachine::run_;

TEST_F(HostCommandsOnAMachine, JobwalkSaysWhatItReadsAndWhereThePagesGo) {
    const std::vector<fs::path> printerJobs = SpoolFiles(false), faxJobs = SpoolFiles(true);
    ASSERT_FALSE(printerJobs.empty());
    ASSERT_FALSE(faxJobs.empty());

    const fs::path out = machine_->root() / "walked pages";
    const platform_testing::ProgramRun walked =
        platform_testing::RunBuiltProgramCapturing("jobwalk", {printerJobs[0].string(), "--out", out.string()});
    ASSERT_EQ(walked.exitCode, 0) << walked.err;
    EXPECT_TRUE(walked.out.starts_with(printerJobs[0].string() + ": a printer job, ")) << walked.out;
    EXPECT_NE(walked.out.find("item 0x4 = 1 (copies)\n"), std::string::npos) << walked.out;
    EXPECT_NE(walked.out.find("item 0x10 = 1 (bits per pixel)\n"), std::string::npos) << walked.out;
    EXPECT_NE(walked.out.find(" -> " + (out / "page-1.pbm").string() + "\n"), std::string::npos) << walked.out;
    EXPECT_TRUE(walked.out.ends_with("page image(s) written in " + out.string() + "\n")) << walked.out;
    EXPECT_TRUE(ReadText(out / "page-1.pbm").starts_with("P4\n"));

    const platform_testing::ProgramRun fax = platform_testing::RunBuiltProgramCapturing("jobwalk", {faxJobs[0].string()});
    EXPECT_EQ(fax.exitCode, 1);
    EXPECT_EQ(fax.out, "");
    EXPECT_EQ(fax.err, "jobwalk: " + faxJobs[0].string() + ": this is a fax job: its pages are TIFF, not a printer stream\n");
}

// The printer's plug-in without any of its language libraries: both
// sheets say so, where the bare error numbers differ by sheet.
TEST_F(HostCommandsOnAMachine, SheetWithoutThePrintersLanguageLibrarySaysSo) {
    const fs::path drivers = platform::HostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    const fs::path aside = machine_->root() / "aside";
    fs::create_directories(aside);
    std::vector<std::string> moved;
    for (const fs::directory_entry& entry : fs::directory_iterator(drivers)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("7306") && file.ends_with(".dll") && !file.starts_with("7306fax") &&
            file != "7306ResBmp.dll") {
            fs::rename(entry.path(), aside / file);
            moved.push_back(file);
        }
    }
    ASSERT_GT(moved.size(), 1u);
    const std::string queue = "CORVANE HALVEST trivex 7306MF Series 0000";
    for (const std::string& kind : {"document", "device"}) {
        std::vector<std::string> args{queue, "--out", (machine_->root() / "sheets").string()};
        if (kind == "device")
            args.push_back("--device");
        const platform_testing::ProgramRun sheet = platform_testing::RunBuiltProgramCapturing("zeruv-sheet", args);
        EXPECT_EQ(sheet.exitCode, 1) << sheet.out;
        EXPECT_TRUE(sheet.err.starts_with("zeruv-sheet: the queue's plug-in showed no " + kind +
                                          " property sheet: the printer's language library is not installed (error "))
            << sheet.err;
        EXPECT_EQ(std::count(sheet.err.begin(), sheet.err.end(), '\n'), 1) << sheet.err;
    }
    for (const std::string& file : moved)
        fs::rename(aside / file, drivers / file);
}

} // namespace
