// The socket table and the calls that make, configure and end sockets.
#include "net/winsock_sockets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "net/winsock_state.h"
#include "platform/sync.h"

namespace platform::net {
namespace {

// The sockets open in this process, which the last WSACleanup closes.
struct OpenSockets {
    std::mutex lock;
    std::set<SOCKET> sockets;
};

OpenSockets& Open() {
    static OpenSockets open;
    return open;
}

void CloseSocketObject(SOCKET s, const std::shared_ptr<SocketObject>& object) {
    platform::RemoveHandle(reinterpret_cast<HANDLE>(s));
    {
        auto& open = Open();
        std::lock_guard guard(open.lock);
        open.sockets.erase(s);
    }
    // Ends every wait on the socket: blocked receives, an overlapped receive, the notice watcher.
    object->closed = true;
    HostWake(object->wake);
    HostWake(object->cancelWake);
    std::thread overlapped, watcher, connectWatcher, readWatcher;
    {
        std::lock_guard guard(object->lock);
        overlapped = std::move(object->overlappedReceive);
        watcher = std::move(object->watcher);
        connectWatcher = std::move(object->connectWatcher);
        readWatcher = std::move(object->readWatcher);
        object->readEventWatch.reset();
        ++object->generation;
        object->changed.notify_all();
    }
    for (std::thread* thread : {&overlapped, &watcher, &connectWatcher, &readWatcher})
        if (thread->joinable())
            thread->join();
}

SocketKind KindOf(int type) {
    return type == SOCK_STREAM ? SocketKind::Stream : type == SOCK_DGRAM ? SocketKind::Datagram : SocketKind::Raw;
}

int WindowsType(SocketKind kind) {
    return kind == SocketKind::Stream ? SOCK_STREAM : kind == SocketKind::Datagram ? SOCK_DGRAM : SOCK_RAW;
}

// The host option behind a Windows level and name; false with the error.
bool HostOptionOf(const SocketObject& socket, int level, int name, HostOption& option, int& error) {
    error = WSAENOPROTOOPT;
    if (level == SOL_SOCKET) {
        switch (name) {
        case SO_BROADCAST: option = HostOption::Broadcast; return true;
        case SO_REUSEADDR: option = HostOption::ReuseAddress; return true;
        case SO_RCVBUF: option = HostOption::ReceiveBuffer; return true;
        case SO_SNDBUF: option = HostOption::SendBuffer; return true;
        case SO_ERROR: option = HostOption::Error; return true;
        default: return false;
        }
    }
    if (level == IPPROTO_IP && name == IP_TTL && socket.family == 4) {
        option = HostOption::Ttl;
        return true;
    }
    if (level == IPPROTO_IPV6 && socket.family == 6) {
        switch (name) {
        case IPV6_UNICAST_HOPS: option = HostOption::Ipv6UnicastHops; return true;
        case IPV6_MULTICAST_HOPS: option = HostOption::Ipv6MulticastHops; return true;
        case IPV6_MULTICAST_IF: option = HostOption::Ipv6MulticastInterface; return true;
        default: return false;
        }
    }
    if (level != SOL_SOCKET && level != IPPROTO_IP && level != IPPROTO_IPV6 && level != IPPROTO_TCP &&
        level != IPPROTO_UDP)
        error = WSAEINVAL;
    return false;
}

} // namespace

SocketObject::~SocketObject() {
    readEventWatch.reset(); // it wakes readRearm
    if (readRearm >= 0)
        HostClose(readRearm);
    HostClose(fd);
    HostClose(wake);
    HostClose(cancelWake);
}

int SocketObject::CancelOverlapped(const void* overlapped) {
    std::lock_guard guard(lock);
    if (!overlappedPending || (overlapped && overlapped != pendingRecord))
        return 0;
    HostWake(cancelWake);
    return 1;
}

std::vector<std::shared_ptr<SocketObject>> SocketsReadingInto(const HANDLE* events, DWORD count) {
    std::set<SOCKET> sockets;
    {
        auto& open = Open();
        std::lock_guard guard(open.lock);
        sockets = open.sockets;
    }
    std::vector<std::shared_ptr<SocketObject>> reading;
    for (SOCKET s : sockets) {
        auto object = LookupHandleAs<SocketObject>(reinterpret_cast<HANDLE>(s));
        if (!object)
            continue;
        std::lock_guard guard(object->lock);
        if ((object->selectEvents & FD_READ) && std::find(events, events + count, object->selectEvent) != events + count)
            reading.push_back(object);
    }
    return reading;
}

void CloseAllSockets() {
    std::set<SOCKET> sockets;
    {
        auto& open = Open();
        std::lock_guard guard(open.lock);
        sockets = open.sockets;
    }
    for (SOCKET s : sockets)
        if (auto object = LookupHandleAs<SocketObject>(reinterpret_cast<HANDLE>(s)))
            CloseSocketObject(s, object);
}

int SetNonBlocking(SocketObject& socket, bool nonBlocking) {
    int result = HostSetNonBlocking(socket.fd, nonBlocking);
    if (result < 0)
        return FailWithHost(result);
    socket.nonBlocking = nonBlocking;
    return 0;
}

std::shared_ptr<SocketObject> FindSocket(SOCKET s) {
    if (!WinsockStarted()) {
        WSASetLastError(WSANOTINITIALISED);
        return nullptr;
    }
    auto object = LookupHandleAs<SocketObject>(reinterpret_cast<HANDLE>(s));
    if (!object)
        WSASetLastError(WSAENOTSOCK);
    return object;
}

int FamilyOf(int windowsFamily) { return windowsFamily == AF_INET ? 4 : windowsFamily == AF_INET6 ? 6 : 0; }

bool EndpointOf(const sockaddr* name, int length, Endpoint& endpoint, int& error) {
    error = WSAEFAULT;
    if (!name || length < static_cast<int>(sizeof(ADDRESS_FAMILY)))
        return false;
    endpoint = Endpoint{};
    if (name->sa_family == AF_INET) {
        if (length < static_cast<int>(sizeof(sockaddr_in)))
            return false;
        auto* in = reinterpret_cast<const sockaddr_in*>(name);
        endpoint.address.family = 4;
        std::memcpy(endpoint.address.bytes.data(), &in->sin_addr, 4);
        endpoint.port = ntohs(in->sin_port);
        return true;
    }
    if (name->sa_family == AF_INET6) {
        if (length < static_cast<int>(sizeof(sockaddr_in6)))
            return false;
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(name);
        endpoint.address.family = 6;
        std::memcpy(endpoint.address.bytes.data(), in6->sin6_addr.u.Byte, 16);
        endpoint.address.scope = in6->sin6_scope_id;
        endpoint.port = ntohs(in6->sin6_port);
        return true;
    }
    error = WSAEAFNOSUPPORT;
    return false;
}

bool StoreEndpoint(const Endpoint& endpoint, sockaddr* name, int* length) {
    if (!name || !length)
        return true; // the caller did not ask
    if (endpoint.address.family == 4) {
        if (*length < static_cast<int>(sizeof(sockaddr_in)))
            return false;
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(endpoint.port);
        std::memcpy(&in.sin_addr, endpoint.address.bytes.data(), 4);
        std::memcpy(name, &in, sizeof in);
        *length = sizeof in;
        return true;
    }
    if (*length < static_cast<int>(sizeof(sockaddr_in6)))
        return false;
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(endpoint.port);
    std::memcpy(in6.sin6_addr.u.Byte, endpoint.address.bytes.data(), 16);
    in6.sin6_scope_id = endpoint.address.scope;
    std::memcpy(name, &in6, sizeof in6);
    *length = sizeof in6;
    return true;
}

} // namespace platform::net

using namespace platform::net;

SOCKET socket(int family, int type, int protocol) {
    if (!WinsockStarted()) {
        WSASetLastError(WSANOTINITIALISED);
        return INVALID_SOCKET;
    }
    const int hostFamily = FamilyOf(family);
    if (hostFamily == 0) {
        WSASetLastError(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM && type != SOCK_DGRAM && type != SOCK_RAW) {
        WSASetLastError(WSAESOCKTNOSUPPORT);
        return INVALID_SOCKET;
    }
    if ((type == SOCK_STREAM && protocol != 0 && protocol != IPPROTO_TCP) ||
        (type == SOCK_DGRAM && protocol != 0 && protocol != IPPROTO_UDP)) {
        WSASetLastError(WSAEPROTONOSUPPORT);
        return INVALID_SOCKET;
    }
    bool icmpDatagram = false;
    int fd = HostSocket(hostFamily, KindOf(type), protocol, icmpDatagram);
    if (fd < 0) {
        FailWithHost(fd);
        return INVALID_SOCKET;
    }
    int wake = HostWakeCreate();
    int cancelWake = wake < 0 ? wake : HostWakeCreate();
    if (cancelWake < 0) {
        HostClose(fd);
        if (wake >= 0)
            HostClose(wake);
        FailWithHost(cancelWake);
        return INVALID_SOCKET;
    }
    auto object = std::make_shared<SocketObject>(fd, wake, cancelWake);
    object->family = hostFamily;
    object->kind = KindOf(type);
    object->protocol = protocol;
    object->icmpDatagram = icmpDatagram;
    std::lock_guard guard(object->lock); // the watcher reads the handle under the lock
    object->handle = reinterpret_cast<SOCKET>(platform::InsertHandle(object));
    auto& open = Open();
    std::lock_guard listed(open.lock);
    open.sockets.insert(object->handle);
    return object->handle;
}

int closesocket(SOCKET s) {
    std::shared_ptr<SocketObject> object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    CloseSocketObject(s, object);
    return 0;
}

int bind(SOCKET s, const sockaddr* name, int nameLength) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    Endpoint at;
    int error;
    if (!EndpointOf(name, nameLength, at, error))
        return FailWith(error);
    if (at.address.family != object->family)
        return FailWith(WSAEFAULT);
    int result = HostBind(object->fd, at);
    return result < 0 ? FailWithHost(result) : 0;
}

int connect(SOCKET s, const sockaddr* name, int nameLength) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    Endpoint to;
    int error;
    if (!EndpointOf(name, nameLength, to, error))
        return FailWith(error);
    int result = HostConnect(object->fd, to);
    std::lock_guard guard(object->lock);
    if (result == -EINPROGRESS) {
        object->connecting = true;
        WatchConnectLocked(object);
    } else if (result == 0 && (object->selectEvents & FD_CONNECT)) {
        object->recordedEvents |= FD_CONNECT;
        object->connectError = 0;
        SetEvent(object->selectEvent);
    }
    return result < 0 ? FailWithHost(result) : 0;
}

int shutdown(SOCKET s, int how) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if (how != SD_RECEIVE && how != SD_SEND && how != SD_BOTH)
        return FailWith(WSAEINVAL);
    int result = HostShutdown(object->fd, how != SD_SEND, how != SD_RECEIVE);
    return result < 0 ? FailWithHost(result) : 0;
}

int setsockopt(SOCKET s, int level, int name, const char* value, int valueLength) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if (!value || valueLength < static_cast<int>(sizeof(int)))
        return FailWith(WSAEFAULT);
    int number;
    std::memcpy(&number, value, sizeof number);
    if (level == SOL_SOCKET && name == SO_RCVTIMEO) {
        // Kept here: receives wait on the platform clock, not the host's.
        object->receiveTimeoutMs = static_cast<DWORD>(number);
        return 0;
    }
    if (level == SOL_SOCKET && name == SO_SNDTIMEO)
        return 0; // sends on these sockets do not wait for the peer
    HostOption option;
    int error;
    if (!HostOptionOf(*object, level, name, option, error) || option == HostOption::Error)
        return FailWith(option == HostOption::Error ? WSAENOPROTOOPT : error);
    int result = HostSetOption(object->fd, option, number);
    return result < 0 ? FailWithHost(result) : 0;
}

int getsockopt(SOCKET s, int level, int name, char* value, int* valueLength) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if (!value || !valueLength || *valueLength < static_cast<int>(sizeof(int)))
        return FailWith(WSAEFAULT);
    int number = 0;
    if (level == SOL_SOCKET && name == SO_RCVTIMEO) {
        number = static_cast<int>(object->receiveTimeoutMs.load());
    } else if (level == SOL_SOCKET && name == SO_TYPE) {
        number = WindowsType(object->kind);
    } else {
        HostOption option;
        int error;
        if (!HostOptionOf(*object, level, name, option, error))
            return FailWith(error);
        int result = HostGetOption(object->fd, option, number);
        if (result < 0)
            return FailWithHost(result);
        if (option == HostOption::Error)
            number = number ? WsaErrorOf(number) : 0;
        if (option == HostOption::ReceiveBuffer || option == HostOption::SendBuffer)
            number /= 2; // the host doubles what is set, for its own bookkeeping
    }
    std::memcpy(value, &number, sizeof number);
    *valueLength = sizeof number;
    return 0;
}

int getsockname(SOCKET s, sockaddr* name, int* nameLength) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if (!name || !nameLength)
        return FailWith(WSAEFAULT);
    Endpoint at;
    int result = HostLocalEndpoint(object->fd, at);
    if (result < 0)
        return FailWithHost(result);
    return StoreEndpoint(at, name, nameLength) ? 0 : FailWith(WSAEFAULT);
}
