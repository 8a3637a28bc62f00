#include "slp_responder.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "peer_send.h"

namespace discovery_testing {

void RunSlpResponder(const std::vector<std::string>& answers, bool ipv6, int readyFd, int repeatMs) {
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (ipv6) // only IPv6 answers: the IPv4 search must not see this device
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_storage at{};
    socklen_t atLength = 0;
    if (ipv6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&at);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(427);
        atLength = sizeof *in6;
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&at);
        in->sin_family = AF_INET;
        in->sin_port = htons(427);
        atLength = sizeof *in;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), atLength) != 0)
        std::_Exit(2);
    if (ipv6) {
        struct if_nameindex* names = ::if_nameindex();
        for (struct if_nameindex* n = names; n && n->if_index; ++n) {
            ipv6_mreq join{};
            ::inet_pton(AF_INET6, "ff02::116", &join.ipv6mr_multiaddr);
            join.ipv6mr_interface = n->if_index;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &join, sizeof join);
        }
        ::if_freenameindex(names);
    }
    const char one = 1;
    [[maybe_unused]] ssize_t written = ::write(readyFd, &one, 1);
    for (;;) {
        char request[2048];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        if (::recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) < 0)
            continue;
        const auto answer = [&] {
            for (const std::string& a : answers)
                ::sendto(fd, a.data(), a.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
        };
        answer();
        while (repeatMs > 0) {
            ::usleep(static_cast<useconds_t>(repeatMs) * 1000);
            answer();
        }
    }
}

void RunSlpPrinters(const std::vector<SlpPrinter>& printers, int readyFd, int datagramsPerSecond) {
    const int fd = DeviceSocket(427);
    if (fd < 0)
        std::_Exit(2);
    std::vector<in_addr> from(printers.size());
    for (std::size_t i = 0; i < printers.size(); ++i)
        ::inet_pton(AF_INET, printers[i].address.c_str(), &from[i]);
    const char one = 1;
    [[maybe_unused]] ssize_t written = ::write(readyFd, &one, 1);
    for (;;) {
        char request[2048];
        sockaddr_in requester{};
        in_addr to{};
        if (ReceiveAt(fd, request, sizeof request, requester, to) < 0)
            continue;
        const auto start = std::chrono::steady_clock::now();
        long long sent = 0;
        for (std::size_t i = 0; i < printers.size(); ++i)
            for (const std::string& answer : printers[i].answers) {
                if (datagramsPerSecond > 0)
                    std::this_thread::sleep_until(start + std::chrono::microseconds(sent * 1'000'000 / datagramsPerSecond));
                SendFrom(fd, answer, requester, from[i]);
                ++sent;
            }
    }
}

std::string SlpAttributeReply(const std::string& model, const std::string& printerName, const std::string& address) {
    const std::string attributes = "(printer-name=" + printerName + "),(x-ip-addr=" + address +
                                   "),(printer-device-id=MFG:Maker;MDL:" + model + ";CMD:PCL;)";
    std::string body;
    body += std::string("\x00\x00", 2); // error code
    body += static_cast<char>(attributes.size() >> 8);
    body += static_cast<char>(attributes.size() & 0xFF);
    body += attributes;
    body += '\0'; // no authentication blocks
    const std::size_t length = 16 + body.size();
    std::string reply;
    reply += '\x02'; // version
    reply += '\x07'; // AttrRply
    reply += static_cast<char>(length >> 16);
    reply += static_cast<char>(length >> 8);
    reply += static_cast<char>(length);
    reply += std::string("\x00\x00\x00\x00\x00\x31\xCC\x00\x02", 9);
    reply += "en";
    return reply + body;
}

} // namespace discovery_testing
