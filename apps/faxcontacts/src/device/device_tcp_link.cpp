#include "device/device_tcp_link.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/winsock.h"

namespace {

constexpr int kSocketBufferSize = 65536;
// A full send buffer is waited out this many times a millisecond apart.
constexpr int kSendRetries = 20000;

void CloseSocket(SOCKET s) {
    shutdown(s, SD_BOTH);
    closesocket(s);
}

bool Stopped(HANDLE stop) { return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; }

// A connect that gives up after `timeoutMs`, or at once when `stop` is set:
// the host's own connect may retry for minutes against a device that never
// answers. The wait is on the stop event and the socket together.
bool ConnectWithin(SOCKET s, const sockaddr* to, int length, DWORD timeoutMs, HANDLE stop) {
    WSAEVENT connected = WSACreateEvent();
    if (connected == nullptr)
        return false;
    bool ok = false;
    if (WSAEventSelect(s, connected, FD_CONNECT) == 0) {
        if (connect(s, to, length) == 0) {
            ok = true;
        } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
            const WSAEVENT events[] = {stop, connected};
            WSANETWORKEVENTS happened{};
            ok = WSAWaitForMultipleEvents(2, events, FALSE, timeoutMs, FALSE) == WSA_WAIT_EVENT_0 + 1 &&
                 WSAEnumNetworkEvents(s, connected, &happened) == 0 && (happened.lNetworkEvents & FD_CONNECT) &&
                 happened.iErrorCode[FD_CONNECT_BIT] == 0;
        }
        WSAEventSelect(s, nullptr, 0);
    }
    WSACloseEvent(connected);
    return ok;
}

} // namespace

bool TcpDeviceLink::Open(const std::string& address, const std::string& service, HWND window, UINT message) {
    Close();
    ADDRINFOA hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    PADDRINFOA found = nullptr;
    if (address.empty() || getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0)
        return false;
    SOCKET s = INVALID_SOCKET;
    // Every address is tried: a name may give one where nothing listens
    // first. All of them share the one time-out.
    const ULONGLONG deadline = GetTickCount64() + kDeviceLinkTimeoutMs;
    for (PADDRINFOA ai = found; ai && s == INVALID_SOCKET && GetTickCount64() < deadline && !Stopped(stop_);
         ai = ai->ai_next) {
        s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        const auto left = static_cast<DWORD>(deadline - GetTickCount64());
        if (s != INVALID_SOCKET && !ConnectWithin(s, ai->ai_addr, static_cast<int>(ai->ai_addrlen), left, stop_)) {
            closesocket(s);
            s = INVALID_SOCKET;
        }
    }
    freeaddrinfo(found);
    if (s == INVALID_SOCKET)
        return false;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&kSocketBufferSize), sizeof kSocketBufferSize);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&kSocketBufferSize), sizeof kSocketBufferSize);
    if (WSAAsyncSelect(s, window, message, FD_READ) != 0) {
        CloseSocket(s);
        return false;
    }
    std::lock_guard lock(mutex_);
    socket_ = s;
    return true;
}

bool TcpDeviceLink::Send(std::span<const std::uint8_t> bytes) {
    const SOCKET s = socket_;
    if (s == INVALID_SOCKET)
        return false;
    int retries = 0;
    while (!bytes.empty()) {
        const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
        const int sent = send(s, reinterpret_cast<const char*>(bytes.data()), size, 0);
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK && ++retries < kSendRetries &&
            !Stopped(stop_)) {
            // The socket does not block since the notices were asked for.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (sent <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

void TcpDeviceLink::OnNotify(UINT_PTR socket) {
    std::lock_guard lock(mutex_);
    if (socket_ == INVALID_SOCKET || socket != socket_)
        return;
    std::vector<char> buffer(kSocketReceiveSize);
    const int got = recv(socket_, buffer.data(), static_cast<int>(buffer.size()), 0);
    if (got > 0)
        sink_(std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::size_t>(got)));
}

void TcpDeviceLink::Close() {
    std::lock_guard lock(mutex_);
    if (socket_ == INVALID_SOCKET)
        return;
    CloseSocket(socket_);
    socket_ = INVALID_SOCKET;
}

bool TcpDeviceLink::IsOpen() const {
    std::lock_guard lock(mutex_);
    return socket_ != INVALID_SOCKET;
}
