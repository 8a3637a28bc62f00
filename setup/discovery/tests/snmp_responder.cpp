#include "snmp_responder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "snmp_answers.h"

namespace discovery_testing {
namespace {

constexpr std::size_t kQueryArcOffset = 36; // x of 1.3.6.1.2.1.1.x.0 in our requests

// Sends `bytes` to `to` from the local address `from`.
void SendFrom(int fd, const std::string& bytes, const sockaddr_in& to, in_addr from) {
    char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    iovec data{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst = from;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    ::sendmsg(fd, &message, 0);
}

} // namespace

void RunSnmpDevices(const std::vector<ScriptedDevice>& devices, const std::string& sysName,
                    const std::string& sysDescr, int readyFd, const std::string& requestLog) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(161);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
        std::_Exit(2);
    const int log = requestLog.empty() ? -1 : ::open(requestLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::string secondOid = SecondObjectId();
    const char one = 1;
    [[maybe_unused]] ssize_t written = ::write(readyFd, &one, 1);
    for (;;) {
        char request[1024];
        char control[256];
        sockaddr_in from{};
        iovec data{request, sizeof request};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(fd, &message, 0);
        if (got <= static_cast<ssize_t>(kQueryArcOffset))
            continue;
        in_addr to{};
        for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h))
            if (h->cmsg_level == IPPROTO_IP && h->cmsg_type == IP_PKTINFO)
                to = reinterpret_cast<in_pktinfo*>(CMSG_DATA(h))->ipi_addr;
        const auto arc = static_cast<std::uint8_t>(request[kQueryArcOffset]);
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%u %s\n", unsigned{arc}, ::inet_ntoa(to));
        if (log >= 0 && n > 0)
            written = ::write(log, line, static_cast<std::size_t>(n));
        for (const ScriptedDevice& device : devices) {
            in_addr address{};
            ::inet_pton(AF_INET, device.address.c_str(), &address);
            std::string answer;
            if (arc == 2)
                answer = SnmpGetResponse(2, 0x06, secondOid);
            else if (address.s_addr != to.s_addr)
                continue; // asked of another device
            else if (arc == 1 && device.junkDescription)
                answer = std::string("\x30\x10junk, not SNMP at all", 24);
            else if (arc == 5 || arc == 1)
                answer = SnmpGetResponse(arc, 0x04, arc == 5 ? sysName : sysDescr);
            for (int copy = 0; copy < device.copies && !answer.empty(); ++copy)
                SendFrom(fd, answer, from, address);
        }
    }
}

void RunSnmpResponders(const std::vector<std::string>& addresses, const std::string& sysName,
                       const std::string& sysDescr, int readyFd) {
    RunSnmpDevices(std::vector<ScriptedDevice>(addresses.begin(), addresses.end()), sysName, sysDescr,
                   readyFd);
}

} // namespace discovery_testing
