#include "device_tcp_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr int kSocketBufferSize = 65536;

// One connection attempt that gives up after `timeoutMs`.
int ConnectWithin(const addrinfo& ai, int timeoutMs) {
    const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t len = sizeof error;
        if (ready != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBufferSize, sizeof kSocketBufferSize);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBufferSize, sizeof kSocketBufferSize);
    return fd;
}

} // namespace

bool TcpDeviceLink::Open(const std::string& address, const std::string& service, int timeoutMs) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (address.empty() || ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0)
        return false;
    for (const addrinfo* ai = found; ai && socket_ < 0; ai = ai->ai_next)
        socket_ = ConnectWithin(*ai, timeoutMs);
    ::freeaddrinfo(found);
    if (socket_ < 0)
        return false;
    reader_ = std::thread([this, fd = socket_] { ReadLoop(fd); });
    return true;
}

bool SendAllBytes(int socket, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

bool TcpDeviceLink::Send(std::span<const std::uint8_t> bytes) {
    return socket_ >= 0 && SendAllBytes(socket_, bytes);
}

void TcpDeviceLink::Close() {
    if (socket_ < 0)
        return;
    // Shutting down wakes the reader's receive, so the join cannot hang.
    ::shutdown(socket_, SHUT_RDWR);
    if (reader_.joinable())
        reader_.join();
    ::close(socket_);
    socket_ = -1;
}

void TcpDeviceLink::ReadLoop(int socket) {
    std::vector<std::uint8_t> buffer(kSocketReceiveSize);
    for (;;) {
        const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        sink_(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
    }
}
