// Placing built programs and libraries into a test machine, and the
// logged-on user's shell process (explorer.exe) as a machine fixture.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/processes.h"
#include "platform/win_types.h"

namespace platform_testing {

// Copies `source` to the host file `target` as a new file renamed over
// it, so that a program still running the old file keeps it and the copy
// never meets "Text file busy"; the copy's permissions are the source's.
// Nothing is left beside `target` when it fails; a failure for lack of room
// is std::errc::no_space_on_device, however the library reported it.
void CopyOver(const std::filesystem::path& source, const std::filesystem::path& target, std::error_code& ec);

// Whether a write into `folder` that failed with `failed` ran out of room:
// the error says so, or the disk has no room left for another block. Asked
// before the failed write's partial file is removed.
bool OutOfRoom(const std::error_code& failed, const std::filesystem::path& folder);

// Copies the built file `buildName` (from BuildBinDir()) into the machine as
// `windowsPath` (e.g. u"C:\\Program Files\\Fax\\FaxContacts.exe"), creating
// its folders and keeping its execute bits. Programs and libraries alike.
// Throws std::runtime_error when the built file is missing.
void InstallProgram(const std::string& buildName, const std::u16string& windowsPath);

// Starts the built program `buildName` (`args` after its name) as a host
// process; it joins the test's machine through the inherited environment.
// Its process id, or -1 when it cannot be started.
pid_t StartBuiltProgram(const std::string& buildName, std::vector<std::string> args);

// The exit code of a started program, or -1 when it did not run or end normally.
int FinishBuiltProgram(pid_t pid);

// Starts the program and waits for its exit code (-1 as above).
int RunBuiltProgram(const std::string& buildName, std::vector<std::string> args);

// The same, keeping what the program wrote to its standard output and error.
struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};
ProgramRun RunBuiltProgramCapturing(const std::string& buildName, std::vector<std::string> args);

// Starts a program of the machine by its Windows path (CreateProcessW with
// the quoted path as command line); false when it did not start.
bool StartMachineProgram(const std::u16string& windowsPath, PROCESS_INFORMATION& process);

// Starts a machine program by its command line (CreateProcessW) and waits
// for its exit code; -1 when it cannot be started.
DWORD RunMachineCommand(std::u16string commandLine);

// The ids of the machine's live processes whose program file is named
// `fileName` (compared without case).
std::vector<DWORD> RunningProcesses(const std::u16string& fileName);

// The host processes whose environment names the machine `root`
// (ZERUV_MACHINE): every program a run started on it, the run's watchdog
// among them, and what the run started itself (an agent on its network).
// This process and its own children (a run it started, its own watchdog)
// are left out. Each as its id and its command name.
std::vector<std::string> HostProcessesOfMachine(const std::filesystem::path& root);

// Waits up to `patience` (real time) until nothing of the runs on the
// machine `root` is left: no program in its process table
// (platform::RunningMachinePrograms) and no host process naming it
// (HostProcessesOfMachine). What is still left then, in words; empty when
// nothing is.
std::string WhatIsLeftOfRuns(const std::filesystem::path& root, std::chrono::seconds patience);

// The logged-on user's explorer.exe, running in session 1 as the machine's
// user for as long as the object lives (or until Stop); or the shell of
// another user's session, as `identity` says.
class ExplorerProcess {
public:
    ExplorerProcess();
    explicit ExplorerProcess(const platform::ProcessIdentity& identity);
    ~ExplorerProcess();
    ExplorerProcess(const ExplorerProcess&) = delete;
    ExplorerProcess& operator=(const ExplorerProcess&) = delete;

    DWORD processId() const { return pid_; }
    void Stop();

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

} // namespace platform_testing
