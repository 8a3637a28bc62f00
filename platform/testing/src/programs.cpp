#include "platform_testing/programs.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "platform/handles.h"
#include "platform/machine.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"

extern char** environ;

namespace platform_testing {

bool OutOfRoom(const std::error_code& failed, const std::filesystem::path& folder) {
    if (failed == std::errc::no_space_on_device ||
        (failed.value() == EDQUOT && failed.category() == std::generic_category()))
        return true;
    // The library's own copy reports a full disk as an input/output error:
    // the disk then has no room for another block of the write.
    constexpr std::uintmax_t kFullBytes = 64 * 1024;
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    return !ec && space.available < kFullBytes;
}

void CopyOver(const std::filesystem::path& source, const std::filesystem::path& target, std::error_code& ec) {
    // One name per target: a copy a killed process left is taken by the next.
    std::filesystem::path copy = target;
    copy += ".new";
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec)
        std::filesystem::rename(copy, target, ec);
    if (ec) {
        // Looked at while the partial copy still fills the disk.
        if (OutOfRoom(ec, target.parent_path()))
            ec = std::make_error_code(std::errc::no_space_on_device);
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
    }
}

void InstallProgram(const std::string& buildName, const std::u16string& windowsPath) {
    auto source = BuildBinDir() / buildName;
    auto target = platform::HostPath(windowsPath);
    std::error_code ec;
    if (target.empty() || !std::filesystem::is_regular_file(source, ec))
        throw std::runtime_error("cannot install " + source.string());
    std::filesystem::create_directories(target.parent_path(), ec);
    // A copy, not a link: the machine refuses links.
    CopyOver(source, target, ec);
    if (ec)
        throw std::runtime_error("cannot copy " + source.string() + ": " + ec.message());
}

bool StartMachineProgram(const std::u16string& windowsPath, PROCESS_INFORMATION& process) {
    std::u16string line = u"\"" + windowsPath + u"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    process = {};
    return CreateProcessW(windowsPath.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process) != FALSE;
}

DWORD RunMachineCommand(std::u16string line) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return static_cast<DWORD>(-1);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::vector<DWORD> RunningProcesses(const std::u16string& fileName) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (platform::EqualsNoCase(entry.szExeFile, fileName))
            found.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return found;
}

std::vector<std::string> HostProcessesOfMachine(const std::filesystem::path& root) {
    const std::string named = std::string(platform::kMachineEnv) + "=" + root.string();
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(::getpid()))
            continue;
        // The parent is the field after the state, past the command name's ')'.
        std::ifstream stat(it->path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || std::strtol(line.c_str() + close + 4, nullptr, 10) == ::getpid())
            continue;
        std::ifstream in(it->path() / "environ", std::ios::binary);
        for (std::string entry; std::getline(in, entry, '\0');)
            if (entry == named) {
                std::ifstream comm(it->path() / "comm");
                std::string name;
                std::getline(comm, name);
                found.push_back(pid + " " + name);
                break;
            }
    }
    return found;
}

std::string WhatIsLeftOfRuns(const std::filesystem::path& root, std::chrono::seconds patience) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::string left;
        for (const platform::RunningProgram& program : platform::RunningMachinePrograms())
            left += platform::ToUtf8(program.image) + " (process " + std::to_string(program.processId) + "); ";
        for (const std::string& process : HostProcessesOfMachine(root))
            left += "host process " + process + "; ";
        if (left.empty() || std::chrono::steady_clock::now() > giveUp)
            return left;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

// Starts the program with its standard output and error going to the given
// files, when given.
pid_t Spawn(const std::string& buildName, std::vector<std::string> args, const std::filesystem::path* out,
            const std::filesystem::path* err) {
    std::string program = (BuildBinDir() / buildName).string();
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out)
        posix_spawn_file_actions_addopen(&actions, 1, out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err)
        posix_spawn_file_actions_addopen(&actions, 2, err->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

std::atomic<int> capturedRuns{0};

std::string ReadAndRemove(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return text;
}

} // namespace

pid_t StartBuiltProgram(const std::string& buildName, std::vector<std::string> args) {
    return Spawn(buildName, std::move(args), nullptr, nullptr);
}

int FinishBuiltProgram(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int RunBuiltProgram(const std::string& buildName, std::vector<std::string> args) {
    return FinishBuiltProgram(StartBuiltProgram(buildName, std::move(args)));
}

ProgramRun RunBuiltProgramCapturing(const std::string& buildName, std::vector<std::string> args) {
    // Outside the machine, so the program sees its folder as the test left it.
    const auto stem = std::filesystem::temp_directory_path() / ("zeruv-run-" + std::to_string(::getpid()) + "-" +
                                                                 std::to_string(++capturedRuns));
    const std::filesystem::path out = stem.string() + ".out", err = stem.string() + ".err";
    ProgramRun run;
    run.exitCode = FinishBuiltProgram(Spawn(buildName, std::move(args), &out, &err));
    run.out = ReadAndRemove(out);
    run.err = ReadAndRemove(err);
    return run;
}

ExplorerProcess::ExplorerProcess() : ExplorerProcess({platform::GetMachineSettings().userName, 1}) {}

ExplorerProcess::ExplorerProcess(const platform::ProcessIdentity& identity) {
    // Several shells run one file, which cannot be replaced while one runs.
    std::error_code ec;
    if (!std::filesystem::exists(platform::HostPath(u"C:\\Windows\\explorer.exe"), ec))
        InstallProgram("idle_program", u"C:\\Windows\\explorer.exe");
    platform::ProcessIdentity saved = platform::CurrentProcessIdentity();
    platform::SetCurrentProcessIdentity(identity);
    std::u16string line = u"C:\\Windows\\explorer.exe";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    platform::SetCurrentProcessIdentity(saved);
    if (!ok)
        throw std::runtime_error("cannot start explorer.exe");
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
}

ExplorerProcess::~ExplorerProcess() { Stop(); }

void ExplorerProcess::Stop() {
    if (!process_)
        return;
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
    process_ = nullptr;
}

} // namespace platform_testing
