// The host commands a person runs beside the main command: every one answers
// --help; zeruv-sheet, the print command and the command-line install
// refuse a folder that holds no machine (and make none), zeruv-sheet says in
// words why a sheet did not open, and jobwalk says what it reads and where
// it writes the pages, on the jobs the main command sent; a print that
// fails or is killed leaves no temporary file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/known_folders.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/small_disk.h"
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
    std::string out, err;
};

// A program started in `folder` with `machine` as ZERUV_MACHINE (unset when
// empty) and nothing else of this process's machine: a built one by its
// name, a script of the tree by its path, or any by its absolute path.
CommandRun RunIn(const fs::path& folder, const std::string& machine, const std::string& program,
          std::vector<std::string> args) {
    const fs::path errFile = folder.parent_path() / (folder.filename().string() + ".err");
    const fs::path outFile = folder.parent_path() / (folder.filename().string() + ".out");
    args.insert(args.begin(), program.starts_with("/")          ? program
                              : program.starts_with("scripts/") ? (fs::path(ZERUV_SOURCE_DIR) / program).string()
                                                                : (platform_testing::BuildBinDir() / program).string());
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
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    CommandRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return run;
}

// The first line of a program's error output, without what the leak
// checker of the test build adds after it (the suppressions it used).
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// A fresh folder of its own under the temporary folder.
fs::path TemporaryFolder(const std::string& name) {
    std::string folder = (fs::temp_directory_path() / ("zeruv-" + name + "-XXXXXX")).string();
    return ::mkdtemp(folder.data()) ? fs::path(folder) : fs::path();
}

TEST(HostCommandsWithoutAMachine, SayWhereNoneIsAndMakeNone) {
    const fs::path top = TemporaryFolder("nomachine");
    ASSERT_FALSE(top.empty());
    const fs::path empty = top / "empty", missing = top / "missing", cwd = top / "cwd", emptied = top / "emptied";
    fs::create_directories(empty);
    fs::create_directories(cwd);
    // An empty database file alone in its folder is no machine either.
    fs::create_directories(emptied);
    std::ofstream(emptied / "machine.db").close();
    struct Case {
        std::string machine;     // ZERUV_MACHINE, empty for unset
        fs::path folder;         // the folder the message names
        std::string named;       // how the message says it was chosen
    };
    const std::vector<Case> cases{
        {empty.string(), empty, "no machine in " + empty.string() + " (named by ZERUV_MACHINE)"},
        {missing.string(), missing, "no machine in " + missing.string() + " (named by ZERUV_MACHINE)"},
        {emptied.string(), emptied, "no machine in " + emptied.string() + " (named by ZERUV_MACHINE)"},
        {"", cwd / "machine", "ZERUV_MACHINE is not set and " + (cwd / "machine").string() + " holds no machine"},
    };
    const std::vector<std::vector<std::string>> commands{
        {"zeruv-sheet", "Office"}, {"zeruv-sheet", "Office", "--device"}, {"zeruv-print", "-p", "Office", "--test-page"},
        {"zeruv-install", "--usb"}};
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
            EXPECT_EQ(std::distance(fs::directory_iterator(emptied), fs::directory_iterator()), 1);
            EXPECT_EQ(fs::file_size(emptied / "machine.db"), 0u);
        }
    fs::remove_all(top);
}

// --help, wherever it stands, prints the command's usage and nothing else,
// even where a machine folder would be made or a value is missing; a word
// the main command does not know, or a build folder that is not there,
// ends it before any folder is made.
TEST(HostCommandsWithoutAMachine, AnswerHelpAndMakeNothing) {
    const fs::path top = TemporaryFolder("help");
    ASSERT_FALSE(top.empty());
    // Without ZERUV_MACHINE the machine folder would be ./machine.
    const fs::path cwd = top / "cwd";
    fs::create_directories(cwd);
    const std::string bin = platform_testing::BuildBinDir().string();
    struct Case {
        std::vector<std::string> command;
        int exitCode;
        std::string says; // the start of the output, or else of the error output
    };
    const std::vector<Case> cases{
        {{"zeruv-run", "--help"}, 0, "usage: zeruv-run [--language WORD] BIN_DIR\n"},
        {{"zeruv-run", bin, "--uninstall", "--help"}, 0, "usage: zeruv-run [--language WORD] BIN_DIR\n"},
        {{"zeruv-print", "-p", "Office", "--help"}, 0, "usage: zeruv-print [-p QUEUE]"},
        {{"zeruv-sheet", "--help"}, 0, "usage: zeruv-sheet QUEUE"},
        {{"zeruv-fixture", "add-fax-queue", "--help"}, 0, "usage: zeruv-fixture add-queue"},
        {{"jobwalk", "--help"}, 0, "usage: jobwalk FILE"},
        {{"zeruv-install", "--help"}, 0, "usage: zeruv-install"},
        {{"faxbook-sim", "--help"}, 0, "usage: faxbook-sim"},
        // The machine's own programs, which the main command places or the machine starts.
        {{"zeruv-shell", "--help"}, 0, "usage: zeruv-shell"},
        {{"zeruv-batch", "--help"}, 0, "usage: zeruv-batch"},
        {{"zeruv-job", "--help"}, 0, "usage: zeruv-job"},
        // The build tools the README names.
        {{"picture_library", "--help"}, 0, "usage: picture_library"},
        {{"guide_pictures", "--help"}, 0, "usage: guide_pictures"},
        {{"scripts/run.sh", "--help"}, 0, "usage: "},
        {{"scripts/test.sh", "--help"}, 0, "usage: "},
        {{"scripts/install-deps.sh", "--help"}, 0, "usage: "},
        {{"zeruv-run", "--bogus", bin}, 2, "zeruv-run: unknown or repeated option --bogus\nusage: zeruv-run"},
        {{"zeruv-run", (top / "no build").string()}, 1,
         "zeruv-run: BIN_DIR " + (top / "no build").string() + " is not a folder (the folder of the built package)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[0] + " " + c.command.back());
        const CommandRun run = RunIn(cwd, "", c.command[0], {c.command.begin() + 1, c.command.end()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.out.starts_with(c.says)) << run.out;
            EXPECT_NE(run.out.find("--help"), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(run.err.starts_with(c.says)) << run.err;
        }
        EXPECT_TRUE(fs::is_empty(cwd));
    }
    fs::remove_all(top);
}

// A machine whose database is damaged (not a database at all, with damaged
// pages, cut short or emptied) or read-only: every host command names the
// file and says which, and writes nothing to it; none takes an emptied
// database beside the machine's files for a new machine.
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
    const fs::perms writable = fs::perms::owner_read | fs::perms::owner_write;
    const std::vector<Case> cases{
        {"not a database", std::string(8192, 'x'), writable, " is damaged (the file is not a database (error 1009))"},
        {"damaged pages", pagesDamaged, writable, " is damaged (the database is damaged (error 1015))"},
        {"cut short", whole.substr(0, whole.size() / 2), writable, " is damaged (the database is damaged (error 1015))"},
        {"zero-length", "", writable,
         " is damaged (the file is empty, but the machine folder holds a machine's files)"},
        {"read-only", whole, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, " is read-only"},
    };
    const std::vector<std::vector<std::string>> commands{
        {"zeruv-sheet", "Office"},
        {"zeruv-print", "--test-page"},
        {"zeruv-run", platform_testing::BuildBinDir().string()},
        {"zeruv-install", "--net", "Office", "10.0.0.5"},
        {"zeruv-fixture", "add-usb-port", "USB009"},
    };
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

// A machine on a disk mounted read-only: every command that works on it, the
// main command's script and its uninstall among them, says in one line that
// the machine folder is read-only, not why the database failed to open.
TEST(HostCommandsOnAReadOnlyDisk, SayTheMachineFolderIsReadOnly) {
    platform_testing::TempMachine machine;
    const fs::path folder = machine.root() / "write-protected";
    platform_testing::SmallDisk disk(folder, 32u << 20);
    if (!disk.mounted())
        GTEST_SKIP() << "no rights to mount a small disk here";
    platform::SetMachineRoot(folder);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    platform::SetMachineRoot(machine.root()); // checkpoints and closes
    ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
    const std::string database = ReadText(folder / "machine.db");
    const fs::path cwd = machine.root() / "cwd";
    fs::create_directories(cwd);
    const std::string bin = platform_testing::BuildBinDir().string();
    const std::vector<std::vector<std::string>> commands{
        {"zeruv-sheet", "Office"},
        {"zeruv-print", "--test-page"},
        {"zeruv-run", bin},
        {"zeruv-run", bin, "--uninstall"},
        {"scripts/run.sh"},
        {"zeruv-install", "--net", "Office", "10.0.0.5"},
        {"zeruv-fixture", "add-usb-port", "USB009"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.back());
        const CommandRun run = RunIn(cwd, folder.string(), command[0], {command.begin() + 1, command.end()});
        const std::string name = command[0] == "scripts/run.sh" ? "zeruv-run" : command[0];
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(FirstLine(run.err), name + ": the machine folder " + folder.string() + " is read-only\n");
        EXPECT_EQ(ReadText(folder / "machine.db"), database);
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

// The medium's command-line install says in one line why it does not
// install, where the installer itself ends without a word: started from a
// copy that is on no medium of the machine (on the installed machine), or
// from the medium whose configuration is cut short or missing.
TEST_F(HostCommandsOnAMachine, TheCommandLineInstallSaysWhyItDoesNotInstall) {
    const fs::path medium = platform::HostPath(u"C:\\ZE-RUV Setup");
    const fs::path config = medium / "SetupCFG.xml", kept = medium / "SetupCFG.xml.kept";
    const std::string whole = ReadText(config);
    ASSERT_GT(whole.size(), 200u);
    fs::copy_file(config, kept);
    const fs::path cwd = machine_->root() / "cwd";
    fs::create_directories(cwd);
    const std::string root = machine_->root().string();
    const std::string onMedium = "C:\\ZE-RUV Setup\\SetupCFG.xml";
    const struct {
        const char* what;
        std::string program;
        std::string config; // the medium's configuration; none when empty
        std::string says;   // the error output; the installer says nothing
    } cases[] = {
        {"a copy on no medium", "zeruv-install", whole,
         "zeruv-install: " + (platform_testing::BuildBinDir() / "zeruv-install").string() +
             " is not on an installer medium in the machine " + root + ": start the medium's Install.exe there\n"},
        {"cut to 200 bytes", (medium / "Install.exe").string(), whole.substr(0, 200),
         "zeruv-install: the installer medium's configuration " + onMedium + " is damaged: it does not load\n"},
        {"missing", (medium / "Install.exe").string(), "",
         "zeruv-install: the installer medium's configuration " + onMedium + " is missing\n"},
        {"the installer, cut to 200 bytes", (medium / "SetupX64.exe").string(), whole.substr(0, 200), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(config);
        if (!c.config.empty())
            std::ofstream(config, std::ios::binary) << c.config;
        const CommandRun run = RunIn(cwd, root, c.program, {"--net", "Q", "127.0.0.1"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(FirstLine(run.err), c.says);
    }
    fs::rename(kept, config);
}

// The printer driver's temporary files, in the user's templates folder, and
// what of them any process has open there: a full disk is said as such, a
// print killed in the middle leaves no file (the spooler ends its job), and
// the uninstall fails while something the package made is still there.
TEST_F(HostCommandsOnAMachine, KilledOrFailedPrintsLeaveNoTemporaryFileAndTheUninstallCountsWhatIsLeft) {
    const std::string queue = "CORVANE HALVEST trivex 7306MF Series 0000"; // two pages per sheet, by the story
    char folder[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_TEMPLATES, nullptr, 0, folder), S_OK);
    const fs::path templates = platform::HostPath(platform::ToUtf16(folder));
    const auto filesLeft = [&] {
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(templates))
            left.push_back(entry.path().filename().string());
        return left;
    };
    ASSERT_EQ(filesLeft(), std::vector<std::string>{});
    {
        platform_testing::SmallDisk disk(templates, 65536);
        if (disk.mounted()) {
            const platform_testing::ProgramRun full =
                platform_testing::RunBuiltProgramCapturing("zeruv-print", {"-p", queue, "--test-page"});
            EXPECT_EQ(full.exitCode, 1);
            EXPECT_EQ(FirstLine(full.err), "zeruv-print: page 1 could not be printed: the disk is full (error 112); "
                                           "the job was cancelled\n");
        }
    }

    // Pages enough to be killed in the middle of, collated copies for the
    // replay files besides the two-up store.
    std::vector<std::string> args{"-p", queue, "--copies", "2", "--collate", "on"};
    for (int page = 1; page <= 8; ++page) {
        const fs::path image = machine_->root() / ("page-" + std::to_string(page) + ".pgm");
        std::ofstream(image, std::ios::binary) << "P5\n400 600\n255\n" << std::string(400 * 600, static_cast<char>(page * 20));
        args.push_back(image.string());
    }
    const pid_t print = platform_testing::StartBuiltProgram("zeruv-print", args);
    ASSERT_GT(print, 0);
    // Killed once it holds its temporary files open.
    const auto holds = [&] {
        std::size_t open = 0;
        std::error_code ec;
        for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(print) + "/fd", ec))
            if (fs::read_symlink(fd.path(), ec).parent_path() == templates)
                ++open;
        return open;
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (holds() < 3 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(holds(), 3u) << "the print's \"pn\", \"ps\" and \"head\" files";
    ::kill(print, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(print, &status, 0), print);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(filesLeft(), std::vector<std::string>{});
    // The spooler finds the job's writer dead and ends the job.
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(platform::ToUtf16(queue).c_str(), &printer, nullptr));
    DWORD needed = 0, count = 0;
    EnumJobsW(printer, 0, 100, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> jobs(needed);
    ASSERT_TRUE(needed && EnumJobsW(printer, 0, 100, 2, jobs.data(), needed, &needed, &count));
    ClosePrinter(printer);
    ASSERT_GT(count, 0u);
    for (DWORD i = 0; i < count; ++i)
        EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(jobs.data())[i].Status & JOB_STATUS_SPOOLING, 0u);

    // What an earlier driver left there is not the machine's own: the
    // uninstall says so, and fails.
    std::ofstream(templates / "pn1A2B.TMP") << "left by a killed print";
    const platform_testing::ProgramRun uninstall = platform_testing::RunBuiltProgramCapturing(
        "zeruv-run", {platform_testing::BuildBinDir().string(), "--uninstall"});
    EXPECT_EQ(uninstall.exitCode, 1) << uninstall.out;
    const std::string leftover = "file: added file " + std::string(folder) + "\\pn1A2B.TMP (22 bytes)";
    EXPECT_NE(uninstall.out.find("     " + leftover + " (not by design)\n"), std::string::npos) << uninstall.out;
    EXPECT_EQ(FirstLine(uninstall.err),
              "zeruv-run: uninstalled, but the machine still holds what the install made: " + leftover + "\n");
}

} // namespace
