#include "platform/debug_log.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/codepages.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace platform {
namespace {

std::filesystem::path LogPath() { return MachineRoot() / "debug.log"; }

// One write on an O_APPEND descriptor per line, so lines of several threads
// and processes never interleave.
void AppendLine(std::string line) {
    if (line.empty() || line.back() != '\n')
        line += '\n';
    const auto path = LogPath();
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT) { // a machine not made yet
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        return; // debugger output never fails its caller
    ssize_t written;
    do
        written = ::write(fd, line.data(), line.size());
    while (written < 0 && errno == EINTR);
    ::close(fd);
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
