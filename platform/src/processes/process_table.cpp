/*
 * Keeps a table of the machine's processes as files in the machine root's proc folder, one per
 * pid, each holding key=value lines replaced atomically. A record counts only while the host
 * process with that pid still has the start time read from /proc; a stale record is deleted when
 * it is read. LiveProcessRecords refreshes this process's own record before listing, and Toolhelp
 * snapshots copy that list. Exit notes are keyed by pid and start time, so they outlive the
 * record. The file also caches the current identity and program path, and machine reset hooks
 * clear both caches.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "process_internal.h"

namespace platform {
namespace detail {
namespace {

// Creates the folder on each call and ignores errors, so callers can read or write in it at once.
std::filesystem::path tableDir() {
    auto dir = MachineRoot() / "proc";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// The file name is the bare decimal pid, which is how LiveProcessRecords tells records from other
// files.
std::filesystem::path recordPath(DWORD pid) { return tableDir() / std::to_string(pid); }

// Writes through a temporary file and a rename, so a reader never sees half a record.
void writeAtomically(const std::filesystem::path& path, const std::string& text) {
    // The host pid in the temporary name keeps two processes that write the same record from
    // sharing one temporary file.
    auto tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            return;
    }
    std::error_code ec;
    // Renaming over the target replaces it in one step. An error is ignored and leaves the old
    // record in place.
    std::filesystem::rename(tmp, path, ec);
}

// Lines without '=' and unknown keys are ignored, and numeric fields other than start fall back to
// 0. A record is rejected only when start is missing or not entirely digits: for "start=12x", end
// points at 'x', so it fails.
std::optional<ProcessRecord> parseRecord(DWORD pid, const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    ProcessRecord r;
    r.pid = pid;
    std::string line;
    bool haveStart = false;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        char* end = nullptr;
        if (key == "start") {
            r.startTime = std::strtoull(value.c_str(), &end, 10);
            haveStart = end && *end == 0 && !value.empty();
        } else if (key == "parent")
            r.parentPid = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "image")
            r.image = FromHex(value);
        else if (key == "user")
            r.identity.userName = FromHex(value);
        else if (key == "session")
            r.identity.sessionId = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "job")
            r.job = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
    }
    if (!haveStart)
        return std::nullopt;
    return r;
}

} // namespace

// Each UTF-16 unit becomes four lowercase hex digits, high nibble first: u"A" gives "0041" and
// u"\t" gives "0009", so the output never contains a tab or newline.
std::string HexOf(std::u16string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char16_t c : text)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(c >> shift) & 0xF];
    return out;
}

// Decoding stops at the first character that is not a digit or a lowercase a–f letter and keeps
// the units read so far. Uppercase digits are rejected, and one to three trailing characters are
// ignored.
std::u16string FromHex(std::string_view hex) {
    std::u16string out;
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
        char16_t c = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char h = hex[i + k];
            int v = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
            if (v < 0)
                return out;
            c = static_cast<char16_t>((c << 4) | v);
        }
        out += c;
    }
    return out;
}

// The command name before the fields may hold spaces and parentheses, so
// they follow the last ')'.
std::optional<std::istringstream> HostStatFields(pid_t pid) {
    // If the file is missing or unreadable, the process is treated as gone.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return std::nullopt;
    auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    return std::istringstream(stat.substr(close + 1));
}

// A zombie or dead process yields no start time, so IsAlive treats it as exited even before it is
// reaped.
std::optional<unsigned long long> HostStartTime(pid_t pid) {
    std::optional<std::istringstream> stat = HostStatFields(pid);
    if (!stat)
        return std::nullopt;
    std::istringstream& fields = *stat;
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X" || state == "x")
        return std::nullopt;
    std::string field;
    // Skips the 18 fields after the state; the next one is read as the start time.
    for (int i = 0; i < 18 && fields >> field; ++i) {
    }
    unsigned long long start = 0;
    if (!(fields >> start))
        return std::nullopt;
    return start;
}

// A reused pid belongs to a process with a different start time, so an old record never matches
// the new process.
bool IsAlive(DWORD pid, unsigned long long startTime) {
    auto now = HostStartTime(static_cast<pid_t>(pid));
    return now && *now == startTime;
}

// String fields are hex-encoded so that a '=' or newline inside a name cannot break the key=value
// lines.
void WriteProcessRecord(const ProcessRecord& r) {
    std::ostringstream text;
    text << "start=" << r.startTime << "\nparent=" << r.parentPid << "\nimage=" << HexOf(r.image)
         << "\nuser=" << HexOf(r.identity.userName) << "\nsession=" << r.identity.sessionId << "\njob=" << r.job
         << "\n";
    writeAtomically(recordPath(r.pid), text.str());
}

void RemoveProcessRecord(DWORD pid) {
    std::error_code ec;
    std::filesystem::remove(recordPath(pid), ec);
}

// This process's own record is always built fresh rather than read from disk.
std::optional<ProcessRecord> ReadProcessRecord(DWORD pid) {
    if (pid == static_cast<DWORD>(::getpid()))
        return OwnProcessRecord();
    auto record = parseRecord(pid, recordPath(pid));
    // A record whose host process has ended or been replaced is deleted here, so the table cleans
    // itself as it is read.
    if (record && !IsAlive(pid, record->startTime)) {
        RemoveProcessRecord(pid);
        return std::nullopt;
    }
    return record;
}

// If /proc cannot be read, the start time is 0.
ProcessRecord OwnProcessRecord() {
    ProcessRecord r;
    r.pid = static_cast<DWORD>(::getpid());
    r.parentPid = static_cast<DWORD>(::getppid());
    r.startTime = HostStartTime(::getpid()).value_or(0);
    r.image = CurrentProgramPath();
    r.identity = CurrentProcessIdentity();
    r.job = static_cast<DWORD>(JobOfThisProcess());
    return r;
}

// Compares device and inode, so different paths to the same file still match. Records whose image
// does not resolve to a host path, or whose file cannot be stat'ed, are skipped.
bool IsProgramOfLiveProcess(unsigned long long device, unsigned long long inode) {
    for (const ProcessRecord& record : LiveProcessRecords()) {
        std::filesystem::path host;
        DWORD error = 0;
        struct stat st {};
        if (ResolveWindowsPath(record.image, host, error) && ::stat(host.c_str(), &st) == 0 &&
            static_cast<unsigned long long>(st.st_dev) == device && static_cast<unsigned long long>(st.st_ino) == inode)
            return true;
    }
    return false;
}

// Writes the own record first so that other processes listing at the same time see this one. Names
// with anything but digits are skipped, such as temporary files and exit notes like "12-345.exit".
// The result is sorted by pid.
std::vector<ProcessRecord> LiveProcessRecords() {
    std::vector<ProcessRecord> out;
    ProcessRecord self = OwnProcessRecord();
    WriteProcessRecord(self);
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(tableDir(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        DWORD pid = static_cast<DWORD>(std::strtoul(name.c_str(), nullptr, 10));
        if (pid == self.pid) {
            out.push_back(self);
            continue;
        }
        if (auto record = ReadProcessRecord(pid))
            out.push_back(std::move(*record));
    }
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.pid < b.pid; });
    return out;
}

// Keying the note by start time as well as pid means a later process with the same pid never reads
// this exit code.
void WriteExitNote(DWORD pid, unsigned long long startTime, DWORD code) {
    writeAtomically(tableDir() / (std::to_string(pid) + "-" + std::to_string(startTime) + ".exit"),
                    std::to_string(code));
}

// If there is no note, or its text is not a number, the result is empty.
std::optional<DWORD> ReadExitNote(DWORD pid, unsigned long long startTime) {
    std::ifstream in(tableDir() / (std::to_string(pid) + "-" + std::to_string(startTime) + ".exit"));
    unsigned long long code;
    if (!(in >> code))
        return std::nullopt;
    return static_cast<DWORD>(code);
}

} // namespace detail

namespace {

// The processes running a program file of the machine, whoever started
// them: a program started by hand from its folder belongs to no run, yet it
// runs in the machine and holds its file all the same.
std::vector<RunningProgram> ProgramsRunningFromTheMachine() {
    std::error_code ec;
    // Resolving symlinks makes the drives path comparable with the resolved targets of
    // /proc/<pid>/exe. If that fails, the list is empty.
    const std::filesystem::path drives = std::filesystem::weakly_canonical(MachineRoot() / "fs", ec);
    std::vector<RunningProgram> programs;
    if (ec)
        return programs;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code unreadable;
        std::string exe = std::filesystem::read_symlink(it->path() / "exe", unreadable).string();
        // A program whose file was replaced while it ran still runs it.
        constexpr std::string_view kReplaced = " (deleted)";
        if (exe.ends_with(kReplaced))
            exe.resize(exe.size() - kReplaced.size());
        // lexically_relative returns an empty path or one starting with ".." for an executable
        // outside the drives, so such processes are skipped.
        const std::filesystem::path relative = std::filesystem::path(exe).lexically_relative(drives);
        if (unreadable || exe.empty() || relative.empty() || relative.native().starts_with(".."))
            continue;
        const DWORD processId = static_cast<DWORD>(std::strtoul(pid.c_str(), nullptr, 10));
        // The parent is the field after the state.
        DWORD parent = 0;
        if (std::optional<std::istringstream> stat = detail::HostStatFields(static_cast<pid_t>(processId))) {
            std::string state;
            // If the state or parent cannot be parsed, the parent is left at 0.
            if (!(*stat >> state >> parent))
                parent = 0;
        }
        // The Windows path is rebuilt from the drive-relative part, so it matches what
        // WindowsPathOf gives for files in the machine.
        programs.push_back({processId, WindowsPathOf(MachineRoot() / "fs" / relative), parent});
    }
    return programs;
}

} // namespace

// Records with job 0 are left out of the first pass. The /proc scan then adds only pids not
// already listed, so a record's image and parent win over the scan for the same process.
std::vector<RunningProgram> RunningMachinePrograms() {
    std::vector<RunningProgram> programs;
    for (const detail::ProcessRecord& record : detail::LiveProcessRecords())
        if (record.job != 0)
            programs.push_back({record.pid, record.image, record.parentPid});
    for (RunningProgram& program : ProgramsRunningFromTheMachine())
        if (std::none_of(programs.begin(), programs.end(),
                         [&](const RunningProgram& known) { return known.processId == program.processId; }))
            programs.push_back(std::move(program));
    std::sort(programs.begin(), programs.end(),
              [](const RunningProgram& a, const RunningProgram& b) { return a.processId < b.processId; });
    return programs;
}

namespace {

std::mutex g_identityLock;
// The identity cached by CurrentProcessIdentity or SetCurrentProcessIdentity, cleared by the reset
// hook so the next call rebuilds it.
std::optional<ProcessIdentity> g_identity;
int g_identityHook = AddMachineResetHook([] {
    std::lock_guard g(g_identityLock);
    g_identity.reset();
});

// The Windows path of the program's file, which depends only on the machine.
std::mutex g_programPathLock;
std::optional<std::u16string> g_programPath;
int g_programPathHook = AddMachineResetHook([] {
    std::lock_guard g(g_programPathLock);
    g_programPath.reset();
});

} // namespace

// The environment overrides apply only when they are non-empty. Otherwise the user comes from
// machine settings and the session defaults to 1. The result is cached until a machine reset.
ProcessIdentity CurrentProcessIdentity() {
    std::lock_guard g(g_identityLock);
    if (!g_identity) {
        ProcessIdentity id;
        const char* user = std::getenv(detail::kUserEnv);
        const char* session = std::getenv(detail::kSessionEnv);
        id.userName = user && *user ? ToUtf16(user) : GetMachineSettings().userName;
        id.sessionId = session && *session ? static_cast<DWORD>(std::strtoul(session, nullptr, 10)) : 1;
        g_identity = id;
    }
    return *g_identity;
}

// Rewrites this process's record after changing the identity, so other processes reading the table
// see the new user.
void SetCurrentProcessIdentity(const ProcessIdentity& identity) {
    {
        std::lock_guard g(g_identityLock);
        g_identity = identity;
    }
    detail::WriteProcessRecord(detail::OwnProcessRecord());
}

// A non-empty image environment variable wins over the lookup and is not cached.
std::u16string CurrentProgramPath() {
    const char* image = std::getenv(detail::kImageEnv);
    if (image && *image)
        return ToUtf16(image);
    // The program's file is the one the process started from, as the
    // loader recorded it: read once, and its Windows path worked out once
    // per machine, not at every call.
    static const auto [exe, ec] = [] {
        std::error_code error;
        auto path = std::filesystem::read_symlink("/proc/self/exe", error);
        return std::pair{path, error};
    }();
    std::lock_guard g(g_programPathLock);
    if (!g_programPath) {
        // If the executable lies outside the machine, the path falls back to System32 plus the
        // host file name, so /usr/bin/tool becomes C:\Windows\System32\tool.
        std::u16string inside = ec ? std::u16string() : WindowsPathOf(exe);
        g_programPath = !inside.empty() ? inside
                                        : u"C:\\Windows\\System32\\" +
                                              ToUtf16(ec ? std::string("unknown.exe") : exe.filename().string());
    }
    return *g_programPath;
}

} // namespace platform

// --- Toolhelp snapshots ------------------------------------------------------

namespace {

// Holds a copy of the process list taken when the snapshot was created, plus a cursor for
// Process32FirstW and Process32NextW.
class SnapshotObject : public platform::KernelObject {
public:
    std::vector<platform::detail::ProcessRecord> records;
    std::size_t next = 0;
};

// first resets the cursor; the Next calls advance it until ERROR_NO_MORE_FILES.
BOOL fillEntry(HANDLE snapshot, PROCESSENTRY32W* entry, bool first) {
    auto snap = platform::LookupHandleAs<SnapshotObject>(snapshot);
    if (!snap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Callers must set dwSize to at least the full structure size, or the call fails with
    // ERROR_BAD_LENGTH.
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (first)
        snap->next = 0;
    if (snap->next >= snap->records.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const auto& r = snap->records[snap->next++];
    // The entry is zeroed but keeps the caller's dwSize, so a larger caller structure keeps its
    // stated size.
    DWORD size = entry->dwSize;
    *entry = PROCESSENTRY32W{};
    entry->dwSize = size;
    entry->cntThreads = 1;
    entry->th32ProcessID = r.pid;
    entry->th32ParentProcessID = r.parentPid;
    entry->pcPriClassBase = 8; // normal priority
    // The table shows the program's file name, without its folder.
    std::u16string_view image = r.image;
    auto slash = image.find_last_of(u"\\/");
    std::u16string_view name = slash == std::u16string_view::npos ? image : image.substr(slash + 1);
    // Longer names are truncated to MAX_PATH − 1 units so the terminator always fits.
    std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::copy_n(name.begin(), n, entry->szExeFile);
    entry->szExeFile[n] = 0;
    return TRUE;
}

} // namespace

// Only process snapshots are supported, and the process id argument is ignored. Processes that
// start or exit later are not reflected in the snapshot.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto snap = std::make_shared<SnapshotObject>();
    snap->records = platform::detail::LiveProcessRecords();
    return platform::InsertHandle(std::move(snap));
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry) { return fillEntry(snapshot, entry, true); }
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry) { return fillEntry(snapshot, entry, false); }
