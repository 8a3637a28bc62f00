#include "tcp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform_testing/loopback_ports.h"

namespace net_testing {

TcpPeer::TcpPeer() { listener_ = platform_testing::ListenOnLoopback(1, port_); }

TcpPeer::~TcpPeer() {
    Close();
    ::close(listener_);
}

int TcpPeer::Port() const { return port_; }

bool TcpPeer::Accept() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1)
        return false;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
}

bool TcpPeer::Send(const std::string& bytes) {
    return ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string TcpPeer::Receive(std::size_t count) {
    std::string got;
    while (got.size() < count) {
        pollfd p{connection_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            break;
        char buffer[4096];
        ssize_t n = ::recv(connection_, buffer, std::min(sizeof buffer, count - got.size()), 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

bool TcpPeer::SawEnd() {
    pollfd p{connection_, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1)
        return false;
    char byte;
    return ::recv(connection_, &byte, 1, 0) == 0;
}

void TcpPeer::Close() {
    if (connection_ >= 0)
        ::close(connection_);
    connection_ = -1;
}

void TcpPeer::Reset() {
    linger abort{1, 0};
    ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    Close();
}

} // namespace net_testing
