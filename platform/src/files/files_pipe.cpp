// Anonymous pipes and the standard handles: stream handles over host
// descriptors. Descriptors are close-on-exec; a started program receives
// only the ones handed to it as its standard handles.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "files_internal.h"
#include "platform/files.h"
#include "stream_object.h"

namespace platform::files {
namespace {

// Looks the handle up as a StreamObject. An empty result means the handle is unknown or of another
// kind, and the functions below return std::nullopt for it.
std::shared_ptr<StreamObject> streamOf(HANDLE handle) { return LookupHandleAs<StreamObject>(handle); }

// A write to a pipe without readers fails with ERROR_NO_DATA instead of
// ending the process, as on Windows.
void ignoreBrokenPipeSignal() {
    // A function-local static is initialized once, even with concurrent callers, so SIGPIPE is
    // ignored from the first pipe made onward, for the whole process.
    static const bool once = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)once;
}

// The handle of the standard stream `fd`, made once per process; it can be
// handed on to a started program.
HANDLE standardHandle(int fd) {
    // Standard input is made readable only, and standard output and error writable only. Each
    // handle is flagged inheritable so it can be handed to a started program.
    static const auto make = [](int stream) {
        HANDLE h = InsertHandle(std::make_shared<StreamObject>(stream, false, stream == 0, stream != 0));
        ChangeHandleFlags(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        return h;
    };
    // All three are built together on the first call. fd must be 0, 1 or 2, the only values
    // GetStdHandle passes, because it indexes this array directly.
    static HANDLE handles[3] = {make(0), make(1), make(2)};
    return handles[fd];
}

// True when no writer holds the pipe's other end any more.
bool writersGone(int fd) {
    pollfd p{fd, POLLIN, 0};
    // A zero timeout makes this an instant check. A read end reports POLLHUP once every write end
    // is closed, and a failed poll counts as writers still present.
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

} // namespace

DescriptorObject::~DescriptorObject() {
    if (owns_)
        ::close(fd_);
}

// std::nullopt means the handle is not a stream; any other result is the call's outcome. Only
// synchronous reads are done, so an OVERLAPPED is refused.
std::optional<BOOL> ReadStream(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
    auto stream = streamOf(handle);
    if (!stream)
        return std::nullopt;
    if (overlapped || !done || (!buffer && size))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *done = 0;
    if (!stream->canRead())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    // A zero-byte request succeeds at once, because a zero-byte read would return 0 and be taken
    // for a closed pipe.
    if (size == 0)
        return TRUE;
    for (;;) {
        // One read returns whatever is waiting, up to size, and a short count is success. An
        // interrupted read is retried.
        ssize_t n = ::read(stream->fd(), buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(ErrorFromErrno(errno), FALSE);
        if (n == 0)
            return Fail(ERROR_BROKEN_PIPE, FALSE);
        *done = static_cast<DWORD>(n);
        return TRUE;
    }
}

std::optional<BOOL> WriteStream(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
    auto stream = streamOf(handle);
    if (!stream)
        return std::nullopt;
    if (overlapped || !done || (!buffer && size))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *done = 0;
    if (!stream->canWrite())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    const auto* in = static_cast<const char*>(buffer);
    // Loops over partial writes until all size bytes are out. If an error stops it, done holds the
    // bytes already written; size 0 succeeds without any write.
    while (*done < size) {
        ssize_t n = ::write(stream->fd(), in + *done, size - *done);
        if (n < 0 && errno == EINTR)
            continue;
        // With SIGPIPE ignored, writing to a pipe with no readers fails with EPIPE instead of
        // ending the process.
        if (n < 0)
            return Fail(errno == EPIPE ? ERROR_NO_DATA : ErrorFromErrno(errno), FALSE);
        *done += static_cast<DWORD>(n);
    }
    return TRUE;
}

} // namespace platform::files

using namespace platform::files;

BOOL CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD) {
    if (!readPipe || !writePipe)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    int fds[2];
    // Both ends are close-on-exec, and the size hint is ignored.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    ignoreBrokenPipeSignal();
    *readPipe = platform::InsertHandle(std::make_shared<StreamObject>(fds[0], true, true, false));
    *writePipe = platform::InsertHandle(std::make_shared<StreamObject>(fds[1], true, false, true));
    if (attributes && attributes->bInheritHandle) {
        platform::ChangeHandleFlags(*readPipe, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        platform::ChangeHandleFlags(*writePipe, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD bytesRead, LPDWORD totalAvailable,
                   LPDWORD bytesLeftThisMessage) {
    auto stream = platform::LookupHandleAs<StreamObject>(pipe);
    if (!stream || !stream->canRead())
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    int available = 0;
    if (::ioctl(stream->fd(), FIONREAD, &available) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    // An empty pipe whose writers are all gone is reported as broken. An empty pipe with a live
    // writer succeeds with 0 available.
    if (available == 0 && writersGone(stream->fd()))
        return Fail(ERROR_BROKEN_PIPE, FALSE);
    DWORD copied = 0;
    if (buffer && size && available > 0) {
        // Copy without consuming: tee the bytes into a scratch pipe and read those.
        int scratch[2];
        if (::pipe2(scratch, O_CLOEXEC | O_NONBLOCK) != 0)
            return Fail(ErrorFromErrno(errno), FALSE);
        // tee duplicates up to min(size, available) bytes without taking them from the pipe; e.g.
        // size 100 with 40 waiting copies 40. A failed tee or read reports 0 copied.
        ssize_t n = ::tee(stream->fd(), scratch[1], std::min<DWORD>(size, static_cast<DWORD>(available)), SPLICE_F_NONBLOCK);
        if (n > 0)
            n = ::read(scratch[0], buffer, static_cast<size_t>(n));
        ::close(scratch[0]);
        ::close(scratch[1]);
        copied = n > 0 ? static_cast<DWORD>(n) : 0;
    }
    if (bytesRead)
        *bytesRead = copied;
    if (totalAvailable)
        *totalAvailable = static_cast<DWORD>(available);
    if (bytesLeftThisMessage)
        *bytesLeftThisMessage = 0;
    return TRUE;
}

HANDLE GetStdHandle(DWORD which) {
    switch (which) {
    case STD_INPUT_HANDLE:
        return standardHandle(0);
    case STD_OUTPUT_HANDLE:
        return standardHandle(1);
    case STD_ERROR_HANDLE:
        return standardHandle(2);
    default:
        return Fail(ERROR_INVALID_HANDLE, INVALID_HANDLE_VALUE);
    }
}
