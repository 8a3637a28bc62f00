#include "platform/window_registry.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <cstdio>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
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
};

// What this process knows without reading the machine's files: the folder
// it made, the handle blocks it reserved and which of their handles it
// entered in the registry. Forgotten when the machine changes.
struct Known {
    std::mutex lock;
    std::filesystem::path root, dir;
    pid_t blocksOf = 0; // the process the blocks are of: a forked child has none yet
    std::vector<std::pair<ULONG_PTR, ULONG_PTR>> ownBlocks; // [first, end)
    std::set<ULONG_PTR> ownEntered;
    pid_t startOf = 0; // the process whose start time `start` is
    unsigned long long start = 0;
};

Known& K() {
    static Known* k = [] {
        auto* known = new Known; // lives as long as the process, as the window table does
        AddMachineResetHook([known] {
            std::lock_guard g(known->lock);
            known->root.clear();
            known->ownBlocks.clear();
            known->ownEntered.clear();
        });
        return known;
    }();
    return *k;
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
    if (K().blocksOf != ::getpid() || K().ownEntered.count(value))
        return false;
    return std::any_of(K().ownBlocks.begin(), K().ownBlocks.end(),
                       [&](const auto& block) { return value >= block.first && value < block.second; });
}

// This process's start time, which marks its windows as its own; read once
// per process (a forked child reads its own).
unsigned long long ownStart() {
    const pid_t self = ::getpid();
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

// One lock for all read-modify-write steps of every process of the machine.
class MachineWindowLock {
public:
    MachineWindowLock() : fd_(::open((windowDir() / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~MachineWindowLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_;
};

std::string hwndName(HWND h) { return std::to_string(reinterpret_cast<ULONG_PTR>(h)); }

std::optional<WindowFile> readWindow(HWND h) {
    std::ifstream in(windowDir() / (hwndName(h) + ".window"));
    if (!in)
        return std::nullopt;
    WindowFile w;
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

void writeWindow(HWND h, const WindowFile& w) {
    std::ostringstream text;
    text << "owner=" << w.owner << "\nstart=" << w.ownerStart << "\norder=" << w.order
         << "\nclass=" << detail::HexOf(w.className) << "\ncaption=" << detail::HexOf(w.caption)
         << "\nstyle=" << w.style << "\nownerwindow=" << w.ownerWindow << "\n";
    for (auto& [name, value] : w.props)
        text << "prop." << detail::HexOf(name) << "=" << value << "\n";
    // Rewritten in place under the machine's window lock, which every reader
    // holds too: replacing the file by a rename (or truncating it to nothing)
    // makes the file system flush it at once, and windows change often.
    auto path = windowDir() / (hwndName(h) + ".window");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string bytes = text.str();
    if (::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) {
        [[maybe_unused]] int cut = ::ftruncate(fd, static_cast<off_t>(bytes.size()));
    }
    ::close(fd);
}

std::optional<WindowFile> liveWindow(HWND h) {
    auto w = readWindow(h);
    if (w && w->owner != static_cast<DWORD>(::getpid()) && !detail::IsAlive(w->owner, w->ownerStart)) {
        std::error_code ec;
        std::filesystem::remove(windowDir() / (hwndName(h) + ".window"), ec);
        return std::nullopt;
    }
    return w;
}

std::filesystem::path queueOf(DWORD pid) { return windowDir() / (std::to_string(pid) + ".messages"); }

// Adds `step` to a machine-wide counter; its value before.
// Written in place at a fixed width: truncating a file that holds data makes
// the file system flush it at once, which cost more than the rest of
// creating a window. (Earlier files hold the number unpadded; it is never
// longer than the padded one, so reading stays right.)
unsigned long long advanceCounter(const char* name, unsigned long long step) {
    auto path = windowDir() / name;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    char text[32] = {};
    ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    unsigned long long n = got > 0 ? std::strtoull(text, nullptr, 10) : 0;
    char next[24];
    int len = std::snprintf(next, sizeof next, "%020llu", n + step);
    [[maybe_unused]] ssize_t put = ::pwrite(fd, next, static_cast<size_t>(len), 0);
    ::close(fd);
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
    if (K().blocksOf != ::getpid()) {
        K().ownBlocks.clear();
        K().ownEntered.clear();
        K().blocksOf = ::getpid();
    }
    K().ownBlocks.emplace_back(first, first + static_cast<ULONG_PTR>(count) * 4);
    return first;
}

bool RegisterSharedWindow(HWND window, std::u16string_view className, std::u16string_view caption, DWORD style,
                          HWND ownerWindow) {
    MachineWindowLock lock;
    WindowFile w;
    w.owner = static_cast<DWORD>(::getpid());
    w.ownerStart = ownStart();
    w.order = advanceCounter("order", 1) + 1;
    w.className = className;
    w.caption = caption;
    w.style = style;
    w.ownerWindow = reinterpret_cast<ULONG_PTR>(ownerWindow);
    noteEntered(window, true);
    writeWindow(window, w);
    return true;
}

bool SetSharedWindowStyle(HWND window, DWORD style) {
    MachineWindowLock lock;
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
    std::filesystem::remove(windowDir() / (hwndName(window) + ".window"), ec);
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
    w->props[std::u16string(key)] = value;
    writeWindow(window, *w);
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

// One line per message: window, message, parameters, reply id (0: posted).
bool queueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, unsigned long long reply) {
    auto w = liveWindow(window);
    if (!w)
        return false;
    std::ofstream(queueOf(w->owner), std::ios::app) << reinterpret_cast<ULONG_PTR>(window) << " " << message << " "
                                                    << wParam << " " << lParam << " " << reply << "\n";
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
    std::error_code ec;
    return std::filesystem::exists(queueOf(static_cast<DWORD>(::getpid())), ec);
}

std::vector<SharedWindowMessage> TakeSharedWindowMessages() {
    MachineWindowLock lock;
    auto path = queueOf(static_cast<DWORD>(::getpid()));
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
