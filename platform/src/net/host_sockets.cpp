// The host's sockets, poll and resolver.
#include "net/host_sockets.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace platform::net {
namespace {

socklen_t ToHost(const Endpoint& endpoint, sockaddr_storage& storage) {
    std::memset(&storage, 0, sizeof storage);
    if (endpoint.address.family == 4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(endpoint.port);
        std::memcpy(&in->sin_addr, endpoint.address.bytes.data(), 4);
        return sizeof(sockaddr_in);
    }
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(endpoint.port);
    std::memcpy(in6->sin6_addr.s6_addr, endpoint.address.bytes.data(), 16);
    in6->sin6_scope_id = endpoint.address.scope;
    return sizeof(sockaddr_in6);
}

bool FromHost(const sockaddr* at, Endpoint& endpoint) {
    endpoint = Endpoint{};
    if (at->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(at);
        endpoint.address.family = 4;
        std::memcpy(endpoint.address.bytes.data(), &in->sin_addr, 4);
        endpoint.port = ntohs(in->sin_port);
        return true;
    }
    if (at->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(at);
        endpoint.address.family = 6;
        std::memcpy(endpoint.address.bytes.data(), in6->sin6_addr.s6_addr, 16);
        endpoint.address.scope = in6->sin6_scope_id;
        endpoint.port = ntohs(in6->sin6_port);
        return true;
    }
    return false;
}

int Result(int value) { return value < 0 ? -errno : value; }

bool HostOptionOf(HostOption option, int& level, int& name) {
    switch (option) {
    case HostOption::Broadcast: level = SOL_SOCKET, name = SO_BROADCAST; return true;
    case HostOption::ReuseAddress: level = SOL_SOCKET, name = SO_REUSEADDR; return true;
    case HostOption::ReceiveBuffer: level = SOL_SOCKET, name = SO_RCVBUF; return true;
    case HostOption::SendBuffer: level = SOL_SOCKET, name = SO_SNDBUF; return true;
    case HostOption::Error: level = SOL_SOCKET, name = SO_ERROR; return true;
    case HostOption::Ttl: level = IPPROTO_IP, name = IP_TTL; return true;
    case HostOption::Ipv6UnicastHops: level = IPPROTO_IPV6, name = IPV6_UNICAST_HOPS; return true;
    case HostOption::Ipv6MulticastHops: level = IPPROTO_IPV6, name = IPV6_MULTICAST_HOPS; return true;
    case HostOption::Ipv6MulticastInterface: level = IPPROTO_IPV6, name = IPV6_MULTICAST_IF; return true;
    }
    return false;
}

} // namespace

int HostSocket(int family, SocketKind kind, int protocol, bool& icmpDatagram) {
    icmpDatagram = false;
    const int hostFamily = family == 6 ? AF_INET6 : AF_INET;
    const int type = kind == SocketKind::Stream ? SOCK_STREAM : kind == SocketKind::Datagram ? SOCK_DGRAM : SOCK_RAW;
    int fd = ::socket(hostFamily, type | SOCK_CLOEXEC, protocol);
    if (fd < 0 && kind == SocketKind::Raw && protocol == IPPROTO_ICMP && (errno == EPERM || errno == EACCES)) {
        // Unprivileged: the host's ICMP datagram socket, where its ping group range allows it.
        fd = ::socket(hostFamily, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        icmpDatagram = fd >= 0;
    }
    return Result(fd);
}

int HostClose(int fd) { return Result(::close(fd)); }

int HostBind(int fd, const Endpoint& at) {
    sockaddr_storage storage;
    socklen_t length = ToHost(at, storage);
    return Result(::bind(fd, reinterpret_cast<sockaddr*>(&storage), length));
}

int HostConnect(int fd, const Endpoint& to) {
    sockaddr_storage storage;
    socklen_t length = ToHost(to, storage);
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length);
    } while (result < 0 && errno == EINTR);
    return Result(result);
}

int HostShutdown(int fd, bool receive, bool send) {
    int how = receive && send ? SHUT_RDWR : receive ? SHUT_RD : SHUT_WR;
    return Result(::shutdown(fd, how));
}

int HostLocalEndpoint(int fd, Endpoint& at) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return -errno;
    return FromHost(reinterpret_cast<sockaddr*>(&storage), at) ? 0 : -EAFNOSUPPORT;
}

long HostSend(int fd, const BYTE* bytes, std::size_t length, const Endpoint* to) {
    sockaddr_storage storage;
    socklen_t toLength = to ? ToHost(*to, storage) : 0;
    ssize_t sent;
    do {
        sent = ::sendto(fd, bytes, length, MSG_NOSIGNAL, to ? reinterpret_cast<sockaddr*>(&storage) : nullptr, toLength);
    } while (sent < 0 && errno == EINTR);
    return sent < 0 ? -errno : static_cast<long>(sent);
}

long HostReceive(int fd, BYTE* bytes, std::size_t length, bool peek, bool datagram, Endpoint* from) {
    sockaddr_storage storage{};
    socklen_t fromLength = sizeof storage;
    ssize_t got;
    do {
        got = ::recvfrom(fd, bytes, length, (peek ? MSG_PEEK : 0) | (datagram ? MSG_TRUNC : 0), reinterpret_cast<sockaddr*>(&storage),
                         &fromLength);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return -errno;
    if (from && !FromHost(reinterpret_cast<sockaddr*>(&storage), *from))
        *from = Endpoint{};
    return static_cast<long>(got);
}

int HostSetNonBlocking(int fd, bool nonBlocking) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return -errno;
    return Result(::fcntl(fd, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK));
}

int HostSetOption(int fd, HostOption option, int value) {
    int level, name;
    if (!HostOptionOf(option, level, name))
        return -ENOPROTOOPT;
    return Result(::setsockopt(fd, level, name, &value, sizeof value));
}

int HostGetOption(int fd, HostOption option, int& value) {
    int level, name;
    if (!HostOptionOf(option, level, name))
        return -ENOPROTOOPT;
    socklen_t length = sizeof value;
    return Result(::getsockopt(fd, level, name, &value, &length));
}

int HostWakeCreate() { return Result(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)); }

void HostWake(int wake) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
}

void HostWakeClear(int wake) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(wake, &count, sizeof count);
}

Readiness HostWaitReadable(int fd, int wake, int realMs) {
    pollfd polls[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    int ready;
    do {
        ready = ::poll(polls, wake >= 0 ? 2 : 1, realMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return Readiness::Failed;
    if (ready == 0)
        return Readiness::TimedOut;
    if (wake >= 0 && (polls[1].revents & POLLIN))
        return Readiness::Woken;
    return Readiness::Readable;
}

int HostPoll(std::vector<PollEntry>& entries, int realMs) {
    std::vector<pollfd> polls;
    for (const PollEntry& e : entries)
        polls.push_back({e.fd, static_cast<short>((e.read ? POLLIN : 0) | (e.write ? POLLOUT : 0)), 0});
    int ready;
    do {
        ready = ::poll(polls.data(), polls.size(), realMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return Result(ready);
    int count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PollEntry& e = entries[i];
        const short got = polls[i].revents;
        // The host reports a failed connect as writable with an error.
        e.failed = e.write && (got & POLLERR);
        e.writable = e.write && (got & POLLOUT) && !e.failed;
        e.readable = e.read && (got & (POLLIN | POLLHUP | POLLERR));
        count += (e.readable || e.writable || e.failed) ? 1 : 0;
    }
    return count;
}

ResolveError HostResolve(const char* node, const char* service, int family, bool passive, bool numericHost,
                         bool canonicalName, std::vector<Resolved>& results) {
    addrinfo hints{};
    hints.ai_family = family == 4 ? AF_INET : family == 6 ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM; // one answer per address
    hints.ai_flags = (passive ? AI_PASSIVE : 0) | (numericHost ? AI_NUMERICHOST : 0) | (canonicalName ? AI_CANONNAME : 0);
    addrinfo* found = nullptr;
    int error = ::getaddrinfo(node, service, &hints, &found);
    switch (error) {
    case 0: break;
    case EAI_NONAME: case EAI_NODATA: case EAI_ADDRFAMILY: return ResolveError::NoName;
    case EAI_AGAIN: return ResolveError::Again;
    case EAI_FAMILY: return ResolveError::Family;
    case EAI_SERVICE: return ResolveError::Service;
    case EAI_SOCKTYPE: return ResolveError::SocketType;
    case EAI_MEMORY: return ResolveError::Memory;
    case EAI_BADFLAGS: return ResolveError::BadFlags;
    default: return ResolveError::Fail;
    }
    std::set<std::pair<int, std::array<BYTE, 16>>> seen;
    for (const addrinfo* ai = found; ai; ai = ai->ai_next) {
        Resolved resolved;
        if (!FromHost(ai->ai_addr, resolved.endpoint))
            continue;
        if (!seen.insert({resolved.endpoint.address.family, resolved.endpoint.address.bytes}).second)
            continue;
        if (ai == found && ai->ai_canonname)
            resolved.canonicalName = ai->ai_canonname;
        results.push_back(resolved);
    }
    ::freeaddrinfo(found);
    return results.empty() ? ResolveError::NoName : ResolveError::None;
}

bool HostServicePort(const char* service, WORD& port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(nullptr, service, &hints, &found) != 0 || !found)
        return false;
    port = ntohs(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_port);
    ::freeaddrinfo(found);
    return true;
}

} // namespace platform::net
