#include "platform/debug_log.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepages.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace platform {
namespace {

std::filesystem::path LogPath() { return MachineRoot() / "debug.log"; }

int openLog(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT) {
        // A machine root not made yet: made on the first line only.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    return fd;
}

// The log stays open between lines while it is still the machine's log: a
// log some process deleted or replaced (no name is left on the file) is
// opened again by name, and another machine's root closes it (the reset
// hook below), so a line needs no look at the root.
struct OpenLog {
    std::mutex lock;
    int fd = -1;
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

OpenLog& openLogOf() {
    static OpenLog* log = new OpenLog; // outlives the process's last lines
    return *log;
}

const int g_resetHook = AddMachineResetHook([] {
    auto& log = openLogOf();
    std::lock_guard g(log.lock);
    log.close();
});

// One write on an O_APPEND descriptor per line, so lines of several threads
// and processes never interleave.
void AppendLine(std::string line) {
    if (line.empty() || line.back() != '\n')
        line += '\n';
    auto& log = openLogOf();
    std::lock_guard g(log.lock);
    struct stat st {};
    if (log.fd >= 0 && (::fstat(log.fd, &st) != 0 || st.st_nlink == 0))
        log.close();
    if (log.fd < 0)
        log.fd = openLog(LogPath());
    if (log.fd < 0)
        return; // debugger output never fails its caller
    ssize_t written;
    do
        written = ::write(log.fd, line.data(), line.size());
    while (written < 0 && errno == EINTR);
}

} // namespace

std::string ReadDebugLog() {
    std::ifstream in(LogPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace platform

void OutputDebugStringA(LPCSTR text) {
    if (text)
        platform::AppendLine(platform::ToUtf8(platform::AnsiToWide(text)));
}

void OutputDebugStringW(LPCWSTR text) {
    if (text)
        platform::AppendLine(platform::ToUtf8(std::u16string_view(text, platform::WideLength(text))));
}
