// The host's interfaces, read through getifaddrs and the kernel's files.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/stat.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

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

// An interface's IPv6 switch, read through `fd` (opened on the first read,
// then read again from its start): these are read on every ask.
bool Ipv6Enabled(const std::string& name, int& fd) {
    if (fd < 0)
        fd = ::open(("/proc/sys/net/ipv6/conf/" + name + "/disable_ipv6").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[8] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return n > 0 && text[0] == '0';
}

bool Wireless(const std::string& name) { return ::access(("/sys/class/net/" + name + "/wireless").c_str(), F_OK) == 0; }

// The interfaces as getifaddrs lists them; false when it fails.
bool ReadInterfaces(std::vector<HostInterface>& interfaces) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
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
    interfaces.clear();
    for (auto& [index, host] : byIndex)
        interfaces.push_back(std::move(host));
    return true;
}

// The interfaces read last, kept until the kernel reports a change of a
// link or an address to a netlink socket listening since before that read.
// The socket is of one process and one network namespace: a forked child
// or a move to another namespace starts afresh.
struct LastRead {
    std::mutex lock;
    int socket = -1;
    pid_t process = 0;
    ino_t netns = 0;
    bool current = false;
    std::vector<HostInterface> interfaces;
    // The IPv6 switches of those interfaces, open while they are current:
    // a link that goes or comes is a change, and a new namespace reads anew.
    std::map<std::string, int> ipv6Switches;
    // The namespace folder of the process (`nsFolderOf`), whose "net" entry
    // names the namespace the process is in now.
    int nsFolder = -1;
    pid_t nsFolderOf = 0;
    void closeSwitches() {
        for (auto& [name, fd] : ipv6Switches)
            if (fd >= 0)
                ::close(fd);
        ipv6Switches.clear();
    }
};

// This process's id, asked once: a forked child learns its own at the fork.
std::atomic<pid_t> g_processId{0};

pid_t ProcessId() {
    static const bool forksReset = [] {
        ::pthread_atfork(nullptr, nullptr, [] { g_processId = 0; });
        return true;
    }();
    (void)forksReset;
    pid_t id = g_processId;
    if (id == 0)
        g_processId = id = ::getpid();
    return id;
}

LastRead& Last() {
    static LastRead* last = new LastRead; // the socket stays open for the process
    return *last;
}

// The inode of the network namespace the process is in now. Its entry is
// read through the process's namespace folder, kept open: that costs half
// of looking the whole path up, which every ask of the interfaces did.
bool CurrentNamespace(LastRead& last, ino_t& ns) {
    if (last.nsFolder >= 0 && last.nsFolderOf != ProcessId()) {
        ::close(last.nsFolder); // a forked child's copy of its parent's folder
        last.nsFolder = -1;
    }
    if (last.nsFolder < 0) {
        last.nsFolder = ::open("/proc/self/ns", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        last.nsFolderOf = ProcessId();
    }
    // The entry reads "net:[inode]".
    char link[64] = {};
    if (last.nsFolder >= 0) {
        const ssize_t n = ::readlinkat(last.nsFolder, "net", link, sizeof link - 1);
        unsigned long long inode = 0;
        if (n > 0 && std::sscanf(link, "net:[%llu]", &inode) == 1) {
            ns = static_cast<ino_t>(inode);
            return true;
        }
    }
    struct stat netns {};
    if (::stat("/proc/self/ns/net", &netns) != 0)
        return false;
    ns = netns.st_ino;
    return true;
}

// Opens the listening socket when there is none for this process and
// namespace, else reads what it was told; false when no socket can listen.
bool Listen(LastRead& last) {
    ino_t netns = 0;
    if (!CurrentNamespace(last, netns))
        return false;
    if (last.socket >= 0 && (last.process != ProcessId() || last.netns != netns)) {
        ::close(last.socket); // this process's copy only
        last.socket = -1;
    }
    if (last.socket < 0) {
        last.current = false;
        int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (fd < 0)
            return false;
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_IFINFO;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return false;
        }
        last.socket = fd;
        last.process = ProcessId();
        last.netns = netns;
        return true;
    }
    // Any message, or a queue that overflowed, is a change.
    char buffer[8192];
    for (;;) {
        ssize_t n = ::recv(last.socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && (errno == EINTR || errno == ENOBUFS))) {
            last.current = false;
            continue;
        }
        return true;
    }
}

} // namespace

std::vector<HostInterface> HostInterfaces(bool withIpv6Switches) {
    std::vector<HostInterface> interfaces;
    {
        auto& last = Last();
        std::lock_guard g(last.lock);
        const bool listening = Listen(last);
        if (!listening || !last.current) {
            last.closeSwitches();
            if (!ReadInterfaces(interfaces))
                return {};
            last.interfaces = interfaces;
            last.current = listening;
        } else {
            interfaces = last.interfaces;
        }
        // Read afresh each time: the switch changes no link or address of a
        // link that is down.
        if (withIpv6Switches)
            for (auto& host : interfaces)
                host.ipv6Enabled =
                    Ipv6Enabled(host.name, last.ipv6Switches.try_emplace(host.name, -1).first->second);
        if (!last.current)
            last.closeSwitches();
    }
    return interfaces;
}

} // namespace platform::net
