#include <fstream>
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

using namespace platform;
using platform_testing::InstallProgram;

namespace {

constexpr const char16_t* kChild = u"C:\\Program Files\\Zeruv Test\\echo_child.exe";

// Finite waits pass virtual time: a wait that is not satisfied returns at once.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallProgram("echo_child", kChild);
        SetProcessWaitClock({[this] { return virtualNow; }, [this](DWORD ms) { virtualNow += ms; }});
    }
    void TearDown() override { SetProcessWaitClock({}); }

    std::vector<std::string> echoed() {
        std::ifstream in(HostPath(u"C:\\echo.txt"));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

    PROCESS_INFORMATION start(std::u16string line, STARTUPINFOW* si = nullptr) {
        STARTUPINFOW plain{};
        plain.cb = sizeof plain;
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   si ? si : &plain, &pi))
            << GetLastError();
        return pi;
    }

    std::vector<PROCESSENTRY32W> snapshot() {
        std::vector<PROCESSENTRY32W> out;
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        EXPECT_NE(snap, INVALID_HANDLE_VALUE);
        PROCESSENTRY32W e{};
        e.dwSize = sizeof e;
        for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e))
            out.push_back(e);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        CloseHandle(snap);
        return out;
    }

    static const PROCESSENTRY32W* findEntry(const std::vector<PROCESSENTRY32W>& list, std::u16string_view name) {
        for (auto& e : list)
            if (EqualsNoCase(e.szExeFile, name))
                return &e;
        return nullptr;
    }

    platform_testing::TempMachine machine;
    ULONGLONG virtualNow = 1000;
};

TEST_F(ProcessTest, ChildReadsItsCommandLineAndParentReadsEachExitCode) {
    struct Case {
        const char16_t* code;
        DWORD expected;
    } cases[] = {{u"0", 0}, {u"2", 2}, {u"-1", 0xFFFFFFFFu}};
    for (auto& c : cases) {
        std::u16string line = std::u16string(u"\"") + kChild + u"\" -name \"a b\" say \\\"hi\\\" --exit " + c.code;
        PROCESS_INFORMATION pi = start(line);
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        DWORD code = 12345;
        ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(echoed().at(0), ToUtf8(line));
        EXPECT_TRUE(CloseHandle(pi.hThread));
        EXPECT_TRUE(CloseHandle(pi.hProcess));
    }
}

TEST_F(ProcessTest, FiniteWaitTimesOutWhileTheChildRunsAndTheSnapshotListsIt) {
    PROCESS_INFORMATION pi = start(std::u16string(u"\"") + kChild + u"\" --block");
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_TIMEOUT);
    EXPECT_GE(virtualNow, 6000u);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

    auto running = snapshot();
    const PROCESSENTRY32W* child = findEntry(running, u"echo_child.exe");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->th32ProcessID, pi.dwProcessId);
    EXPECT_EQ(child->th32ParentProcessID, GetCurrentProcessId());

    EXPECT_TRUE(TerminateProcess(pi.hProcess, 7));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(findEntry(snapshot(), u"echo_child.exe"), nullptr);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ProcessTest, ExplorerOfTheLoggedOnUserLendsItsTokenToAServiceProcess) {
    platform_testing::ExplorerProcess explorer;
    // This process plays a service: the system account in session 0.
    SetCurrentProcessIdentity({u"SYSTEM", 0});

    auto list = snapshot();
    const PROCESSENTRY32W* shell = findEntry(list, u"EXPLORER.EXE");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->th32ProcessID, explorer.processId());
    DWORD session = 99;
    ASSERT_TRUE(ProcessIdToSessionId(shell->th32ProcessID, &session));
    EXPECT_EQ(session, 1u);
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_EQ(session, 0u);

    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, shell->th32ProcessID);
    ASSERT_NE(process, nullptr);
    HANDLE token = nullptr, primary = nullptr;
    ASSERT_TRUE(OpenProcessToken(process, TOKEN_ALL_ACCESS, &token));
    ASSERT_TRUE(DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary));
    CloseHandle(token);
    CloseHandle(process);

    std::u16string line = std::u16string(u"\"") + kChild + u"\" --exit 0";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessAsUserW(primary, nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                     &si, &pi));
    CloseHandle(primary);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    auto echo = echoed();
    ASSERT_EQ(echo.size(), 5u);
    EXPECT_EQ(echo[1], "User");
    EXPECT_EQ(echo[2], "1");
    EXPECT_EQ(echo[4], "5");

    WCHAR name[7];
    DWORD size = 6; // "SYSTEM" needs 7 with its terminator
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetUserNameW(name, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 7u);
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"SYSTEM");

    explorer.Stop();
    EXPECT_EQ(findEntry(snapshot(), u"explorer.exe"), nullptr);
}

TEST_F(ProcessTest, ProgramsThatCannotRunAreRefused) {
    auto text = HostPath(u"C:\\Tools\\notes.exe");
    std::filesystem::create_directories(text.parent_path());
    std::ofstream(text) << "not a program";
    InstallProgram("echo_child", u"C:\\Tools\\noexec.exe");
    std::filesystem::permissions(HostPath(u"C:\\Tools\\noexec.exe"), std::filesystem::perms::owner_read);
    struct Case {
        const char16_t* line;
        DWORD error;
    } cases[] = {{u"C:\\Tools\\notes.exe", ERROR_BAD_EXE_FORMAT},
                 {u"C:\\Tools\\noexec.exe", ERROR_BAD_EXE_FORMAT},
                 {u"C:\\Tools\\missing.exe -x", ERROR_FILE_NOT_FOUND},
                 {u"\"C:\\..\\..\\etc\\passwd\"", ERROR_FILE_NOT_FOUND}};
    for (auto& c : cases) {
        std::u16string line = c.line;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        EXPECT_EQ(GetLastError(), c.error) << ToUtf8(c.line);
    }
}

TEST_F(ProcessTest, UnquotedProgramPathWithBlanksAndBareNamesAreFound) {
    // "C:\Program Files\Zeruv Test\echo_child.exe" unquoted: found by trying each blank.
    PROCESS_INFORMATION pi = start(u"C:\\Program Files\\Zeruv Test\\echo_child --exit 4");
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 4u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    // WinExec finds a bare name in the current directory.
    DWORD error;
    ASSERT_TRUE(SetCurrentDirectoryPath(u"C:\\Program Files\\Zeruv Test", error));
    EXPECT_GT(WinExec("echo_child --exit 3", SW_SHOWNORMAL), 31u);
    EXPECT_EQ(WinExec("Setup.exe", SW_SHOWNORMAL), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProcessTest, ShellExecuteStartsProgramsAndRecordsOtherRequests) {
    auto result = [](HINSTANCE h) { return reinterpret_cast<INT_PTR>(h); };
    EXPECT_GT(result(ShellExecuteW(nullptr, nullptr, kChild, u"ZE-RUV Printer Driver", nullptr, SW_SHOWNORMAL)), 32);
    // Nobody waits for it; find it by its name and wait here so its output is complete.
    for (auto& e : snapshot())
        if (EqualsNoCase(e.szExeFile, u"echo_child.exe")) {
            HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, e.th32ProcessID);
            if (h) {
                WaitForSingleObject(h, INFINITE);
                CloseHandle(h);
            }
        }
    auto echo = echoed();
    ASSERT_EQ(echo.size(), 5u);
    EXPECT_EQ(echo[0], ToUtf8(std::u16string(u"\"") + kChild + u"\" ZE-RUV Printer Driver"));
    EXPECT_EQ(echo[4], "1");

    auto help = HostPath(u"C:\\Help\\fax.chm");
    std::filesystem::create_directories(help.parent_path());
    std::ofstream(help) << "help";
    EXPECT_GT(result(ShellExecuteW(nullptr, u"open", u"c:\\help\\FAX.chm", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_GT(result(ShellExecuteW(nullptr, u"open", u"http://example.invalid/", nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    EXPECT_EQ(result(ShellExecuteW(nullptr, u"open", u"C:\\Help\\none.chm", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
    EXPECT_EQ(result(ShellExecuteW(nullptr, u"print", u"C:\\Help\\fax.chm", nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);

    auto requests = ShellRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].file, kChild);
    EXPECT_EQ(requests[0].parameters, u"ZE-RUV Printer Driver");
    EXPECT_EQ(requests[1].file, u"C:\\help\\FAX.chm");
    EXPECT_EQ(requests[1].verb, u"open");
    EXPECT_EQ(requests[1].showCommand, SW_SHOW);
    EXPECT_EQ(requests[2].file, u"http://example.invalid/");
}

TEST(CommandLineToArgvW, SplitsAsTheShellDoes) {
    platform_testing::TempMachine machine;
    struct Case {
        const char16_t* line;
        std::vector<std::u16string> args;
    } cases[] = {
        {u"\"C:\\Program Files\\a.exe\" -x", {u"C:\\Program Files\\a.exe", u"-x"}},
        {u"prog a\tb  c", {u"prog", u"a", u"b", u"c"}},
        {u"prog \\\"a\\\"", {u"prog", u"\"a\""}},                      // \"  -> literal quote
        {u"prog \"a\\\\\" b", {u"prog", u"a\\", u"b"}},                 // \\" -> backslash, quote ends
        {u"prog a\\\\\\\"b", {u"prog", u"a\\\"b"}},                      // \\\" -> backslash and quote
        {u"prog a\\b\\\\c", {u"prog", u"a\\b\\\\c"}},                     // other backslashes are literal
        {u"prog \"a\"\"b c", {u"prog", u"a\"b", u"c"}},                // doubled quote: literal, quotes end
        {u"prog \"\" x", {u"prog", u"", u"x"}},                        // empty argument
        {u"prog \"a b\tc\"", {u"prog", u"a b\tc"}},
        {u"C:\\dir\\\"x y\"", {u"C:\\dir\\\"x", u"y"}},              // no escapes in the program name
        {u"prog a   ", {u"prog", u"a"}},
    };
    for (auto& c : cases) {
        int count = -1;
        LPWSTR* argv = CommandLineToArgvW(c.line, &count);
        ASSERT_NE(argv, nullptr);
        std::vector<std::u16string> got(argv, argv + count);
        EXPECT_EQ(got, c.args) << ToUtf8(c.line);
        EXPECT_EQ(argv[count], nullptr);
        LocalFree(argv);
    }
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(u"", &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(argv[0]), CurrentProgramPath());
    LocalFree(argv);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(CommandLineToArgvW(u"a", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
