/*
 * Emulates the shell's launch calls inside the machine. ShellExecuteW resolves the file against
 * the machine's drives, starts .exe and batch files through StartProgram, and appends each
 * accepted request to the machine's shell request log. Web addresses and other files are logged
 * but not opened, and ShellRequests reads the log back. WinExec passes its command line straight
 * to StartProgram without resolving it first. Log fields are written with HexOf, so tabs or
 * newlines inside a field never split a line.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/codepages.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "process_internal.h"

namespace platform {
namespace detail {
namespace {

// Creates the shell folder under the machine root on every call and ignores any error, so a
// failure shows up only when the log is opened.
std::filesystem::path requestLog() {
    auto dir = MachineRoot() / "shell";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir / "requests.log";
}

// Anything containing "://" counts as an address, so both http and file URLs take the logging
// path. The mailto prefix check is case-sensitive.
bool isWebAddress(std::u16string_view file) {
    return file.find(u"://") != std::u16string_view::npos || file.substr(0, 7) == u"mailto:";
}

// Compares the tail case-insensitively, so "SETUP.EXE" matches ".exe". A path shorter than the
// extension never matches.
bool hasExtension(std::u16string_view path, std::u16string_view extension) {
    return path.size() >= extension.size() && EqualsNoCase(path.substr(path.size() - extension.size()), extension);
}

bool isProgram(std::u16string_view path) { return hasExtension(path, u".exe"); }
bool isBatch(std::u16string_view path) { return hasExtension(path, u".bat") || hasExtension(path, u".cmd"); }

// The machine's batch interpreter, beside the platform library.
std::filesystem::path batchInterpreter() {
    // dladdr on this function's own address names the shared object that contains it, and the
    // interpreter is looked for beside that file. If dladdr fails, the path is empty.
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&batchInterpreter), &info) || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path() / "zeruv-batch";
}

// ShellExecute results of 32 or less carry the error.
HINSTANCE shellResult(UINT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

// Passes the four error codes the shell also uses straight through and maps a bad executable to
// ERROR_BAD_FORMAT. Every other failure becomes SE_ERR_ACCESSDENIED, so the result always stays at
// 32 or less.
UINT_PTR shellErrorOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_FORMAT:
        return error;
    case ERROR_BAD_EXE_FORMAT:
        return ERROR_BAD_FORMAT;
    default:
        return SE_ERR_ACCESSDENIED;
    }
}

} // namespace

// A line holds five tab-separated fields: four hex-encoded strings and the show command in
// decimal. If the log cannot be opened, the request is dropped silently.
void AppendShellRequest(const ShellRequest& r) {
    std::string line = HexOf(r.verb) + "\t" + HexOf(r.file) + "\t" + HexOf(r.parameters) + "\t" +
                       HexOf(r.directory) + "\t" + std::to_string(r.showCommand) + "\n";
    // One write to a file opened for appending: lines of several processes never interleave.
    int fd = ::open(requestLog().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

} // namespace detail

// A missing log gives an empty list. Lines with fewer than five fields are skipped rather than
// ending the read.
std::vector<ShellRequest> ShellRequests() {
    std::vector<ShellRequest> out;
    std::ifstream in(detail::requestLog());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string verb, file, parameters, directory, show;
        if (!std::getline(fields, verb, '\t') || !std::getline(fields, file, '\t') ||
            !std::getline(fields, parameters, '\t') || !std::getline(fields, directory, '\t') ||
            !std::getline(fields, show))
            continue;
        out.push_back({detail::FromHex(verb), detail::FromHex(file), detail::FromHex(parameters),
                       detail::FromHex(directory), static_cast<INT>(std::strtol(show.c_str(), nullptr, 10))});
    }
    return out;
}

} // namespace platform

using namespace platform;

// Null string arguments are treated as empty strings. Only "open" or an empty verb is accepted.
HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCommand) {
    ShellRequest request{verb ? verb : u"", file ? file : u"", parameters ? parameters : u"",
                         directory ? directory : u"", showCommand};
    if (!request.verb.empty() && !EqualsNoCase(request.verb, u"open")) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return detail::shellResult(SE_ERR_NOASSOC);
    }
    if (request.file.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return detail::shellResult(SE_ERR_FNF);
    }
    // Addresses are recorded without being checked or opened, and the result reports success.
    if (detail::isWebAddress(request.file)) {
        detail::AppendShellRequest(request);
        return detail::shellResult(42);
    }
    std::u16string lookup = request.file;
    // The first character can be read safely because an empty file was rejected above. A path with
    // a drive colon or a leading slash of either kind is used as it is.
    bool relative = lookup.find_first_of(u":") == std::u16string::npos && lookup[0] != u'\\' && lookup[0] != u'/';
    if (relative && !request.directory.empty())
        lookup = request.directory + u"\\" + lookup;
    std::u16string path;
    DWORD error = 0;
    if (!detail::SearchMachineFile(lookup, u"", path, error)) {
        SetLastError(error);
        return detail::shellResult(detail::shellErrorOf(error));
    }
    // Only programs and batch files are started. A document is resolved and logged, nothing more.
    if (detail::isProgram(path) || detail::isBatch(path)) {
        detail::StartRequest start;
        start.application = path;
        // The path is quoted so spaces in it survive, and the parameters follow after one space.
        start.commandLine = u"\"" + path + u"\"" + (request.parameters.empty() ? u"" : u" " + request.parameters);
        if (detail::isBatch(path)) {
            // Run by the command interpreter, as the shell's association does.
            start.hostProgram = detail::batchInterpreter();
            start.application = u"C:\\Windows\\System32\\cmd.exe";
            start.commandLine = start.application + u" /c " + start.commandLine;
        }
        start.currentDirectory = request.directory;
        start.identity = CurrentProcessIdentity();
        start.show = static_cast<WORD>(showCommand);
        PROCESS_INFORMATION info{};
        if (!detail::StartProgram(start, info, error)) {
            SetLastError(error);
            return detail::shellResult(detail::shellErrorOf(error));
        }
        // Both handles are closed at once because ShellExecuteW returns no process handle to the
        // caller.
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    // The log records the resolved path, not the name the caller passed.
    request.file = path;
    detail::AppendShellRequest(request);
    return detail::shellResult(42);
}

// An empty or null command line fails with ERROR_FILE_NOT_FOUND, and that value is also returned
// as the result.
UINT WinExec(LPCSTR commandLine, UINT showCommand) {
    if (!commandLine || !*commandLine) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ERROR_FILE_NOT_FOUND;
    }
    detail::StartRequest start;
    start.commandLine = AnsiToWide(commandLine);
    start.identity = CurrentProcessIdentity();
    start.show = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION info{};
    DWORD error = 0;
    if (!detail::StartProgram(start, info, error)) {
        SetLastError(error);
        return static_cast<UINT>(detail::shellErrorOf(error));
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 33; // above 31 means started
}
