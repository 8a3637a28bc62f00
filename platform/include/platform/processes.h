// Processes of the machine: programs in the machine are built Linux
// executables lying under their Windows names. A started program receives
// its Windows command line unchanged (GetCommandLineW), the machine root, the
// current directory and the environment of its parent.
//
// Every process of one machine sees one process table, kept as files under
// <MachineRoot()>/proc/ (one file per running process; entries of dead
// processes are dropped when the table is read).
//
// Exit codes: Linux keeps 8 bits of a program's exit status. 0..254 read back
// as such; 255 reads back as 0xFFFFFFFF, since a program that ends with -1
// reads back so on Windows. A code given to TerminateProcess reads back whole.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/win_errors.h"
#include "platform/win_types.h"

#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259
#endif
#ifndef ERROR_BAD_LENGTH
#define ERROR_BAD_LENGTH 24L
#endif
#ifndef ERROR_NOACCESS
#define ERROR_NOACCESS 998L
#endif
#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x001FFFFF

#define TOKEN_ASSIGN_PRIMARY 0x0001
#define TOKEN_DUPLICATE 0x0002
#define TOKEN_QUERY 0x0008
#define TOKEN_ALL_ACCESS 0x000F01FF
#define MAXIMUM_ALLOWED 0x02000000

#define TH32CS_SNAPPROCESS 0x00000002

// ShellExecute results of 32 or less are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

enum SECURITY_IMPERSONATION_LEVEL { SecurityAnonymous, SecurityIdentification, SecurityImpersonation, SecurityDelegation };
enum TOKEN_TYPE { TokenPrimary = 1, TokenImpersonation };

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

struct PROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
};

// --- Starting programs -----------------------------------------------------
// The program is `applicationName` or, when that is null, the first token of
// the command line (searched in the caller's program folder, the current
// directory, C:\Windows\System32 and C:\Windows; ".exe" is added when the
// name has none). Only a null environment (the caller's) is supported.
// With STARTF_USESTDHANDLES the program's standard handles are the given
// ones when `inheritHandles` is set and each is inheritable (file, pipe or
// standard handles); any other slot reads and writes nothing. Other handles
// are not passed: a started program has a handle table of its own.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// As CreateProcessW; the child runs as the token's user in the token's session.
BOOL CreateProcessAsUserW(HANDLE token, LPCWSTR applicationName, LPWSTR commandLine,
                          LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                          BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                          LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);
// Programs start as with CreateProcessW; other files and web addresses are
// handed to the shell, which records the request (see platform::ShellRequests).
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);
UINT WinExec(LPCSTR commandLine, UINT showCommand);

LPWSTR GetCommandLineW();
// Splits a command line as the shell does; free the result with LocalFree.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argCount);
HLOCAL LocalFree(HLOCAL memory);
void GetStartupInfoW(LPSTARTUPINFOW startupInfo);

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Ends this process with the code from any thread: the platform's exit
// work runs (process_exit.h), static destructors and atexit handlers do not.
[[noreturn]] void ExitProcess(UINT exitCode);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetProcessId(HANDLE process);
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);

// --- Users, tokens and sessions ----------------------------------------------
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
BOOL DuplicateTokenEx(HANDLE existingToken, DWORD access, LPSECURITY_ATTRIBUTES attributes,
                      SECURITY_IMPERSONATION_LEVEL level, TOKEN_TYPE type, HANDLE* newToken);
BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId);
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);

// --- The process table ---------------------------------------------------------
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);

// Process status: ids of the machine's processes (as many as fit), a
// process's modules (its program only) and a module's file name.
BOOL EnumProcesses(DWORD* processIds, DWORD size, DWORD* bytesReturned);
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD size, LPDWORD needed);
DWORD GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR baseName, DWORD size);

namespace platform {

// Who this process runs as. By default the machine's logged-on user in
// session 1; a started child inherits its parent's identity unless it is
// started with another user's token. A host playing a system service (the
// spooler) sets "SYSTEM" and session 0.
struct ProcessIdentity {
    std::u16string userName;
    DWORD sessionId = 1;
};
ProcessIdentity CurrentProcessIdentity();
void SetCurrentProcessIdentity(const ProcessIdentity& identity);

// The Windows path of this process's program: the file it was started from,
// or for a process not started through the machine, its Linux file name
// under C:\Windows\System32.
std::u16string CurrentProgramPath();

// A program started through the machine (CreateProcess, ShellExecute) that
// still runs: its process id, the Windows path of its program and the
// process that started it. Each ends with the run that started it (the
// first process outside the machine's programs: the main command, a print
// command, a test), however that run ends; until it has, it holds its
// program file.
struct RunningProgram {
    DWORD processId = 0;
    std::u16string image;
    DWORD parentProcessId = 0;
};
// Every one of the machine, ordered by process id.
std::vector<RunningProgram> RunningMachinePrograms();

// The time finite waits on processes pass. By default the platform clock
// (under the virtual clock an unsatisfied wait returns at once); a test may
// drive it by hand instead. `pass` lets up to `ms` pass.
struct ProcessWaitClock {
    std::function<ULONGLONG()> nowMs;
    std::function<void(DWORD ms)> pass;
};
void SetProcessWaitClock(ProcessWaitClock clock); // empty functions restore the default

// A request the shell handled without starting a program (a document, a
// help file or a web address), or a program it started: verb as given
// (empty for the default verb), file, parameters, directory, show value.
struct ShellRequest {
    std::u16string verb;
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    INT showCommand = 0;
};
// Every request of the machine, oldest first.
std::vector<ShellRequest> ShellRequests();

} // namespace platform
