#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/win_errors.h"
#include "platform/window.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/loopback_ports.h"
#include "tcp_peer.h"

namespace {

constexpr UINT kSocketNotice = WM_USER + 5;

struct Started {
    Started() { EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0); }
    ~Started() { WSACleanup(); }
    WSADATA data{};
};

// Connects as the device link does: look-up with the port as service, a
// stream socket from the first result, a blocking connect.
SOCKET Connect(const std::string& port, int* error = nullptr) {
    ADDRINFOA hints{};
    hints.ai_socktype = SOCK_STREAM;
    PADDRINFOA found = nullptr;
    if (getaddrinfo("127.0.0.1", port.c_str(), &hints, &found) != 0)
        return INVALID_SOCKET;
    SOCKET s = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    int result = connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen));
    freeaddrinfo(found);
    if (result != 0) {
        if (error)
            *error = WSAGetLastError();
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

std::vector<std::pair<WPARAM, LPARAM>> notices;

LRESULT NoticeWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSocketNotice)
        notices.push_back({wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

// Dispatches this thread's messages until `count` notices came (or five seconds passed).
bool AwaitNotices(std::size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    MSG msg;
    while (notices.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return notices.size() >= count;
}

// Where a connect can end: a listener, a port just closed (refused), and a
// listener whose queue is full (never answered).
struct ConnectTargets {
    ConnectTargets() {
        net_testing::TcpPeer gone;
        refusedPort = gone.Port();
    }
    net_testing::TcpPeer listening;
    int refusedPort = 0;
    platform_testing::UnansweredTcpPort unanswered;
};

} // namespace

TEST(Tcp, ConnectSendReceiveShutdownAndClose) {
    Started started;
    net_testing::TcpPeer peer;
    SOCKET s = Connect(std::to_string(peer.Port()));
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_TRUE(peer.Accept());
    int size = 65536;
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), sizeof size), 0);
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&size), sizeof size), 0);
    int read = 0, readLength = sizeof read;
    EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&read), &readLength), 0);
    EXPECT_EQ(read, 65536);

    const std::string frame("@FAX\x31\x50\x46\x4d", 8);
    EXPECT_EQ(send(s, frame.data(), static_cast<int>(frame.size()), 0), 8);
    EXPECT_EQ(peer.Receive(8), frame);
    ASSERT_TRUE(peer.Send(std::string("reply\0bytes", 11)));
    char buffer[64];
    int got = 0;
    while (got < 11) {
        int n = recv(s, buffer + got, sizeof buffer - got, 0);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(std::string(buffer, 11), std::string("reply\0bytes", 11));

    EXPECT_EQ(shutdown(s, SD_BOTH), 0);
    EXPECT_TRUE(peer.SawEnd());
    EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
    EXPECT_EQ(closesocket(s), 0);
}

TEST(Tcp, RefusedConnectionAndEndOfStream) {
    Started started;
    int port;
    {
        net_testing::TcpPeer gone;
        port = gone.Port();
    }
    int error = 0;
    EXPECT_EQ(Connect(std::to_string(port), &error), INVALID_SOCKET);
    EXPECT_EQ(error, WSAECONNREFUSED);

    net_testing::TcpPeer peer;
    SOCKET s = Connect(std::to_string(peer.Port()));
    ASSERT_TRUE(peer.Accept());
    peer.Close();
    char buffer[8];
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 0) << "a graceful close reads as 0 bytes";
    closesocket(s);
}

TEST(Tcp, AsyncSelectPostsReadOncePerReceiveThenClose) {
    platform_testing::TempMachine machine;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = NoticeWindow;
    wc.lpszClassName = u"SocketNotices";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, u"SocketNotices", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    notices.clear();
    Started started;
    net_testing::TcpPeer peer;
    SOCKET s = Connect(std::to_string(peer.Port()));
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_TRUE(peer.Accept());
    EXPECT_EQ(WSAAsyncSelect(s, window, kSocketNotice, 0x4000), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    ASSERT_EQ(WSAAsyncSelect(s, window, kSocketNotice, FD_READ | FD_CLOSE), 0);

    char buffer[16];
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR) << "the socket no longer blocks";
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    ASSERT_TRUE(peer.Send("abcdef"));
    ASSERT_TRUE(AwaitNotices(1));
    EXPECT_EQ(notices[0].first, static_cast<WPARAM>(s));
    EXPECT_EQ(WSAGETSELECTEVENT(notices[0].second), FD_READ);
    EXPECT_EQ(WSAGETSELECTERROR(notices[0].second), 0);

    // More data before the receive: still one notice; a partial receive brings the next.
    ASSERT_TRUE(peer.Send("gh"));
    EXPECT_EQ(recv(s, buffer, 3, 0), 3);
    ASSERT_TRUE(AwaitNotices(2));
    EXPECT_EQ(WSAGETSELECTEVENT(notices[1].second), FD_READ);
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 5);
    EXPECT_EQ(std::string(buffer, 5), "defgh");

    peer.Close();
    ASSERT_TRUE(AwaitNotices(3));
    EXPECT_EQ(WSAGETSELECTEVENT(notices[2].second), FD_CLOSE);
    EXPECT_EQ(notices.size(), 3u) << "the notices of one receive do not repeat";
    EXPECT_EQ(closesocket(s), 0);
    DestroyWindow(window);
}

// A non-blocking connect goes on in the background and select tells how it
// ended: connected (writable), refused (failed), or nothing within the
// time-out, which passes on the platform clock.
TEST(Tcp, NonBlockingConnectEndsInSelect) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}));
    Started started;
    ConnectTargets to;
    const struct {
        const char* what;
        int port;
        int ready;
        bool writable, failed;
    } cases[] = {
        {"accepted", to.listening.Port(), 1, true, false},
        {"refused", to.refusedPort, 1, false, true},
        {"never answered", to.unanswered.Port(), 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ULONG on = 1;
        ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<USHORT>(c.port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        FD_SET writable, failed;
        FD_ZERO(&writable);
        FD_SET(s, &writable);
        FD_ZERO(&failed);
        FD_SET(s, &failed);
        FD_SET(s, &failed); // once in a set, however often added
        EXPECT_EQ(failed.fd_count, 1u);
        TIMEVAL timeout{30, 500000};
        const ULONGLONG before = GetTickCount64();
        EXPECT_EQ(select(0, nullptr, &writable, &failed, &timeout), c.ready);
        EXPECT_EQ(FD_ISSET(s, &writable) != 0, c.writable);
        EXPECT_EQ(FD_ISSET(s, &failed) != 0, c.failed);
        if (c.ready == 0)
            EXPECT_EQ(GetTickCount64() - before, 30500u);
        closesocket(s);
    }

    ULONG on = 1;
    SetLastError(0xdeadbeef);
    EXPECT_EQ(ioctlsocket(INVALID_SOCKET, FIONBIO, &on), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_EQ(ioctlsocket(s, 0x4004667F, &on), SOCKET_ERROR); // FIONREAD is not served
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    FD_SET none;
    FD_ZERO(&none);
    TIMEVAL zero{};
    EXPECT_EQ(select(0, &none, nullptr, nullptr, &zero), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    closesocket(s);
}

// WSAEventSelect signals a connect's end to an event, so a wait can take
// it together with other events: connected (no error), refused (its error),
// or nothing while the device never answers, when the other event wins.
TEST(Tcp, EventSelectSignalsTheConnectsEnd) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}));
    Started started;
    ConnectTargets to;
    WSAEVENT other = WSACreateEvent();
    const struct {
        const char* what;
        int port;
        DWORD waited;
        int error;
    } cases[] = {
        {"accepted", to.listening.Port(), WSA_WAIT_EVENT_0 + 1, 0},
        {"refused", to.refusedPort, WSA_WAIT_EVENT_0 + 1, WSAECONNREFUSED},
        {"never answered", to.unanswered.Port(), WSA_WAIT_EVENT_0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        WSAEVENT connected = WSACreateEvent();
        ASSERT_EQ(WSAEventSelect(s, connected, FD_CONNECT), 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<USHORT>(c.port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int result = connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
        if (result == SOCKET_ERROR)
            EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK); // the socket does not block once selected
        if (c.waited == WSA_WAIT_EVENT_0)
            WSASetEvent(other);
        const WSAEVENT events[] = {other, connected};
        EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 30000, FALSE), c.waited);
        WSANETWORKEVENTS happened{};
        EXPECT_EQ(WSAEnumNetworkEvents(s, connected, &happened), 0);
        EXPECT_EQ(happened.lNetworkEvents, c.waited == WSA_WAIT_EVENT_0 ? 0 : FD_CONNECT);
        EXPECT_EQ(happened.iErrorCode[FD_CONNECT_BIT], c.error);
        EXPECT_EQ(WSAWaitForMultipleEvents(1, &connected, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT); // reset
        WSAResetEvent(other);
        EXPECT_EQ(closesocket(s), 0); // also ends the watch of a connect still under way
        WSACloseEvent(connected);
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_EQ(WSAEventSelect(s, other, FD_WRITE), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEOPNOTSUPP);
    EXPECT_EQ(WSAEnumNetworkEvents(s, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    closesocket(s);
    WSACloseEvent(other);
    platform::UseRealClock();
}
