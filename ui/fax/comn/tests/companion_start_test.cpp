/*
 * Checks how CallFaxContacts and CallFaxWatch start their companion programs: under which user and
 * session, with which show value, whether the caller waits, and what gets traced.
 * InstallCompanions puts fax_recording_companion under both companion paths; each start appends a
 * record to C:\companion.txt and exits with the code held in C:\companion_exit.txt. Starts reads
 * those records back. ExplorerProcess objects place a shell process with a given user and session
 * on the machine, and the tests check the user and session the companion was started with. Before
 * each test the fixture adds the "Fax Office" queue and turns the trace on, so assertions can use
 * TraceHas.
 */
#include <sstream>

#include "fax_test_machine.h"
#include "faxcomn/os_interface.h"
#include "platform/handles.h"
#include "platform/machine_settings.h"
#include "platform/processes.h"
#include "platform_testing/programs.h"

using namespace fax_test;

namespace {

const std::u16string kContacts = kProgramDir + u"\\FaxContacts.exe";
const std::u16string kWatch = kProgramDir + u"\\FaxWatch.exe";

// What one start of the recording program wrote.
struct Recorded {
    // Both are the text lines the companion wrote, compared as UTF-8 bytes.
    std::string commandLine, user;
    // -1 means no record was read; in a record, show is -1 when the companion was started without
    // STARTF_USESHOWWINDOW.
    int session = -1, show = -1;
};

// Each record takes four lines: the command line and the user as text, then the session and the
// show value as numbers. A missing file gives an empty list.
std::vector<Recorded> Starts() {
    std::istringstream in(ReadFile(u"C:\\companion.txt"));
    std::vector<Recorded> starts;
    Recorded r;
    // A record that breaks off partway ends the loop without being added.
    while (std::getline(in, r.commandLine) && std::getline(in, r.user) && in >> r.session >> r.show) {
        // Skips the newline after the show value; without this, the next getline would return that
        // empty remainder as the next command line.
        in.ignore(1);
        starts.push_back(r);
    }
    return starts;
}

class CompanionStartTest : public FaxMachine {
protected:
    // The base SetUp installs the driver, which AddFaxPrinter needs, and the trace starts after
    // the queue exists.
    void SetUp() override {
        FaxMachine::SetUp();
        printer_ = AddFaxPrinter(u"Fax Office");
        StartTrace();
    }
    // Both names run the same recording program, so records are told apart only by their command
    // lines. A test that skips this call finds neither program.
    static void InstallCompanions() {
        platform_testing::InstallProgram("fax_recording_companion", kContacts);
        platform_testing::InstallProgram("fax_recording_companion", kWatch);
    }
    // Sets the exit code for the next start, since the companion reads this file only as it ends.
    static void ExitWith(int code) { PutFile(u"C:\\companion_exit.txt", std::to_string(code)); }
    // Waits for a program of the machine that nobody waits for, if it still runs.
    static void WaitForProgram(const std::u16string& exeName) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        // Waits on every process whose file name matches, ignoring case; a process that cannot be
        // opened, for example because it has already ended, is skipped.
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            if (platform::EqualsNoCase(entry.szExeFile, exeName)) {
                if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)) {
                    WaitForSingleObject(process, INFINITE);
                    CloseHandle(process);
                }
            }
        }
        CloseHandle(snapshot);
    }
    HANDLE printer_ = nullptr;
    // The exact line expected for job 42, resolution 1 and paper 0 on "Fax Office"; it is kept
    // narrow because the trace and the records are compared as bytes.
    const std::string line_ = platform::ToUtf8(kContacts) + " -Fax Office -1 -0 -42 -USB";
};

} // namespace

TEST_F(CompanionStartTest, TheAddressBookRunsAsTheSessionsUserAndEveryExitCodeLetsTheJobGoOn) {
    InstallCompanions();
    // A shell process is in the default session, which the records below expect to be session 1
    // under the settings' user.
    platform_testing::ExplorerProcess shell;
    const struct {
        int code;
        std::string traced;
    } cases[] = {
        {0, "] FaxContacts return OK!\r\n"},
        {2, "] FaxContacts return Cancel!\r\n"},
        {-1, "] FaxContacts return unknown code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ExitWith(c.code);
        // Every exit code, whether known or not, still returns true; only the traced text differs.
        EXPECT_TRUE(CallFaxContacts(printer_, u"42", 1, 0));
        EXPECT_TRUE(TraceHas(c.traced));
    }
    // The unknown exit code is traced as its number.
    EXPECT_TRUE(TraceHas("-1\r\n")) << "the unknown code is shown";
    EXPECT_TRUE(TraceHas("] call faxcontacts with cmd: " + line_ + "\r\n"));
    // The fallback start's name never reaches the trace, so the first start succeeded each time.
    EXPECT_FALSE(TraceHas("CreateProcessAsUserMode")) << "the shell's token served";
    auto starts = Starts();
    // Three records read right after the calls show that CallFaxContacts waited for each start to
    // finish before returning.
    ASSERT_EQ(starts.size(), 3u) << "each start was waited for";
    for (const auto& s : starts) {
        EXPECT_EQ(s.commandLine, line_) << "the command line goes over byte for byte";
        EXPECT_EQ(s.user, platform::ToUtf8(platform::GetMachineSettings().userName));
        EXPECT_EQ(s.session, 1);
        // The address book is asked to start with SW_SHOWNORMAL, whereas the monitor below gets
        // SW_SHOW.
        EXPECT_EQ(s.show, SW_SHOWNORMAL);
    }
}

TEST_F(CompanionStartTest, AnotherSessionsShellIsPassedOver) {
    InstallCompanions();
    // The only shell present belongs to user "Other" in session 2.
    platform_testing::ExplorerProcess other({u"Other", 2}); // another user's desktop
    {
        // Only another user's desktop: the program starts as the caller.
        EXPECT_TRUE(CallFaxContacts(printer_, u"42", 1, 0));
        // The shell lookup fails and the first start fails too, yet the call still returns true,
        // because the fallback start as the caller works.
        EXPECT_TRUE(TraceHas("GetProcessIdByName failed:"));
        EXPECT_TRUE(TraceHas("] <WARNING> :..\\..\\comn\\OSInterface, line:"));
        EXPECT_TRUE(TraceHas(">>> CreateProcessAsUserMode: " + line_ + " failed! err: "));
    }
    // This shell comes after the other one in the process table, so the expected user below shows
    // that the lookup does not simply take the first shell it finds.
    platform_testing::ExplorerProcess own; // started later: behind the other in the table
    EXPECT_TRUE(CallFaxContacts(printer_, u"42", 1, 0));
    auto starts = Starts();
    // One record from the call without a matching shell and one from the call with its own shell;
    // both ran as "User" in session 1.
    ASSERT_EQ(starts.size(), 2u);
    for (const auto& s : starts) {
        EXPECT_EQ(s.user, "User") << "never as the other session's user";
        EXPECT_EQ(s.session, 1);
    }
}

TEST_F(CompanionStartTest, WithoutAShellTheProgramStartsInTheCallersContext) {
    InstallCompanions();
    // With no shell at all and the caller running as SYSTEM in session 0, the companion inherits
    // exactly that identity.
    platform::SetCurrentProcessIdentity({u"SYSTEM", 0});
    EXPECT_TRUE(CallFaxContacts(printer_, u"42", 1, 0));
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].user, "SYSTEM");
    EXPECT_EQ(starts[0].session, 0);
}

TEST_F(CompanionStartTest, BothStartsFailingReportsFailure) {
    // The companions are not installed, so the shell's token and the fallback both fail to find
    // the program, which is traced as error 2.
    platform_testing::ExplorerProcess shell;
    EXPECT_FALSE(CallFaxContacts(printer_, u"42", 1, 0));
    EXPECT_TRUE(TraceHas(">>> CreateProcessAsUser failed: "));
    EXPECT_TRUE(TraceHas(">>> CreateProcess: " + line_ + " failed! err: 2\r\n"));
    // CallFaxWatch reports nothing back; its failure is visible only in the trace.
    CallFaxWatch(printer_); // nothing to start: traced only
    EXPECT_TRUE(TraceHas("FaxWatch.exe -\"Fax Office\" -49 failed! err: 2\r\n"));
}

TEST_F(CompanionStartTest, TheFaxMonitorStartsShownAndIsNotWaitedFor) {
    InstallCompanions();
    platform_testing::ExplorerProcess shell;
    // CallFaxWatch returns without waiting, so the test waits for the process itself; otherwise
    // the record might not be written yet when Starts reads the file.
    CallFaxWatch(printer_);
    WaitForProgram(u"FaxWatch.exe");
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].commandLine, platform::ToUtf8(kWatch) + " -\"Fax Office\" -49");
    // The monitor starts with SW_SHOW, unlike the address book's SW_SHOWNORMAL.
    EXPECT_EQ(starts[0].show, SW_SHOW);
    EXPECT_TRUE(TraceHas("] call faxWatch with cmd: " + starts[0].commandLine + "\r\n"));
}

TEST_F(CompanionStartTest, TheProgramIsNamedApartFromItsUnquotedCommandLine) {
    // Unquoted, "C:\Program Files\..." would first find C:\Program.exe.
    platform_testing::InstallProgram("echo_child", u"C:\\Program.exe");
    const std::u16string program = u"C:\\Program Files\\Fax\\FaxContacts.exe";
    platform_testing::InstallProgram("fax_recording_companion", program);
    platform_testing::ExplorerProcess shell;
    std::u16string line = program + u" -Fax -1 -0 -42 -USB";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program path is passed on its own, apart from the command line, so the blank in "Program
    // Files" never gets split.
    ASSERT_TRUE(CreateProcessAsUserMode(program.c_str(), line.data(), startup, process));
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // An empty C:\echo.txt, or none at all, means the program at C:\Program.exe never ran.
    EXPECT_EQ(ReadFile(u"C:\\echo.txt"), "") << "the other program did not run";
    ASSERT_EQ(Starts().size(), 1u);
    // Starts reads the file again on each call; the recorded line must match the line passed, byte
    // for byte.
    EXPECT_EQ(Starts()[0].commandLine, platform::ToUtf8(line));
}
