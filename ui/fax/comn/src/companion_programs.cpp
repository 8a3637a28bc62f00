// The command lines of the address book and the fax monitor, and their start.
#include "faxcomn/os_interface.h"
#include "os_trace.h"
#include "platform/handles.h"

namespace {

// The buffer has one character more than the size handed to the spooler (260 characters, 520
// bytes), so its zeroed last character always ends the string.
constexpr DWORD kDriverDirectoryChars = 260;

// "<printer driver directory>\3", where the companion programs lie.
bool ProgramFolder(std::u16string& folder) {
    WCHAR directory[kDriverDirectoryChars + 1] = {};
    DWORD needed = 0;
    // Level 1 on the local server and the current environment; no folder is formed when the call
    // fails.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory),
                                    kDriverDirectoryChars * sizeof(WCHAR), &needed)) {
        OS_LOG_WARNING(u"GetPriterDriverDir failed!");
        return false;
    }
    // The programs lie in a subfolder "3": a directory "D" gives "D\3".
    folder = std::u16string(directory) + u"\\3";
    return true;
}

// Takes pName of the level-1 record; fails when the record cannot be read or has no name.
bool PrinterName(HANDLE printer, std::u16string& name) {
    auto info = GetPrinterInfo1(printer);
    if (!info || info->pName == nullptr) {
        OS_LOG_WARNING(u"GetPrinterName failed!");
        return false;
    }
    name = info->pName;
    return true;
}

// Starts the program as the logged-on user, else as the caller. The program
// is named apart from its command line, so that no blank in its path can
// make another program run; the command line goes over unchanged.
bool StartCompanion(const CompanionCommand& command, WORD show, PROCESS_INFORMATION& process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    // CreateProcessW may write into the command line buffer, so a copy is passed, and the copy is
    // reset before the second attempt.
    std::u16string line = command.commandLine; // the callee may write into it
    if (CreateProcessAsUserMode(command.application.c_str(), line.data(), startup, process))
        return true;
    OS_LOG_WARNING(u"CreateProcessAsUserMode: %s failed! err: %d", command.commandLine, GetLastError());
    line = command.commandLine;
    // The fallback starts the program with the caller's own token, inheriting no handles, with the
    // caller's environment and working directory.
    if (CreateProcessW(command.application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process))
        return true;
    OS_LOG_WARNING(u"CreateProcess: %s failed! err: %d", command.commandLine, GetLastError());
    return false;
}

void CloseProcess(PROCESS_INFORMATION& process) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace

BOOL BuildFaxContactsCommand(HANDLE printer, LPCWSTR jobId, int resolutionIndex, int paperIndex,
                             CompanionCommand& command) {
    std::u16string folder, name;
    if (!ProgramFolder(folder) || !PrinterName(printer, name))
        return FALSE;
    std::u16string address;
    // For a network port whose address cannot be read, the last argument is just "-".
    if (GetPortType(printer) == kPortNetwork)
        GetPortAddress(printer, address); // unreadable: the field stays empty
    else
        address = u"USB";
    command.application = folder + u"\\" + kFaxContactsProgram;
    // Folder "F", printer "P", resolution 1, paper 2, job "12" and a USB port give
    // "F\FaxContacts.exe -P -1 -2 -12 -USB"; a null job id leaves that field empty. The printer
    // name is not quoted here.
    command.commandLine = platform::Format(u"%s\\%s -%s -%d -%d -%s -%s", folder, kFaxContactsProgram, name,
                                           resolutionIndex, paperIndex, jobId ? jobId : u"", address);
    return TRUE;
}

BOOL BuildFaxWatchCommand(HANDLE printer, CompanionCommand& command) {
    std::u16string folder, name;
    if (!ProgramFolder(folder) || !PrinterName(printer, name))
        return FALSE;
    command.application = folder + u"\\" + kFaxWatchProgram;
    // Folder "F" and printer "P" give "F\FaxWatch.exe -"P" -49", the name quoted so blanks in it
    // stay one argument.
    command.commandLine =
        platform::Format(u"%s\\%s -\"%s\" -%d", folder, kFaxWatchProgram, name, kFaxWatchOversizeMessage);
    return TRUE;
}

BOOL CallFaxContacts(HANDLE printer, LPCWSTR jobId, int resolutionIndex, int paperIndex) {
    CompanionCommand command;
    if (!BuildFaxContactsCommand(printer, jobId, resolutionIndex, paperIndex, command))
        return FALSE;
    OS_LOG_INFO(u"call faxcontacts with cmd: %s", command.commandLine);
    PROCESS_INFORMATION process{};
    if (!StartCompanion(command, SW_SHOWNORMAL, process))
        return FALSE;
    // The address book decides for itself how long the user takes.
    if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_FAILED) {
        OS_LOG_WARNING(u"WaitForSingleObject failed : %d", GetLastError());
    } else {
        DWORD exitCode = 0;
        // Exit code 0 means OK and 2 Cancel; any code, as well as a failed wait, still gives TRUE
        // because the program ran.
        GetExitCodeProcess(process.hProcess, &exitCode);
        if (exitCode == 0)
            OS_LOG_INFO(u"FaxContacts return OK!");
        else if (exitCode == 2)
            OS_LOG_INFO(u"FaxContacts return Cancel!");
        else
            OS_LOG_INFO(u"FaxContacts return unknown code\uFF1A%d", static_cast<LONG>(exitCode));
    }
    // The handles are closed on both paths of the wait, once the program has been started.
    CloseProcess(process);
    return TRUE;
}

void CallFaxWatch(HANDLE printer) {
    CompanionCommand command;
    if (!BuildFaxWatchCommand(printer, command))
        return;
    OS_LOG_INFO(u"call faxWatch with cmd: %s", command.commandLine);
    PROCESS_INFORMATION process{};
    // The handles are closed at once; the monitor keeps running on its own.
    if (StartCompanion(command, SW_SHOW, process))
        CloseProcess(process);
}
