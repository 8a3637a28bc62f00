// send, sendto, recv and recvfrom; receive time-outs on the platform clock;
// an ICMP datagram socket made to look like a raw one.
#include "net/winsock_transfer.h"

#include <algorithm>
#include <vector>

#include "net/winsock_state.h"
#include "platform/clock.h"

namespace platform::net {
namespace {

constexpr std::size_t kIpv4HeaderSize = 20;
constexpr BYTE kEchoReply = 0;

WORD InternetChecksum(const BYTE* bytes, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (length % 2)
        sum += static_cast<std::uint32_t>(bytes[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<WORD>(~sum);
}

void PutBigEndian16(BYTE* at, WORD value) {
    at[0] = static_cast<BYTE>(value >> 8);
    at[1] = static_cast<BYTE>(value);
}

// What a raw ICMP socket would have received: the IP header, then the
// message with the identifier the caller sent.
std::vector<BYTE> AsRawIcmp(const SocketObject& socket, const BYTE* message, std::size_t length, const Endpoint& from,
                            WORD echoIdentifier) {
    std::vector<BYTE> raw(kIpv4HeaderSize + length);
    std::copy(message, message + length, raw.begin() + kIpv4HeaderSize);
    BYTE* icmp = raw.data() + kIpv4HeaderSize;
    if (length >= 8 && icmp[0] == kEchoReply) {
        PutBigEndian16(icmp + 4, echoIdentifier);
        PutBigEndian16(icmp + 2, 0);
        PutBigEndian16(icmp + 2, InternetChecksum(icmp, length));
    }
    Endpoint local;
    HostLocalEndpoint(socket.fd, local);
    raw[0] = 0x45; // version 4, five words of header
    PutBigEndian16(&raw[2], static_cast<WORD>(raw.size()));
    raw[8] = 64; // time to live
    raw[9] = 1;  // ICMP
    std::copy_n(from.address.bytes.begin(), 4, raw.begin() + 12);
    std::copy_n(local.address.bytes.begin(), 4, raw.begin() + 16);
    PutBigEndian16(&raw[10], InternetChecksum(raw.data(), kIpv4HeaderSize));
    return raw;
}

} // namespace

void NoteReceive(SocketObject& socket) {
    {
        std::lock_guard guard(socket.lock);
        socket.readNoticePosted = false;
        ++socket.generation;
        socket.changed.notify_all();
    }
    // While the event is still set, telling FD_READ again would change
    // nothing: the watcher is woken only once it is reset.
    if (!socket.readEnabled.exchange(true) && !socket.readEventSet && socket.readRearm >= 0)
        HostWake(socket.readRearm);
}

int RealWaitBudgetMs(DWORD timeoutMs) {
    if (timeoutMs == INFINITE)
        return -1;
    const DWORD limit = IsVirtualClock() ? static_cast<DWORD>(kVirtualReceiveGraceMs) : 0x3FFFFFFFu;
    return static_cast<int>(std::min(timeoutMs, limit));
}

int AwaitReadable(SocketObject& socket) {
    if (socket.nonBlocking)
        return 0; // the host socket is non-blocking too: the receive itself says WSAEWOULDBLOCK
    const DWORD timeout = socket.receiveTimeoutMs;
    WaitClock wait(timeout == 0 ? INFINITE : timeout);
    switch (HostWaitReadable(socket.fd, socket.wake, RealWaitBudgetMs(wait.Infinite() ? INFINITE : timeout))) {
    case Readiness::Readable: return 0;
    case Readiness::TimedOut: wait.TimedOut(); return WSAETIMEDOUT;
    case Readiness::Woken: return WSAEINTR;
    case Readiness::Failed: break;
    }
    return WSAENETDOWN;
}

int ReceiveNow(SocketObject& socket, BYTE* buffer, int length, bool peek, Endpoint* from) {
    const bool datagram = socket.kind != SocketKind::Stream;
    Endpoint sender;
    long got;
    std::vector<BYTE> raw;
    if (socket.icmpDatagram) {
        std::vector<BYTE> message(65536);
        got = HostReceive(socket.fd, message.data(), message.size(), peek, true, &sender);
        if (got >= 0) {
            WORD identifier;
            {
                std::lock_guard guard(socket.lock);
                identifier = socket.echoIdentifier;
            }
            raw = AsRawIcmp(socket, message.data(), static_cast<std::size_t>(got), sender, identifier);
            std::copy_n(raw.begin(), std::min<std::size_t>(raw.size(), static_cast<std::size_t>(length)), buffer);
            got = static_cast<long>(raw.size());
        }
    } else {
        got = HostReceive(socket.fd, buffer, static_cast<std::size_t>(length), peek, datagram, &sender);
    }
    if (!peek)
        NoteReceive(socket);
    if (got < 0)
        return FailWithHost(got);
    if (from)
        *from = sender;
    if (datagram && got > length)
        return FailWith(WSAEMSGSIZE); // the buffer holds the datagram's first bytes
    return static_cast<int>(got);
}

} // namespace platform::net

using namespace platform::net;

namespace {

int Receive(SOCKET s, char* bytes, int length, int flags, sockaddr* from, int* fromLength) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if (!bytes || length < 0 || (from && (!fromLength || *fromLength < static_cast<int>(sizeof(sockaddr_in)))))
        return FailWith(WSAEFAULT);
    if (flags & ~MSG_PEEK)
        return FailWith(WSAEOPNOTSUPP);
    if (int error = AwaitReadable(*object)) {
        NoteReceive(*object); // a receive that fails re-enables FD_READ too
        return FailWith(error);
    }
    Endpoint sender;
    int got = ReceiveNow(*object, reinterpret_cast<BYTE*>(bytes), length, (flags & MSG_PEEK) != 0, &sender);
    if ((got >= 0 || WSAGetLastError() == WSAEMSGSIZE) && from && !StoreEndpoint(sender, from, fromLength))
        return FailWith(WSAEFAULT);
    return got;
}

int Send(SOCKET s, const char* bytes, int length, int flags, const sockaddr* to, int toLength) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if ((!bytes && length > 0) || length < 0)
        return FailWith(WSAEFAULT);
    if (flags != 0)
        return FailWith(WSAEOPNOTSUPP);
    Endpoint target;
    const bool addressed = to && object->kind != SocketKind::Stream;
    if (addressed) {
        int error;
        if (!EndpointOf(to, toLength, target, error))
            return FailWith(error);
    }
    auto* data = reinterpret_cast<const BYTE*>(bytes);
    if (object->icmpDatagram && length >= 8 && data[0] == 8) {
        std::lock_guard guard(object->lock);
        object->echoIdentifier = static_cast<WORD>(data[4] << 8 | data[5]);
    }
    long sent = HostSend(object->fd, data, static_cast<std::size_t>(length), addressed ? &target : nullptr);
    return sent < 0 ? FailWithHost(sent) : static_cast<int>(sent);
}

} // namespace

int send(SOCKET s, const char* bytes, int length, int flags) { return Send(s, bytes, length, flags, nullptr, 0); }

int sendto(SOCKET s, const char* bytes, int length, int flags, const sockaddr* to, int toLength) {
    return Send(s, bytes, length, flags, to, toLength);
}

int recv(SOCKET s, char* bytes, int length, int flags) { return Receive(s, bytes, length, flags, nullptr, nullptr); }

int recvfrom(SOCKET s, char* bytes, int length, int flags, sockaddr* from, int* fromLength) {
    return Receive(s, bytes, length, flags, from, fromLength);
}
