#include <csignal>
#include <gtest/gtest.h>
#include <string>

#include "platform/files.h"
#include "platform/processes.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace {

constexpr const char16_t* kChild = u"C:\\Tools\\pipe_child.exe";

struct Pipe {
    HANDLE read = nullptr, write = nullptr;
};

Pipe inheritablePipe() {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    Pipe p;
    EXPECT_TRUE(CreatePipe(&p.read, &p.write, &sa, 0)) << GetLastError();
    return p;
}

// Everything the pipe yields until it reports its end; the error that ended it.
std::string readToEnd(HANDLE pipe, DWORD& endError) {
    std::string all;
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr))
        all.append(buffer, got);
    endError = GetLastError();
    return all;
}

class ProcessPipeTest : public ::testing::Test {
protected:
    void SetUp() override { platform_testing::InstallProgram("pipe_child", kChild); }

    // Starts the child with the given standard handles; false when it could not start.
    HANDLE start(std::u16string line, HANDLE in, HANDLE out, HANDLE err, BOOL inherit = TRUE) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in;
        si.hStdOutput = out;
        si.hStdError = err;
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, &si, &pi))
            << GetLastError();
        CloseHandle(pi.hThread);
        return pi.hProcess;
    }

    platform_testing::TempMachine machine;
};

TEST_F(ProcessPipeTest, ChildTalksThroughInheritedEndsAndTheReadEndsOnceEveryWriterHasGone) {
    Pipe in = inheritablePipe(), out = inheritablePipe(), err = inheritablePipe();
    // Our own ends stay with us.
    for (HANDLE own : {in.write, out.read, err.read})
        ASSERT_TRUE(SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0));
    HANDLE process = start(u"\"C:\\Tools\\pipe_child.exe\"", in.read, out.write, err.write);
    CloseHandle(in.read);
    CloseHandle(out.write);
    CloseHandle(err.write);

    DWORD written = 0;
    ASSERT_TRUE(WriteFile(in.write, "hello pipe", 10, &written, nullptr));
    CloseHandle(in.write); // the child sees the end of its input and ends

    DWORD endError = 0;
    EXPECT_EQ(readToEnd(out.read, endError), "hello pipe");
    EXPECT_EQ(endError, static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_EQ(readToEnd(err.read, endError), "done");
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 0u);
    for (HANDLE h : {process, out.read, err.read})
        CloseHandle(h);
}

TEST_F(ProcessPipeTest, OnlyInheritableHandlesWithInheritanceAskedForReachTheChild) {
    struct Case {
        const char* name;
        BOOL inheritHandles;
        bool handleInheritable;
        bool reaches;
    } cases[] = {
        {"inheritable, inheritance asked", TRUE, true, true},
        {"inheritance not asked", FALSE, true, false},
        {"handle made private", TRUE, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe in = inheritablePipe(), out = inheritablePipe();
        SetHandleInformation(in.write, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(out.read, HANDLE_FLAG_INHERIT, 0);
        if (!c.handleInheritable)
            SetHandleInformation(out.write, HANDLE_FLAG_INHERIT, 0);
        HANDLE process = start(u"\"C:\\Tools\\pipe_child.exe\"", in.read, out.write, nullptr, c.inheritHandles);
        CloseHandle(in.read);
        CloseHandle(out.write);
        DWORD written = 0;
        // The child may already have found its input closed and gone.
        WriteFile(in.write, "x", 1, &written, nullptr);
        CloseHandle(in.write);
        DWORD endError = 0;
        EXPECT_EQ(readToEnd(out.read, endError), c.reaches ? "x" : "");
        EXPECT_EQ(endError, static_cast<DWORD>(ERROR_BROKEN_PIPE));
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
        CloseHandle(out.read);
    }
}

TEST_F(ProcessPipeTest, AChildOfTheChildKeepsTheOutputOpenUntilItEnds) {
    Pipe out = inheritablePipe();
    SetHandleInformation(out.read, HANDLE_FLAG_INHERIT, 0);
    HANDLE process = start(u"\"C:\\Tools\\pipe_child.exe\" --hold", nullptr, out.write, nullptr);
    CloseHandle(out.write);
    ASSERT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
    CloseHandle(process);

    char buffer[64] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(out.read, buffer, sizeof buffer - 1, &got, nullptr));
    std::string line(buffer, got);
    ASSERT_EQ(line.rfind("held ", 0), 0u) << line;
    pid_t holder = std::stoi(line.substr(5));

    // Nothing is there and a writer is left: peeking says so without waiting.
    DWORD available = 99;
    EXPECT_TRUE(PeekNamedPipe(out.read, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(available, 0u);

    ::kill(holder, SIGKILL);
    DWORD endError = 0;
    EXPECT_EQ(readToEnd(out.read, endError), "");
    EXPECT_EQ(endError, static_cast<DWORD>(ERROR_BROKEN_PIPE));
    CloseHandle(out.read);
}

TEST(AnonymousPipe, PeekCopiesWithoutConsumingAndBrokenEndsAreReported) {
    platform_testing::TempMachine machine;
    HANDLE r = nullptr, w = nullptr;
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    DWORD flags = 7;
    EXPECT_TRUE(GetHandleInformation(r, &flags));
    EXPECT_EQ(flags, 0u) << "no attributes: not inheritable";

    DWORD done = 0;
    ASSERT_TRUE(WriteFile(w, "abc", 3, &done, nullptr));
    char peeked[2] = {};
    DWORD copied = 0, total = 0;
    ASSERT_TRUE(PeekNamedPipe(r, peeked, 2, &copied, &total, nullptr));
    EXPECT_EQ(std::string(peeked, copied), "ab");
    EXPECT_EQ(total, 3u);
    CloseHandle(w);

    // What was written before the writer went is still read, then the end.
    char buffer[8];
    ASSERT_TRUE(ReadFile(r, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "abc");
    EXPECT_FALSE(PeekNamedPipe(r, nullptr, 0, nullptr, &total, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_FALSE(ReadFile(r, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_EQ(done, 0u);
    CloseHandle(r);

    // Writing with no reader left fails instead of ending the process.
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    CloseHandle(r);
    EXPECT_FALSE(WriteFile(w, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
    EXPECT_FALSE(ReadFile(w, buffer, 1, &done, nullptr)) << "the write end cannot be read";
    CloseHandle(w);
}

} // namespace
