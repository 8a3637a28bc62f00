#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/processes.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

// Ends the first process of the machine whose program is `name`, the way an
// installer does it with the process-status calls.
bool KillFirstByName(std::u16string_view name) {
    DWORD ids[1024];
    DWORD bytes = 0;
    if (!EnumProcesses(ids, sizeof ids, &bytes))
        return false;
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
        if (!p)
            continue;
        HMODULE module = nullptr;
        DWORD needed = 0;
        WCHAR base[1024] = {};
        bool match = EnumProcessModules(p, &module, sizeof module, &needed) &&
                     GetModuleBaseNameW(p, module, base, 1024) && EqualsNoCase(base, name);
        CloseHandle(p);
        if (!match)
            continue;
        HANDLE victim = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, ids[i]);
        bool ended = victim && TerminateProcess(victim, 0);
        CloseHandle(victim);
        return ended;
    }
    return false;
}

PROCESS_INFORMATION Start(std::u16string line) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        << GetLastError();
    return pi;
}

TEST(ProcessStatus, KillByNameEndsOnlyTheFirstMachineProcessOfThatName) {
    platform_testing::TempMachine machine;
    const std::u16string program = u"C:\\Program Files\\Scan\\ScanTool.exe";
    platform_testing::InstallProgram("idle_program", program);
    PROCESS_INFORMATION first = Start(u"\"" + program + u"\"");
    PROCESS_INFORMATION second = Start(u"\"" + program + u"\"");
    // A host process outside the machine: never listed, never reachable.
    pid_t outsider = ::fork();
    if (outsider == 0) {
        ::alarm(30);
        ::pause();
        ::_exit(0);
    }

    DWORD ids[8];
    DWORD bytes = 0;
    ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
    std::vector<DWORD> listed(ids, ids + bytes / sizeof(DWORD));
    EXPECT_NE(std::find(listed.begin(), listed.end(), first.dwProcessId), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), GetCurrentProcessId()), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), static_cast<DWORD>(outsider)), listed.end());
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(outsider)), nullptr);

    // The name compares without case; a short buffer takes what fits.
    WCHAR shortName[5] = {};
    EXPECT_EQ(GetModuleBaseNameW(first.hProcess, nullptr, shortName, 5), 4u);
    EXPECT_EQ(std::u16string(shortName), u"Scan");
    EXPECT_TRUE(KillFirstByName(u"SCANTOOL.EXE"));
    DWORD lower = std::min(first.dwProcessId, second.dwProcessId);
    HANDLE killed = lower == first.dwProcessId ? first.hProcess : second.hProcess;
    HANDLE alive = lower == first.dwProcessId ? second.hProcess : first.hProcess;
    EXPECT_EQ(WaitForSingleObject(killed, INFINITE), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeProcess(killed, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(GetExitCodeProcess(alive, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_FALSE(KillFirstByName(u"notepad.exe"));

    TerminateProcess(alive, 1);
    WaitForSingleObject(alive, INFINITE);
    for (HANDLE h : {first.hProcess, first.hThread, second.hProcess, second.hThread})
        CloseHandle(h);
    ::kill(outsider, SIGKILL);
    ::waitpid(outsider, nullptr, 0);
}

} // namespace
