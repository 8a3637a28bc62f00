// Starting a program as the user logged on at the caller's session, with the
// token of that session's shell.
#include "faxcomn/os_interface.h"
#include "os_trace.h"
#include "platform/handles.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace {

// Compared without regard to case against each process's executable name.
constexpr char16_t kShellProgram[] = u"explorer.exe";

// What a process start needs of a token: no more.
constexpr DWORD kStartTokenRights = TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY;

} // namespace

// Returns the id of the first matching shell in the caller's session, or 0. If the caller's own
// session cannot be read, no process matches.
DWORD GetProcessIdByName() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr) {
        OS_LOG_WARNING(u"CreateToolhelp32Snapshot failed: %d", GetLastError());
        return 0;
    }
    DWORD ownSession = 0;
    bool haveSession = ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) != FALSE;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot, &entry)) {
        OS_LOG_WARNING(u"Process32First failed: %d", GetLastError());
        CloseHandle(snapshot);
        return 0;
    }
    DWORD found = 0;
    do {
        // The name is bounded by MAX_PATH in case the field has no terminator.
        if (!platform::EqualsNoCase(std::u16string_view(entry.szExeFile, platform::WideLength(entry.szExeFile, MAX_PATH)),
                                    kShellProgram))
            continue;
        // Another session's shell is another user's: its desktop and profile are not the caller's.
        DWORD session = 0;
        if (haveSession && ProcessIdToSessionId(entry.th32ProcessID, &session) && session == ownSession) {
            found = entry.th32ProcessID;
            break;
        }
    } while (Process32NextW(snapshot, &entry));
    if (found == 0)
        OS_LOG_WARNING(u"GetProcessIdByName failed: %d", GetLastError());
    CloseHandle(snapshot);
    return found;
}

// Returns a new primary token with only kStartTokenRights, or null on failure; the caller closes
// it.
HANDLE DuplicateProcessToken(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        OS_LOG_WARNING(u"OpenProcess failed: %d", GetLastError());
        return nullptr;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY | TOKEN_DUPLICATE, &token)) {
        OS_LOG_WARNING(u"OpenProcessToken failed: %d", GetLastError());
        CloseHandle(process);
        return nullptr;
    }
    HANDLE primary = nullptr;
    // Made a primary token because CreateProcessAsUserW takes one.
    if (!DuplicateTokenEx(token, kStartTokenRights, nullptr, SecurityImpersonation, TokenPrimary, &primary)) {
        OS_LOG_WARNING(u"DuplicateTokenEx failed: %d", GetLastError());
        primary = nullptr;
    }
    CloseHandle(token);
    CloseHandle(process);
    return primary;
}

BOOL CreateProcessAsUserMode(LPCWSTR applicationName, LPWSTR commandLine, STARTUPINFOW& startup,
                             PROCESS_INFORMATION& process) {
    DWORD shell = GetProcessIdByName();
    if (shell == 0)
        return FALSE;
    HANDLE token = DuplicateProcessToken(shell);
    if (token == nullptr)
        return FALSE;
    // No handles are inherited, and the environment and current directory are the caller's. On
    // success, the caller owns the handles in process.
    BOOL started = CreateProcessAsUserW(token, applicationName, commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    // Saved before CloseHandle can overwrite it, then restored so the caller reads the start's own
    // error.
    DWORD error = GetLastError();
    CloseHandle(token);
    if (!started) {
        OS_LOG_WARNING(u"CreateProcessAsUser failed: %d", error);
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
