#include "platform/window_registry.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/handoff.h"
#include "platform/machine.h"
#include "process_internal.h"

namespace platform {
namespace {

struct WindowFile {
    DWORD owner = 0;
    unsigned long long ownerStart = 0;
    unsigned long long order = 0;
    std::u16string className, caption;
    DWORD style = 0;
    ULONG_PTR ownerWindow = 0;
    std::map<std::u16string, ULONG_PTR> props; // by folded name
    std::size_t fileSize = 0; // bytes of the file it was read from
};

// What this process knows without reading the machine's files: the folder
// it made, the handle blocks it reserved and which of their handles it
// entered in the registry. Forgotten when the machine changes.
struct Known {
    std::mutex lock;
    std::filesystem::path root, dir;
    unsigned long long generation = 0; // one more on each change of machine
    pid_t blocksOf = 0; // the process the blocks are of: a forked child has none yet
    std::vector<std::pair<ULONG_PTR, ULONG_PTR>> ownBlocks; // [first, end)
    std::set<ULONG_PTR> ownEntered;
    pid_t startOf = 0; // the process whose start time `start` is
    unsigned long long start = 0;
};

std::atomic<unsigned> g_forks{0}; // one more in each forked child: what a parent held is not the child's
std::atomic<pid_t> g_pid{0}; // this process's id once asked; a forked child asks again

Known& K() {
    static Known* k = [] {
        auto* known = new Known; // lives as long as the process, as the window table does
        AddMachineResetHook([known] {
            std::lock_guard g(known->lock);
            known->root.clear();
            known->ownBlocks.clear();
            known->ownEntered.clear();
            ++known->generation;
        });
        ::pthread_atfork(nullptr, nullptr, [] {
            g_forks.fetch_add(1, std::memory_order_relaxed);
            g_pid.store(0, std::memory_order_relaxed);
        });
        return known;
    }();
    return *k;
}

// This process's id: every registry step asks for it, and asking the kernel
// each time cost more than the step's own work.
pid_t selfPid() {
    K(); // the fork hook that makes a child ask again is in place before an id is kept
    pid_t id = g_pid.load(std::memory_order_relaxed);
    if (id == 0) {
        id = ::getpid();
        g_pid.store(id, std::memory_order_relaxed);
    }
    return id;
}

// Opens a registry file without its access time: the registry's files are
// read on nearly every step after a write, and each such read would
// otherwise change the file's inode again. Files of another user cannot be
// opened so; they are opened plainly.
int openFile(const std::filesystem::path& path, int flags) {
    static std::atomic<bool> refused{false};
    if (!refused.load(std::memory_order_relaxed)) {
        const int fd = ::open(path.c_str(), flags | O_NOATIME | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EPERM)
            return fd;
        refused.store(true, std::memory_order_relaxed);
    }
    return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

// The registry's folder, made once per machine: every window call asks for it.
std::filesystem::path windowDir() {
    auto root = MachineRoot();
    std::lock_guard g(K().lock);
    if (K().root != root) {
        K().dir = root / "windows";
        std::error_code ec;
        std::filesystem::create_directories(K().dir, ec);
        K().root = root;
    }
    return K().dir;
}

// A handle of this process's blocks that it has not entered: no process has
// a window by it, so the machine's files need not be read.
bool ownAndNotEntered(HWND h) {
    const auto value = reinterpret_cast<ULONG_PTR>(h);
    std::lock_guard g(K().lock);
    if (K().blocksOf != selfPid() || K().ownEntered.count(value))
        return false;
    return std::any_of(K().ownBlocks.begin(), K().ownBlocks.end(),
                       [&](const auto& block) { return value >= block.first && value < block.second; });
}

// This process's start time, which marks its windows as its own; read once
// per process (a forked child reads its own).
unsigned long long ownStart() {
    const pid_t self = selfPid();
    std::lock_guard g(K().lock);
    if (K().startOf != self) {
        K().start = detail::HostStartTime(self).value_or(0);
        K().startOf = self;
    }
    return K().start;
}

void noteEntered(HWND h, bool entered) {
    std::lock_guard g(K().lock);
    if (entered)
        K().ownEntered.insert(reinterpret_cast<ULONG_PTR>(h));
    else
        K().ownEntered.erase(reinterpret_cast<ULONG_PTR>(h));
}

// The files every registry step uses, kept open for as long as the machine
// and the process stay the same: opening them cost more than the step.
// Used only under the machine's window lock.
struct OpenFiles {
    std::mutex lock; // threads of this process: they share one open lock file
    unsigned long long generation = ~0ull;
    unsigned forks = 0;
    std::filesystem::path dir;
    int lockFd = -1;
    std::map<std::string, int> counters; // by file name
    // The records of this process's windows: only it writes or removes
    // them while it lives, so they stay open until the window goes.
    std::map<ULONG_PTR, int> ownRecords;

    void closeAll() {
        if (lockFd >= 0)
            ::close(lockFd);
        lockFd = -1;
        for (auto& [name, fd] : counters)
            ::close(fd);
        counters.clear();
        for (auto& [window, fd] : ownRecords)
            ::close(fd);
        ownRecords.clear();
    }
};

OpenFiles& Files() {
    static auto* files = new OpenFiles;
    return *files;
}

// One lock for all read-modify-write steps of every process of the machine.
class MachineWindowLock {
public:
    MachineWindowLock() : hold_(Files().lock) {
        OpenFiles& f = Files();
        const auto dir = windowDir();
        unsigned long long generation;
        {
            std::lock_guard g(K().lock);
            generation = K().generation;
        }
        const unsigned forks = g_forks.load(std::memory_order_relaxed);
        // A forked child must not lock through its parent's open file: the
        // two would share one lock.
        if (f.generation != generation || f.forks != forks || f.dir != dir) {
            f.closeAll();
            f.generation = generation;
            f.forks = forks;
            f.dir = dir;
        }
        if (f.lockFd < 0)
            f.lockFd = openFile(dir / "lock", O_RDWR | O_CREAT);
        if (f.lockFd >= 0)
            ::flock(f.lockFd, LOCK_EX);
    }
    ~MachineWindowLock() {
        if (Files().lockFd >= 0)
            ::flock(Files().lockFd, LOCK_UN);
    }
    MachineWindowLock(const MachineWindowLock&) = delete;
    MachineWindowLock& operator=(const MachineWindowLock&) = delete;

private:
    std::unique_lock<std::mutex> hold_;
};

std::string hwndName(HWND h) { return std::to_string(reinterpret_cast<ULONG_PTR>(h)); }

std::filesystem::path recordPath(HWND h) { return windowDir() / (hwndName(h) + ".window"); }

// The record file of a window for one step under the machine's window
// lock: this process's own stay open, others close with it.
class RecordFile {
public:
    RecordFile(HWND h, int flags) {
        auto& own = Files().ownRecords;
        if (auto it = own.find(reinterpret_cast<ULONG_PTR>(h)); it != own.end()) {
            fd_ = it->second;
            kept_ = true;
        } else {
            fd_ = openFile(recordPath(h), flags);
        }
    }
    ~RecordFile() {
        if (!kept_ && fd_ >= 0)
            ::close(fd_);
    }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    int fd() const { return fd_; }
    // A record this process entered: this build wrote it, whoever rewrote it since.
    bool kept() const { return kept_; }

private:
    int fd_ = -1;
    bool kept_ = false;
};

std::optional<WindowFile> readWindow(HWND h) {
    RecordFile file(h, O_RDONLY);
    if (file.fd() < 0)
        return std::nullopt;
    // A file read short has ended (the machine's window lock keeps writers
    // out), so a record read at once needs no second read to find its end.
    std::string bytes(4096, '\0');
    std::size_t have = 0;
    for (ssize_t got; (got = ::pread(file.fd(), bytes.data() + have, bytes.size() - have,
                                     static_cast<off_t>(have))) > 0;) {
        have += static_cast<std::size_t>(got);
        if (have < bytes.size())
            break;
        bytes.resize(bytes.size() * 2);
    }
    bytes.resize(have);
    WindowFile w;
    w.fileSize = bytes.size();
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "owner")
            w.owner = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "start")
            w.ownerStart = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "order")
            w.order = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "class")
            w.className = detail::FromHex(value);
        else if (key == "caption")
            w.caption = detail::FromHex(value);
        else if (key == "style")
            w.style = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "ownerwindow")
            w.ownerWindow = std::strtoull(value.c_str(), nullptr, 10);
        else if (key.starts_with("prop."))
            w.props[detail::FromHex(key.substr(5))] = std::strtoull(value.c_str(), nullptr, 10);
    }
    return w;
}

// A record starts with its style at a fixed width and then its owner, so
// that the owner changes the style in place (windows are shown and hidden
// often). Records of earlier builds have it further down; they are read
// and rewritten whole.
constexpr std::size_t kStyleDigits = 10;
constexpr std::size_t kStyleLine = 6 + kStyleDigits + 1; // "style=" digits "\n"

std::string styleLine(DWORD style) {
    char line[kStyleLine + 1];
    std::snprintf(line, sizeof line, "style=%010lu\n", static_cast<unsigned long>(style));
    return line;
}

// Writes the record of `h`; `w.fileSize` is the size of the file as read
// (0 for a window just entered, whose file is new).
void writeWindow(HWND h, const WindowFile& w, bool entering = false) {
    std::ostringstream text;
    text << styleLine(w.style) << "owner=" << w.owner << "\nstart=" << w.ownerStart << "\norder=" << w.order
         << "\nclass=" << detail::HexOf(w.className) << "\ncaption=" << detail::HexOf(w.caption)
         << "\nownerwindow=" << w.ownerWindow << "\n";
    for (auto& [name, value] : w.props)
        text << "prop." << detail::HexOf(name) << "=" << value << "\n";
    // Rewritten in place under the machine's window lock, which every reader
    // holds too: replacing the file by a rename (or truncating it to nothing)
    // makes the file system flush it at once, and windows change often. A
    // record that got shorter is padded to its old size with a blank line,
    // which readers skip: cutting a file costs a journal entry, and a window
    // losing its properties as it goes would pay it on every close. A new
    // window's file is made empty (creating truncates nothing; a file left
    // behind under its handle is cut).
    if (entering) {
        int fd = openFile(recordPath(h), O_RDWR | O_CREAT | O_TRUNC);
        if (fd < 0)
            return;
        auto [it, added] = Files().ownRecords.try_emplace(reinterpret_cast<ULONG_PTR>(h), fd);
        if (!added) {
            ::close(it->second);
            it->second = fd;
        }
    }
    RecordFile file(h, O_RDWR | O_CREAT);
    if (file.fd() < 0)
        return;
    std::string bytes = text.str();
    if (bytes.size() < w.fileSize) {
        bytes.append(w.fileSize - bytes.size() - 1, ' ');
        bytes += '\n';
    }
    [[maybe_unused]] ssize_t put = ::pwrite(file.fd(), bytes.data(), bytes.size(), 0);
}

// Sets the style of a window of this process whose record starts with it;
// nothing when the record is not such (the caller then rewrites it whole).
std::optional<bool> setOwnStyleInPlace(HWND h, DWORD style) {
    RecordFile file(h, O_RDWR);
    const int fd = file.fd();
    if (fd < 0)
        return std::nullopt;
    // Every writer of this build puts the style line first, so a record this
    // process entered needs no look before the line is written over.
    if (file.kept()) {
        const std::string line = styleLine(style);
        return ::pwrite(fd, line.data(), kStyleLine, 0) == static_cast<ssize_t>(kStyleLine);
    }
    char head[64] = {};
    const ssize_t got = ::pread(fd, head, sizeof head - 1, 0);
    std::optional<bool> done;
    if (got > static_cast<ssize_t>(kStyleLine + 6) && std::memcmp(head, "style=", 6) == 0 &&
        head[kStyleLine - 1] == '\n' && std::memcmp(head + kStyleLine, "owner=", 6) == 0 &&
        std::strtoul(head + kStyleLine + 6, nullptr, 10) == static_cast<unsigned long>(selfPid())) {
        const std::string line = styleLine(style);
        done = std::memcmp(head, line.data(), kStyleLine) == 0 ||
               ::pwrite(fd, line.data(), kStyleLine, 0) == static_cast<ssize_t>(kStyleLine);
    }
    return done;
}

std::optional<WindowFile> liveWindow(HWND h) {
    auto w = readWindow(h);
    if (w && w->owner != static_cast<DWORD>(selfPid()) && !detail::IsAlive(w->owner, w->ownerStart)) {
        std::error_code ec;
        std::filesystem::remove(recordPath(h), ec);
        return std::nullopt;
    }
    return w;
}

std::filesystem::path queueOf(DWORD pid) { return windowDir() / (std::to_string(pid) + ".messages"); }

// Adds `step` to a machine-wide counter; its value before. Called under the
// machine's window lock, whose open files it keeps.
// Written in place at a fixed width: truncating a file that holds data makes
// the file system flush it at once, which cost more than the rest of
// creating a window. (Earlier files hold the number unpadded; it is never
// longer than the padded one, so reading stays right.)
unsigned long long advanceCounter(const char* name, unsigned long long step) {
    auto& fds = Files().counters;
    auto it = fds.find(name);
    if (it == fds.end()) {
        int opened = openFile(windowDir() / name, O_RDWR | O_CREAT);
        if (opened < 0)
            return 0;
        it = fds.emplace(name, opened).first;
    }
    const int fd = it->second;
    char text[32] = {};
    ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    unsigned long long n = got > 0 ? std::strtoull(text, nullptr, 10) : 0;
    char next[24];
    int len = std::snprintf(next, sizeof next, "%020llu", n + step);
    [[maybe_unused]] ssize_t put = ::pwrite(fd, next, static_cast<size_t>(len), 0);
    return n;
}

SharedWindow sharedOf(HWND h, const WindowFile& w) {
    return {h, w.owner, w.className, w.caption, w.style, reinterpret_cast<HWND>(w.ownerWindow)};
}

} // namespace

ULONG_PTR ReserveWindowHandles(ULONG count) {
    MachineWindowLock lock;
    // Handles are multiples of 4 from 0x10000, as Windows hands them out.
    const ULONG_PTR first = 0x10000 + advanceCounter("handles", count) * 4;
    std::lock_guard g(K().lock);
    if (K().blocksOf != selfPid()) {
        K().ownBlocks.clear();
        K().ownEntered.clear();
        K().blocksOf = selfPid();
    }
    K().ownBlocks.emplace_back(first, first + static_cast<ULONG_PTR>(count) * 4);
    return first;
}

bool RegisterSharedWindow(HWND window, std::u16string_view className, std::u16string_view caption, DWORD style,
                          HWND ownerWindow) {
    MachineWindowLock lock;
    WindowFile w;
    w.owner = static_cast<DWORD>(selfPid());
    w.ownerStart = ownStart();
    w.order = advanceCounter("order", 1) + 1;
    w.className = className;
    w.caption = caption;
    w.style = style;
    w.ownerWindow = reinterpret_cast<ULONG_PTR>(ownerWindow);
    noteEntered(window, true);
    writeWindow(window, w, true);
    return true;
}

bool SetSharedWindowStyle(HWND window, DWORD style) {
    MachineWindowLock lock;
    if (auto done = setOwnStyleInPlace(window, style))
        return *done;
    auto w = liveWindow(window);
    if (!w)
        return false;
    if (w->style != style) {
        w->style = style;
        writeWindow(window, *w);
    }
    return true;
}

bool SetSharedWindowCaption(HWND window, std::u16string_view caption) {
    MachineWindowLock lock;
    auto w = liveWindow(window);
    if (!w)
        return false;
    w->caption = caption;
    writeWindow(window, *w);
    return true;
}

void UnregisterSharedWindow(HWND window) {
    MachineWindowLock lock;
    std::error_code ec;
    if (auto it = Files().ownRecords.find(reinterpret_cast<ULONG_PTR>(window)); it != Files().ownRecords.end()) {
        ::close(it->second);
        Files().ownRecords.erase(it);
    }
    std::filesystem::remove(recordPath(window), ec);
    noteEntered(window, false);
}

std::vector<SharedWindow> SharedWindows() {
    MachineWindowLock lock;
    std::vector<std::pair<unsigned long long, SharedWindow>> found;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(windowDir(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != ".window")
            continue;
        HWND h = reinterpret_cast<HWND>(std::strtoull(it->path().stem().c_str(), nullptr, 10));
        if (auto w = liveWindow(h))
            found.push_back({w->order, sharedOf(h, *w)});
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<SharedWindow> out;
    for (auto& [order, w] : found)
        out.push_back(std::move(w));
    return out;
}

std::optional<SharedWindow> FindSharedWindow(HWND window) {
    if (!window || ownAndNotEntered(window))
        return std::nullopt;
    MachineWindowLock lock;
    auto w = liveWindow(window);
    if (!w)
        return std::nullopt;
    return sharedOf(window, *w);
}

bool SetSharedWindowProp(HWND window, std::u16string_view key, ULONG_PTR value) {
    MachineWindowLock lock;
    auto w = liveWindow(window);
    if (!w)
        return false;
    auto [it, added] = w->props.try_emplace(std::u16string(key), value);
    if (added || it->second != value) {
        it->second = value;
        writeWindow(window, *w);
    }
    return true;
}

std::optional<ULONG_PTR> GetSharedWindowProp(HWND window, std::u16string_view key) {
    if (!window || ownAndNotEntered(window))
        return std::nullopt;
    MachineWindowLock lock;
    auto w = liveWindow(window);
    if (!w)
        return std::nullopt;
    auto it = w->props.find(std::u16string(key));
    if (it == w->props.end())
        return std::nullopt;
    return it->second;
}

std::optional<ULONG_PTR> RemoveSharedWindowProp(HWND window, std::u16string_view key) {
    MachineWindowLock lock;
    auto w = liveWindow(window);
    if (!w)
        return std::nullopt;
    auto it = w->props.find(std::u16string(key));
    if (it == w->props.end())
        return std::nullopt;
    ULONG_PTR value = it->second;
    w->props.erase(it);
    writeWindow(window, *w);
    return value;
}

bool SetSharedForegroundWindow(HWND window) {
    MachineWindowLock lock;
    if (!liveWindow(window))
        return false;
    std::ofstream(windowDir() / "foreground", std::ios::trunc) << reinterpret_cast<ULONG_PTR>(window);
    return true;
}

HWND SharedForegroundWindow() {
    MachineWindowLock lock;
    ULONG_PTR h = 0;
    std::ifstream(windowDir() / "foreground") >> h;
    if (!h || !liveWindow(reinterpret_cast<HWND>(h)))
        return nullptr;
    return reinterpret_cast<HWND>(h);
}

namespace {

std::filesystem::path answerOf(unsigned long long reply) {
    return windowDir() / ("answer-" + std::to_string(reply));
}

// A machine-wide count of the messages queued to any process, in a small
// file every process maps: a message loop reads it each turn, which costs
// far less than asking the file system for its queue, and looks at its
// queue only when the count moved. The mapping is this process's own for
// one machine; a forked child maps it again.
struct MessageSignal {
    unsigned long long generation = ~0ull;
    unsigned forks = 0;
    std::uint64_t* word = nullptr; // null: the file could not be mapped
    std::optional<std::uint64_t> seen; // the count when this process last looked
    unsigned turnsSinceLook = 0;
};

MessageSignal& Signal() {
    static auto* signal = new MessageSignal;
    return *signal;
}

std::uint64_t* mapSignal(const std::filesystem::path& dir) {
    int fd = ::open((dir / "signal").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    void* at = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && (st.st_size >= 8 || ::ftruncate(fd, 8) == 0))
        at = ::mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return at == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(at);
}

// The count of this machine, mapped on first use; null when the file cannot
// be mapped. Called with K().lock held; `dir` is the machine's window folder.
std::uint64_t* signalWord(const std::filesystem::path& dir) {
    MessageSignal& s = Signal();
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (s.generation != K().generation || s.forks != forks) {
        if (s.word)
            ::munmap(s.word, 8);
        s = MessageSignal{};
        s.generation = K().generation;
        s.forks = forks;
        s.word = mapSignal(dir);
    }
    return s.word;
}

void raiseSignal() {
    const auto dir = windowDir();
    std::lock_guard g(K().lock);
    if (std::uint64_t* word = signalWord(dir))
        __atomic_fetch_add(word, 1, __ATOMIC_RELEASE);
}

// One line per message: window, message, parameters, reply id (0: posted).
bool queueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, unsigned long long reply) {
    auto w = liveWindow(window);
    if (!w)
        return false;
    std::ofstream(queueOf(w->owner), std::ios::app) << reinterpret_cast<ULONG_PTR>(window) << " " << message << " "
                                                    << wParam << " " << lParam << " " << reply << "\n";
    // After the line is written: whoever sees the count move finds it.
    raiseSignal();
    return true;
}

} // namespace

bool PostToSharedWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    BeforeHandoff();
    MachineWindowLock lock;
    return queueMessage(window, message, wParam, lParam, 0);
}

unsigned long long SendToSharedWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    BeforeHandoff();
    MachineWindowLock lock;
    unsigned long long reply = advanceCounter("replies", 1) + 1;
    return queueMessage(window, message, wParam, lParam, reply) ? reply : 0;
}

void AnswerSharedMessage(unsigned long long reply, LRESULT result) {
    MachineWindowLock lock;
    auto path = answerOf(reply);
    auto dropped = path;
    dropped += ".dropped";
    std::error_code ec;
    if (std::filesystem::remove(dropped, ec)) // the sender gave up waiting
        return;
    auto tmp = path;
    tmp += ".tmp";
    std::ofstream(tmp, std::ios::trunc) << static_cast<long long>(result);
    std::filesystem::rename(tmp, path, ec);
}

std::optional<LRESULT> TakeSharedAnswer(unsigned long long reply) {
    auto path = answerOf(reply);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) // cheap check first: the sender polls
        return std::nullopt;
    MachineWindowLock lock;
    long long result = 0;
    if (!(std::ifstream(path) >> result))
        return std::nullopt;
    std::filesystem::remove(path, ec);
    return static_cast<LRESULT>(result);
}

void DropSharedAnswer(unsigned long long reply) {
    MachineWindowLock lock;
    std::error_code ec;
    auto path = answerOf(reply);
    if (!std::filesystem::remove(path, ec)) {
        path += ".dropped";
        std::ofstream(path, std::ios::trunc);
    }
}

bool SharedWindowMessagesWaiting() {
    // The queue itself is looked at when the count moved, on the first turn
    // of a process or machine (a queue may be there already) and now and
    // then besides, should a sender have failed to map the count.
    constexpr unsigned kTurnsBetweenLooks = 64;
    {
        std::lock_guard g(K().lock);
        MessageSignal& s = Signal();
        if (s.generation == K().generation && s.forks == g_forks.load(std::memory_order_relaxed) && s.word) {
            const std::uint64_t now = __atomic_load_n(s.word, __ATOMIC_ACQUIRE);
            if (s.seen == now && ++s.turnsSinceLook < kTurnsBetweenLooks)
                return false;
            s.seen = now;
            s.turnsSinceLook = 0;
        }
    }
    const auto dir = windowDir();
    {
        std::lock_guard g(K().lock);
        MessageSignal& s = Signal();
        const bool fresh = s.generation != K().generation || s.forks != g_forks.load(std::memory_order_relaxed);
        if (std::uint64_t* word = signalWord(dir); word && fresh)
            s.seen = __atomic_load_n(word, __ATOMIC_ACQUIRE);
    }
    std::error_code ec;
    return std::filesystem::exists(dir / (std::to_string(selfPid()) + ".messages"), ec);
}

std::vector<SharedWindowMessage> TakeSharedWindowMessages() {
    MachineWindowLock lock;
    auto path = queueOf(static_cast<DWORD>(selfPid()));
    std::vector<SharedWindowMessage> out;
    std::ifstream in(path);
    ULONG_PTR h;
    SharedWindowMessage m;
    while (in >> h >> m.message >> m.wParam >> m.lParam >> m.reply) {
        m.hwnd = reinterpret_cast<HWND>(h);
        out.push_back(m);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return out;
}

} // namespace platform
