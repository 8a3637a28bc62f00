#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <thread>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/process_exit.h"
#include "platform/text.h"
#include "process_internal.h"

namespace platform {
namespace {

std::mutex g_clockLock;
ProcessWaitClock g_clock;

ProcessWaitClock currentClock() {
    std::lock_guard g(g_clockLock);
    return g_clock;
}

// How a Linux exit status reads back as a Windows exit code.
DWORD exitCodeOf(int status) {
    if (WIFEXITED(status)) {
        int code = WEXITSTATUS(status);
        return code == 255 ? 0xFFFFFFFFu : static_cast<DWORD>(code);
    }
    if (WIFSIGNALED(status)) {
        switch (WTERMSIG(status)) {
        case SIGSEGV:
        case SIGBUS:
            return 0xC0000005u; // access violation
        case SIGABRT:
            return 3; // abort()
        default:
            return 1;
        }
    }
    return 1;
}


} // namespace

void SetProcessWaitClock(ProcessWaitClock clock) {
    std::lock_guard g(g_clockLock);
    g_clock = std::move(clock);
}

namespace detail {

ProcessObject::ProcessObject(DWORD pid, unsigned long long startTime, bool child, ProcessIdentity identity)
    : pid(pid), startTime(startTime), identity(std::move(identity)), child_(child) {}

void ProcessObject::finishLocked(int status) {
    exited_ = true;
    // A code given to TerminateProcess wins over the kill signal's status.
    exitCode_ = ReadExitNote(pid, startTime).value_or(exitCodeOf(status));
    WriteExitNote(pid, startTime, exitCode_);
    RemoveProcessRecord(pid);
}

void ProcessObject::reapLocked(bool block) {
    if (exited_)
        return;
    if (child_) {
        int status = 0;
        pid_t r;
        do
            r = ::waitpid(static_cast<pid_t>(pid), &status, block ? 0 : WNOHANG);
        while (r < 0 && errno == EINTR);
        if (r == static_cast<pid_t>(pid))
            finishLocked(status);
        else if (r < 0) { // reaped elsewhere: take what the table noted
            exited_ = true;
            exitCode_ = ReadExitNote(pid, startTime).value_or(1);
        }
        return;
    }
    if (!IsAlive(pid, startTime)) {
        exited_ = true;
        exitCode_ = ReadExitNote(pid, startTime).value_or(0);
    }
}

bool ProcessObject::HasExited() {
    std::lock_guard g(lock_);
    reapLocked(false);
    return exited_;
}

DWORD ProcessObject::ExitCode() {
    std::lock_guard g(lock_);
    reapLocked(false);
    return exitCode_;
}

DWORD ProcessObject::Wait(DWORD timeoutMs) {
    if (HasExited())
        return WAIT_OBJECT_0;
    if (timeoutMs == 0)
        return WAIT_TIMEOUT;
    if (timeoutMs == INFINITE) {
        if (child_) {
            // Wait for the exit without reaping, so that the lock is not held meanwhile.
            siginfo_t info{};
            while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
            }
        } else {
            int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
            if (fd >= 0) {
                if (IsAlive(pid, startTime)) {
                    pollfd p{fd, POLLIN, 0};
                    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
                    }
                }
                ::close(fd);
            } else {
                while (!HasExited())
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        HasExited();
        return WAIT_OBJECT_0;
    }
    ProcessWaitClock clock = currentClock();
    if (!clock.nowMs || !clock.pass) {
        WaitClock wait(timeoutMs);
        for (;;) {
            if (HasExited())
                return WAIT_OBJECT_0;
            int left = wait.RealTimeoutMs();
            if (left == 0) {
                wait.TimedOut();
                return WAIT_TIMEOUT;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 2)));
        }
    }
    ULONGLONG deadline = clock.nowMs() + timeoutMs;
    for (;;) {
        if (HasExited())
            return WAIT_OBJECT_0;
        ULONGLONG now = clock.nowMs();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        clock.pass(static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 2)));
    }
}

bool ProcessObject::Terminate(UINT code, DWORD& error) {
    std::lock_guard g(lock_);
    reapLocked(false);
    if (exited_ || (!child_ && !IsAlive(pid, startTime))) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    WriteExitNote(pid, startTime, code);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    return true;
}

std::shared_ptr<ProcessObject> ProcessObjectFor(const ProcessRecord& record, bool child) {
    static std::mutex lock;
    static std::map<std::pair<DWORD, unsigned long long>, std::weak_ptr<ProcessObject>> objects;
    std::lock_guard g(lock);
    auto key = std::make_pair(record.pid, record.startTime);
    if (auto existing = objects[key].lock())
        return existing;
    auto object = std::make_shared<ProcessObject>(record.pid, record.startTime, child, record.identity);
    objects[key] = object;
    return object;
}

std::shared_ptr<ProcessObject> ProcessFromHandle(HANDLE handle, bool& self) {
    self = handle == GetCurrentProcess();
    if (self)
        return nullptr;
    if (auto process = LookupHandleAs<ProcessObject>(handle))
        return process;
    if (auto thread = LookupHandleAs<ThreadObject>(handle))
        return thread->process;
    return nullptr;
}

} // namespace detail
} // namespace platform

using namespace platform;
using namespace platform::detail;

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

DWORD GetProcessId(HANDLE process) {
    bool self;
    auto p = ProcessFromHandle(process, self);
    if (self)
        return GetCurrentProcessId();
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return p->pid;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    bool self;
    auto p = ProcessFromHandle(process, self);
    if (!exitCode || (!p && !self)) {
        SetLastError(!exitCode ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = self ? STILL_ACTIVE : p->ExitCode();
    return TRUE;
}

namespace {
// The 8 bits Linux keeps of an exit code; -1 reads back whole (processes.h).
int HostExitStatus(UINT exitCode) { return exitCode == 0xFFFFFFFFu ? 255 : static_cast<int>(exitCode & 0xFF); }
} // namespace

// Windows ends the other threads before anything else happens; here they
// cannot be ended one by one, so nothing that they may still use is torn
// down: only the platform's exit work runs, then the process ends at once.
void ExitProcess(UINT exitCode) {
    RunProcessExitWork();
    ::_exit(HostExitStatus(exitCode));
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    bool self;
    auto p = ProcessFromHandle(process, self);
    if (self) {
        ::_exit(HostExitStatus(exitCode));
    }
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD error = 0;
    if (!p->Terminate(exitCode, error)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    if (processId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto record = ReadProcessRecord(processId);
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER); // as Windows answers for an id nobody has
        return nullptr;
    }
    bool child = record->parentPid == static_cast<DWORD>(::getpid());
    return InsertHandle(ProcessObjectFor(*record, child));
}

BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token) {
    bool self;
    auto p = ProcessFromHandle(process, self);
    if (!token || (!p && !self)) {
        SetLastError(!token ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *token = InsertHandle(std::make_shared<TokenObject>(self ? CurrentProcessIdentity() : p->identity));
    return TRUE;
}

BOOL DuplicateTokenEx(HANDLE existingToken, DWORD, LPSECURITY_ATTRIBUTES, SECURITY_IMPERSONATION_LEVEL,
                      TOKEN_TYPE, HANDLE* newToken) {
    auto token = LookupHandleAs<TokenObject>(existingToken);
    if (!token || !newToken) {
        SetLastError(!newToken ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *newToken = InsertHandle(std::make_shared<TokenObject>(token->identity));
    return TRUE;
}

BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId) {
    auto record = ReadProcessRecord(processId);
    if (!record || !sessionId) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *sessionId = record->identity.sessionId;
    return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = CurrentProcessIdentity().userName;
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *size = needed;
    return TRUE;
}
