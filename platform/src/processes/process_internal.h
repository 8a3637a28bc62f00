// Shared pieces of the process family: the machine-wide process table and
// the kernel objects behind process, thread and token handles.
#pragma once

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/handles.h"
#include "platform/processes.h"

namespace platform::detail {

// Environment variables a started program reads.
inline constexpr const char* kCommandLineEnv = "ZERUV_CMDLINE";
inline constexpr const char* kImageEnv = "ZERUV_IMAGE";
inline constexpr const char* kUserEnv = "ZERUV_USER";
inline constexpr const char* kSessionEnv = "ZERUV_SESSION";
inline constexpr const char* kShowEnv = "ZERUV_SHOW";
// The process group of the job (the run) a started program belongs to.
inline constexpr const char* kJobEnv = "ZERUV_JOB";

// One running process of the machine. `startTime` (the host's start tick)
// tells a live process from a later one that got the same id.
struct ProcessRecord {
    DWORD pid = 0;
    DWORD parentPid = 0;
    unsigned long long startTime = 0;
    std::u16string image; // Windows path of the program
    ProcessIdentity identity;
    // The job's process group of a program started through the machine; 0
    // for a process that was not (a run, a test).
    DWORD job = 0;
};

// The fields of a host process's /proc stat line from its state on.
std::optional<std::istringstream> HostStatFields(pid_t pid);
// The host's start tick of a running process; nullopt when it has ended
// (a zombie has ended too).
std::optional<unsigned long long> HostStartTime(pid_t pid);
bool IsAlive(DWORD pid, unsigned long long startTime);

void WriteProcessRecord(const ProcessRecord& record);
void RemoveProcessRecord(DWORD pid);
// The live record of `pid`; the record of a dead process is removed.
std::optional<ProcessRecord> ReadProcessRecord(DWORD pid);
// Every live process, this one included, ordered by id.
std::vector<ProcessRecord> LiveProcessRecords();
ProcessRecord OwnProcessRecord();
// Whether the host file (device and inode) is the program file of a live
// process of the machine.
bool IsProgramOfLiveProcess(unsigned long long device, unsigned long long inode);

// Exit codes are noted in the table so that every process holding a
// handle reads the same code: by the parent when it reaps a child, and by
// TerminateProcess before it kills.
void WriteExitNote(DWORD pid, unsigned long long startTime, DWORD code);
std::optional<DWORD> ReadExitNote(DWORD pid, unsigned long long startTime);

class ProcessObject : public KernelObject {
public:
    ProcessObject(DWORD pid, unsigned long long startTime, bool child, ProcessIdentity identity);
    DWORD Wait(DWORD timeoutMs) override;
    bool HasExited();
    DWORD ExitCode(); // STILL_ACTIVE while it runs
    bool Terminate(UINT code, DWORD& error);

    const DWORD pid;
    const unsigned long long startTime;
    const ProcessIdentity identity;

private:
    void reapLocked(bool block);
    void finishLocked(int status);

    std::mutex lock_;
    const bool child_;
    bool exited_ = false;
    DWORD exitCode_ = STILL_ACTIVE;
};

// A thread handle of a started program: waits on its process.
class ThreadObject : public KernelObject {
public:
    explicit ThreadObject(std::shared_ptr<ProcessObject> process) : process(std::move(process)) {}
    DWORD Wait(DWORD timeoutMs) override { return process->Wait(timeoutMs); }
    std::shared_ptr<ProcessObject> process;
};

class TokenObject : public KernelObject {
public:
    explicit TokenObject(ProcessIdentity identity) : identity(std::move(identity)) {}
    const ProcessIdentity identity;
};

// The one object per process id in this process, so that every handle to a
// child shares its reaped exit code.
std::shared_ptr<ProcessObject> ProcessObjectFor(const ProcessRecord& record, bool child);
// Resolves a handle (or the current-process pseudo handle) to its process;
// for the current process `self` is set instead.
std::shared_ptr<ProcessObject> ProcessFromHandle(HANDLE handle, bool& self);

// Starts a program; the Windows-facing functions wrap this.
struct StartRequest {
    std::u16string application; // empty: first token of the command line
    std::u16string commandLine;
    std::u16string currentDirectory; // empty: the caller's
    ProcessIdentity identity;
    std::optional<WORD> show;
    // Host descriptors for the program's standard input, output and error
    // (-1: nothing); unset: the caller's own.
    std::optional<std::array<int, 3>> standardStreams;
    // Set: the machine's own program to run under the name `application`
    // (the shell's batch interpreter), found beside the platform library.
    std::filesystem::path hostProgram;
};
bool StartProgram(const StartRequest& request, PROCESS_INFORMATION& info, DWORD& error);

// The job (process group) this process belongs to as a program started
// through the machine, or 0 when it is a run of its own.
pid_t JobOfThisProcess();
// The job a program this process starts joins: this process's own, or
// for a run the one it leads, begun on first use (process_job.cpp); 0 when
// none could be begun.
pid_t JobForStartedProgram();

// Finds a program or library the way Windows searches: a name without a
// folder is looked for in the caller's program folder, the current
// directory, C:\Windows\System32 and C:\Windows. `extension` (".exe",
// ".dll") is added to a name without one. Returns the Windows path, and
// the host path it resolved to when `host` is given.
bool SearchMachineFile(std::u16string_view name, std::u16string_view extension, std::u16string& found, DWORD& error,
                       std::filesystem::path* host = nullptr);

// The shell's splitting of a command line (CommandLineToArgvW).
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

void AppendShellRequest(const ShellRequest& request);

// Hex of 16-bit units, so that any text fits one line of a table file.
std::string HexOf(std::u16string_view text);
std::u16string FromHex(std::string_view hex);

} // namespace platform::detail
