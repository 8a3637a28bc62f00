#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/handoff.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "files/files_internal.h"
#include "files/stream_object.h"
#include "process_internal.h"

extern char** environ;

namespace platform::detail {
namespace {

bool hasFolder(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

bool hasExtension(std::u16string_view name) {
    auto slash = name.find_last_of(u"\\/");
    auto dot = name.rfind(u'.');
    return dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash);
}

std::u16string folderOf(std::u16string_view path) {
    auto slash = path.find_last_of(u'\\');
    return std::u16string(slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash));
}

// `normalized` is a normalized path. The look-up reports what it saw there,
// so a missing candidate costs no further call.
bool isRegularFile(const std::u16string& normalized, std::filesystem::path& host) {
    DWORD error;
    struct stat st {};
    bool exists = false;
    return files::ResolveNormalized(normalized, host, error, &st, &exists) && exists && S_ISREG(st.st_mode);
}

// A program is a Linux executable: the ELF signature and an execute bit.
bool isExecutable(const std::filesystem::path& host) {
    std::ifstream in(host, std::ios::binary);
    char magic[4] = {};
    if (!in.read(magic, 4) || std::memcmp(magic, "\x7f" "ELF", 4) != 0)
        return false;
    return ::access(host.c_str(), X_OK) == 0;
}

// The program named at the start of a command line. Unquoted names with
// blanks are tried at each blank, shortest first, as Windows does.
bool findProgramOfCommandLine(std::u16string_view line, std::u16string& program, DWORD& error) {
    if (!line.empty() && line[0] == u'"') {
        auto close = line.find(u'"', 1);
        return SearchMachineFile(line.substr(1, close == std::u16string_view::npos ? close : close - 1), u".exe",
                                 program, error);
    }
    std::size_t end = 0;
    error = ERROR_FILE_NOT_FOUND;
    for (;;) {
        end = line.find_first_of(u" \t", end);
        std::u16string_view candidate = line.substr(0, end);
        DWORD candidateError;
        if (!candidate.empty() && SearchMachineFile(candidate, u".exe", program, candidateError))
            return true;
        if (end == std::u16string_view::npos)
            return false;
        ++end;
    }
}

void setVar(std::vector<std::string>& env, const char* name, const std::string& value) {
    std::string prefix = std::string(name) + "=";
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(prefix); });
    env.push_back(prefix + value);
}

} // namespace

bool SearchMachineFile(std::u16string_view name, std::u16string_view extension, std::u16string& found, DWORD& error,
                       std::filesystem::path* foundHost) {
    std::u16string file(name);
    if (!file.empty() && file.back() == u'.')
        file.pop_back(); // a trailing dot means "no extension"
    else if (!hasExtension(file))
        file += extension;
    if (file.empty()) {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    std::vector<std::u16string> candidates;
    if (hasFolder(file)) {
        candidates.push_back(file);
    } else {
        for (const auto& dir : {folderOf(CurrentProgramPath()), CurrentDirectory(), std::u16string(u"C:\\Windows\\System32"),
                                std::u16string(u"C:\\Windows")})
            if (!dir.empty())
                candidates.push_back(dir + (dir.back() == u'\\' ? u"" : u"\\") + file);
    }
    error = ERROR_FILE_NOT_FOUND;
    for (const auto& candidate : candidates) {
        std::u16string normalized;
        DWORD e;
        if (!NormalizeWindowsPath(candidate, normalized, e)) {
            error = e;
            continue;
        }
        std::filesystem::path host;
        if (isRegularFile(normalized, host)) {
            found = normalized;
            if (foundHost)
                *foundHost = std::move(host);
            return true;
        }
    }
    return false;
}

bool StartProgram(const StartRequest& request, PROCESS_INFORMATION& info, DWORD& error) {
    std::u16string program;
    std::filesystem::path host = request.hostProgram;
    if (!host.empty()) {
        program = request.application;
    } else if (!request.application.empty()) {
        if (!SearchMachineFile(request.application, u"", program, error))
            return false;
    } else if (!findProgramOfCommandLine(request.commandLine, program, error)) {
        return false;
    }
    if (host.empty() && !ResolveWindowsPath(program, host, error))
        return false;
    if (!isExecutable(host)) {
        error = ERROR_BAD_EXE_FORMAT;
        return false;
    }
    std::u16string directory = CurrentDirectory();
    if (!request.currentDirectory.empty()) {
        std::filesystem::path dirHost;
        std::error_code ec;
        if (!NormalizeWindowsPath(request.currentDirectory, directory, error) ||
            !ResolveWindowsPath(directory, dirHost, error) || !std::filesystem::is_directory(dirHost, ec)) {
            error = ERROR_DIRECTORY;
            return false;
        }
    }
    std::u16string commandLine = request.commandLine.empty() ? program : request.commandLine;

    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        env.emplace_back(*e);
    setVar(env, kMachineEnv, MachineRoot().string());
    setVar(env, "ZERUV_CWD", ToUtf8(directory));
    setVar(env, kCommandLineEnv, ToUtf8(commandLine));
    setVar(env, kImageEnv, ToUtf8(program));
    setVar(env, kUserEnv, ToUtf8(request.identity.userName));
    setVar(env, kSessionEnv, std::to_string(request.identity.sessionId));
    std::erase_if(env, [](const std::string& e) { return e.starts_with(std::string(kShowEnv) + "="); });
    if (request.show)
        env.push_back(std::string(kShowEnv) + "=" + std::to_string(*request.show));
    // The program ends with the run that started it (process_job.cpp).
    const pid_t job = JobForStartedProgram();
    std::erase_if(env, [](const std::string& e) { return e.starts_with(std::string(kJobEnv) + "="); });
    if (job > 0)
        env.push_back(std::string(kJobEnv) + "=" + std::to_string(job));

    // Linux arguments as the shell would split the line, for programs that read them.
    std::vector<std::string> args{host.string()};
    auto split = SplitCommandLine(commandLine);
    for (std::size_t k = 1; k < split.size(); ++k)
        args.push_back(ToUtf8(split[k]));
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // The child may read at once what this thread wrote.
    BeforeHandoff();
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (request.standardStreams) {
        for (int slot = 0; slot < 3; ++slot) {
            int fd = (*request.standardStreams)[slot];
            if (fd >= 0)
                ::posix_spawn_file_actions_adddup2(&actions, fd, slot); // the copy is not close-on-exec
            else
                ::posix_spawn_file_actions_addopen(&actions, slot, "/dev/null", O_RDWR, 0);
        }
    }
    // The platform ignores SIGPIPE for its pipes; a started program gets the default back.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (job > 0 && job != ::getpgrp()) {
        ::posix_spawnattr_setpgroup(&attributes, job);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    ::posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, host.c_str(), &actions, &attributes, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : rc == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        return false;
    }
    ProcessRecord record;
    record.pid = static_cast<DWORD>(pid);
    record.parentPid = static_cast<DWORD>(::getpid());
    // A child that has already ended has no start tick left; key it by 0.
    record.startTime = HostStartTime(pid).value_or(0);
    record.image = program;
    record.identity = request.identity;
    record.job = static_cast<DWORD>(job);
    if (record.startTime)
        WriteProcessRecord(record);
    auto process = ProcessObjectFor(record, true);
    info.hProcess = InsertHandle(process);
    info.hThread = InsertHandle(std::make_shared<ThreadObject>(process));
    info.dwProcessId = record.pid;
    info.dwThreadId = record.pid;
    return true;
}

} // namespace platform::detail

namespace {

// The descriptor a started program gets for one standard handle: only an
// inheritable handle passes, and only with inheritance asked for.
int inheritedDescriptor(HANDLE handle, BOOL inheritHandles) {
    DWORD flags = 0;
    if (!inheritHandles || !platform::HandleFlags(handle, flags) || !(flags & HANDLE_FLAG_INHERIT))
        return -1;
    return platform::files::HostDescriptorOf(handle);
}

BOOL createProcess(const platform::ProcessIdentity& identity, LPCWSTR applicationName, LPWSTR commandLine,
                   BOOL inheritHandles, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                   LPPROCESS_INFORMATION processInformation) {
    if (!processInformation || (!applicationName && (!commandLine || !*commandLine)) || environment) {
        // Another environment block than the caller's is not supported.
        SetLastError(environment ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::detail::StartRequest request;
    request.application = applicationName ? applicationName : u"";
    request.commandLine = commandLine ? commandLine : u"";
    request.currentDirectory = currentDirectory ? currentDirectory : u"";
    request.identity = identity;
    if (startupInfo && (startupInfo->dwFlags & STARTF_USESHOWWINDOW))
        request.show = startupInfo->wShowWindow;
    if (startupInfo && (startupInfo->dwFlags & STARTF_USESTDHANDLES))
        request.standardStreams = std::array<int, 3>{inheritedDescriptor(startupInfo->hStdInput, inheritHandles),
                                                     inheritedDescriptor(startupInfo->hStdOutput, inheritHandles),
                                                     inheritedDescriptor(startupInfo->hStdError, inheritHandles)};
    DWORD error = 0;
    PROCESS_INFORMATION info{};
    if (!platform::detail::StartProgram(request, info, error)) {
        SetLastError(error);
        return FALSE;
    }
    *processInformation = info;
    return TRUE;
}

} // namespace

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
    return createProcess(platform::CurrentProcessIdentity(), applicationName, commandLine, inheritHandles, environment,
                         currentDirectory, startupInfo, processInformation);
}

BOOL CreateProcessAsUserW(HANDLE token, LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                          LPSECURITY_ATTRIBUTES, BOOL inheritHandles, DWORD, LPVOID environment, LPCWSTR currentDirectory,
                          LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation) {
    auto tokenObject = platform::LookupHandleAs<platform::detail::TokenObject>(token);
    if (!tokenObject) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return createProcess(tokenObject->identity, applicationName, commandLine, inheritHandles, environment, currentDirectory,
                         startupInfo, processInformation);
}
