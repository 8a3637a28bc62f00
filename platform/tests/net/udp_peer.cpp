#include "udp_peer.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace net_testing {

void RunUdpPeer(int port, const char* group6, int readyFd) {
    const bool v6 = group6 != nullptr;
    int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage at{};
    socklen_t atLength;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&at);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<uint16_t>(port));
        atLength = sizeof *in6;
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&at);
        in->sin_family = AF_INET;
        in->sin_port = htons(static_cast<uint16_t>(port));
        atLength = sizeof *in;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), atLength) != 0)
        std::_Exit(2);
    if (v6) {
        struct if_nameindex* names = ::if_nameindex();
        for (struct if_nameindex* n = names; n && n->if_index; ++n) {
            ipv6_mreq join{};
            ::inet_pton(AF_INET6, group6, &join.ipv6mr_multiaddr);
            join.ipv6mr_interface = n->if_index;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &join, sizeof join);
        }
        ::if_freenameindex(names);
    }
    char one = 1;
    [[maybe_unused]] ssize_t w = ::write(readyFd, &one, 1);
    for (;;) {
        char buffer[2048];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0)
            continue;
        std::string reply = "pong:" + std::string(buffer, static_cast<std::size_t>(got));
        ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

} // namespace net_testing
