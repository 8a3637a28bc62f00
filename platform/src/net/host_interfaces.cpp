// The host's interfaces, read through getifaddrs and the kernel's files.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "net/net_host.h"

namespace platform::net {
namespace {

unsigned PrefixLength(const sockaddr* mask) {
    if (!mask)
        return 0;
    const BYTE* bytes = nullptr;
    std::size_t size = 0;
    if (mask->sa_family == AF_INET) {
        bytes = reinterpret_cast<const BYTE*>(&reinterpret_cast<const sockaddr_in*>(mask)->sin_addr);
        size = 4;
    } else if (mask->sa_family == AF_INET6) {
        bytes = reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr.s6_addr;
        size = 16;
    }
    unsigned bits = 0;
    for (std::size_t i = 0; i < size; ++i)
        bits += static_cast<unsigned>(__builtin_popcount(bytes[i]));
    return bits;
}

// Plain system calls: these are read for every interface on every ask.
bool Ipv6Enabled(const std::string& name) {
    int fd = ::open(("/proc/sys/net/ipv6/conf/" + name + "/disable_ipv6").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[8] = {};
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 && text[0] == '0';
}

bool Wireless(const std::string& name) { return ::access(("/sys/class/net/" + name + "/wireless").c_str(), F_OK) == 0; }

} // namespace

std::vector<HostInterface> HostInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::map<unsigned, HostInterface> byIndex;
    // Each interface has several entries (link, IPv4, IPv6); its link entry
    // carries its index, else the index is asked once (each ask opens a socket).
    std::map<std::string, unsigned> indexOf;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET)
            indexOf.emplace(entry->ifa_name,
                            static_cast<unsigned>(reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr)->sll_ifindex));
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        auto [known, added] = indexOf.try_emplace(entry->ifa_name, 0);
        if (added)
            known->second = ::if_nametoindex(entry->ifa_name);
        unsigned index = known->second;
        if (index == 0)
            continue;
        HostInterface& host = byIndex[index];
        if (host.index == 0) {
            host.index = index;
            host.name = entry->ifa_name;
            host.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
            host.up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
            host.wireless = Wireless(host.name);
            host.ipv6Enabled = Ipv6Enabled(host.name);
        }
        const sockaddr* at = entry->ifa_addr;
        if (!at)
            continue;
        if (at->sa_family == AF_PACKET) {
            auto* link = reinterpret_cast<const sockaddr_ll*>(at);
            host.ethernet = link->sll_hatype == ARPHRD_ETHER;
            std::size_t length = std::min<std::size_t>(link->sll_halen, 8);
            host.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
        } else if (at->sa_family == AF_INET || at->sa_family == AF_INET6) {
            HostInterfaceAddress address;
            if (at->sa_family == AF_INET) {
                address.address.family = 4;
                std::memcpy(address.address.bytes.data(), &reinterpret_cast<const sockaddr_in*>(at)->sin_addr, 4);
            } else {
                auto* v6 = reinterpret_cast<const sockaddr_in6*>(at);
                address.address.family = 6;
                std::memcpy(address.address.bytes.data(), v6->sin6_addr.s6_addr, 16);
                address.address.scope = v6->sin6_scope_id;
            }
            address.prefixLength = PrefixLength(entry->ifa_netmask);
            host.addresses.push_back(address);
        }
    }
    ::freeifaddrs(list);
    std::vector<HostInterface> interfaces;
    for (auto& [index, host] : byIndex)
        interfaces.push_back(std::move(host));
    return interfaces;
}

} // namespace platform::net
