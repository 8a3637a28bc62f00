/*
 * Tests the Winsock layer's ICMP echo and overlapped receives on loopback. PingLoopback builds a
 * request with EchoRequest, posts a receive through PostedReceive before sending, and parses what
 * arrives as whole IPv4 packets; it runs once with raw sockets allowed and once in a namespace
 * with the raw-socket capability dropped, where a datagram ICMP socket has to serve. The other
 * tests use a UDP socket from LoopbackUdpSocket to check event waits on the virtual clock,
 * aborting by close and cancelling with CancelIoEx. Started brackets each test with WSAStartup and
 * WSACleanup.
 */
#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/win_errors.h"
#include "platform_testing/network_namespace.h"
#include "platform_testing/temp_machine.h"

namespace {

// Declared ahead of the sockets, so WSACleanup runs only after everything the test made.
struct Started {
    Started() { EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0); }
    ~Started() { WSACleanup(); }
    WSADATA data{};
};

// A 40-byte echo request: type 8, code 0, checksum, identifier, sequence, 32 bytes of 0x45.
std::vector<BYTE> EchoRequest(WORD identifier, WORD sequence) {
    std::vector<BYTE> m = {8, 0, 0, 0, BYTE(identifier >> 8), BYTE(identifier), BYTE(sequence >> 8), BYTE(sequence)};
    m.resize(40, 0x45);
    // Internet checksum: sums the message as big-endian 16-bit words with the checksum field still
    // 0, folds carries back into the low 16 bits, and stores the complement high byte first. The
    // length of 40 is even, so i + 1 stays in range.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < m.size(); i += 2)
        sum += static_cast<std::uint32_t>(m[i] << 8 | m[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    m[2] = BYTE(~sum >> 8);
    m[3] = BYTE(~sum);
    return m;
}

// Keeps one overlapped WSARecvFrom posted together with the buffer, source address and event it
// fills; the object must stay in place until that receive ends, since the pending call writes into
// its members.
struct PostedReceive {
    explicit PostedReceive(SOCKET s) : socket(s) {
        overlapped.hEvent = WSACreateEvent();
        Post();
    }
    ~PostedReceive() { WSACloseEvent(overlapped.hEvent); }
    int Post() {
        // Resetting before each post makes a later wait see only this receive's completion, not
        // the previous one's.
        WSAResetEvent(overlapped.hEvent);
        WSABUF buffer{sizeof bytes, reinterpret_cast<char*>(bytes)};
        DWORD flags = 0, received = 0;
        fromLength = sizeof from;
        posted = WSARecvFrom(socket, &buffer, 1, &received, &flags, reinterpret_cast<sockaddr*>(&from), &fromLength,
                             &overlapped, nullptr);
        // posted is 0 when the receive finished at once; SOCKET_ERROR with WSA_IO_PENDING means it
        // is still in flight.
        postError = posted == 0 ? 0 : WSAGetLastError();
        return posted;
    }
    SOCKET socket;
    WSAOVERLAPPED overlapped{};
    BYTE bytes[1024] = {};
    sockaddr_in from{};
    int fromLength = 0;
    int posted = 0, postError = 0;
};

// Pings 127.0.0.1 the way the discovery does; "" when an echo reply with our
// identifier and sequence came back past an IPv4 header, else what went wrong.
std::string PingLoopback() {
    SOCKET s = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (s == INVALID_SOCKET)
        return "no ICMP socket: " + std::to_string(WSAGetLastError());
    int ttl = 128;
    if (setsockopt(s, IPPROTO_IP, IP_TTL, reinterpret_cast<char*>(&ttl), sizeof ttl) != 0)
        return "time to live: " + std::to_string(WSAGetLastError());
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        return "bind: " + std::to_string(WSAGetLastError());
    PostedReceive receive(s);
    // The receive must already be waiting when the request goes out, so the reply is delivered
    // into it.
    if (receive.posted != SOCKET_ERROR || receive.postError != WSA_IO_PENDING)
        return "the receive did not stay pending";
    const WORD identifier = 0x1234, sequence = 0x0102;
    std::vector<BYTE> request = EchoRequest(identifier, sequence);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = inet_addr("127.0.0.1");
    if (sendto(s, reinterpret_cast<char*>(request.data()), 40, 0, reinterpret_cast<sockaddr*>(&target), sizeof target) != 40)
        return "send: " + std::to_string(WSAGetLastError());
    std::string result = "no echo reply";
    // A raw socket also sees the request itself on loopback; look on past it.
    for (int message = 0; message < 3; ++message) {
        // Waits at most 1000 ms per message and stops at the first timeout; three tries leave room
        // for the looped-back request ahead of the reply.
        if (WSAWaitForMultipleEvents(1, &receive.overlapped.hEvent, FALSE, 1000, FALSE) != WSA_WAIT_EVENT_0)
            break;
        DWORD got = 0, flags = 0;
        if (!WSAGetOverlappedResult(s, &receive.overlapped, &got, FALSE, &flags)) {
            result = "result: " + std::to_string(WSAGetLastError());
            break;
        }
        const BYTE* b = receive.bytes;
        // What arrives includes the IPv4 header: 0x45 is version 4 with a 20-byte header, byte 9
        // is protocol 1 for ICMP, and bytes 2 and 3 hold the total length, which must equal what
        // was received. 28 is that header plus an 8-byte ICMP header.
        if (got < 28 || b[0] != 0x45 || b[9] != 1 || got != static_cast<DWORD>(b[2] << 8 | b[3])) {
            result = "not an IPv4 header with ICMP behind it";
            break;
        }
        const BYTE* icmp = b + 20;
        // Type 0 is an echo reply; anything else, such as the type 8 request itself, falls through
        // and the receive is posted again.
        if (icmp[0] == 0) {
            // 60 is the 20-byte IPv4 header plus the 40-byte request, and the last payload byte
            // must still be the 0x45 fill.
            bool ours = (icmp[4] << 8 | icmp[5]) == identifier && (icmp[6] << 8 | icmp[7]) == sequence && got == 60 &&
                        icmp[39] == 0x45 && std::string(inet_ntoa(receive.from.sin_addr)) == "127.0.0.1";
            result = ours ? "" : "a reply that is not ours";
            break;
        }
        receive.Post();
    }
    closesocket(s);
    return result;
}

// A UDP socket bound to a free port of 127.0.0.1; `at` its address.
SOCKET LoopbackUdpSocket(sockaddr_in& at) {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    at = sockaddr_in{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = inet_addr("127.0.0.1");
    int length = sizeof at;
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// Clears CAP_NET_RAW from the effective, permitted and inheritable sets through raw capget and
// capset; its bit lives in the first of the two 32-bit data words because its number is below 32.
bool DropRawSocketRight() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective &= ~(1u << CAP_NET_RAW);
    data[0].permitted &= ~(1u << CAP_NET_RAW);
    data[0].inheritable &= ~(1u << CAP_NET_RAW);
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

TEST(Icmp, EchoOnLoopbackWithAnOverlappedReceive) {
    Started started;
    SOCKET probe = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (probe == INVALID_SOCKET)
        GTEST_SKIP() << "this host allows neither raw nor datagram ICMP sockets (error " << WSAGetLastError() << ")";
    closesocket(probe);
    EXPECT_EQ(PingLoopback(), "");
}

TEST(Icmp, DatagramSocketStandsInForARawOneWithoutTheRight) {
    platform_testing::TempMachine machine;
    EXPECT_IN_NETWORK_NAMESPACE("", [] {
        if (!DropRawSocketRight())
            return std::string("could not drop the raw socket right");
        // Calls the kernel directly, past the Winsock layer, to confirm that a raw ICMP socket is
        // now refused.
        if (syscall(SYS_socket, 2 /* the host's IPv4 */, 3 /* raw */, 1) >= 0)
            return std::string("raw sockets still allowed");
        // Lets group 0 open datagram ICMP sockets, so the layer has a fallback to use.
        std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "0 0";
        if (!platform::UseVirtualClock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}))
            return std::string("no virtual clock");
        Started started;
        return PingLoopback(); // on the virtual clock: the reply comes within the real grace
    });
}

// On the virtual clock a wait that nothing signals times out with the tick count advanced by
// exactly the 1000 ms asked for.
TEST(Icmp, EventWaitTimesOutOnTheVirtualClockAndCloseAbortsTheReceive) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}));
    Started started;
    sockaddr_in at;
    SOCKET s = LoopbackUdpSocket(at);
    ASSERT_NE(s, INVALID_SOCKET);
    PostedReceive receive(s);
    ASSERT_EQ(receive.postError, WSA_IO_PENDING);

    ULONGLONG before = GetTickCount64();
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &receive.overlapped.hEvent, FALSE, 1000, FALSE), WSA_WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount64() - before, 1000u);
    DWORD got = 0, flags = 0;
    EXPECT_FALSE(WSAGetOverlappedResult(s, &receive.overlapped, &got, FALSE, &flags));
    EXPECT_EQ(WSAGetLastError(), WSA_IO_INCOMPLETE);
    EXPECT_EQ(receive.Post(), SOCKET_ERROR) << "one overlapped receive at a time";
    EXPECT_EQ(WSAGetLastError(), WSAEINPROGRESS);

    // Closing the socket ends the pending receive: its event becomes signalled and Internal holds
    // WSA_OPERATION_ABORTED.
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &receive.overlapped.hEvent, FALSE, 0, FALSE), WSA_WAIT_EVENT_0);
    EXPECT_EQ(receive.overlapped.Internal, static_cast<ULONG_PTR>(WSA_OPERATION_ABORTED));

    // A null event handle and a count of 0 fail with different errors.
    WSAEVENT none = nullptr;
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &none, FALSE, 0, FALSE), WSA_WAIT_FAILED);
    EXPECT_EQ(WSAGetLastError(), WSA_INVALID_HANDLE);
    EXPECT_EQ(WSAWaitForMultipleEvents(0, &none, FALSE, 0, FALSE), WSA_WAIT_FAILED);
    EXPECT_EQ(WSAGetLastError(), WSA_INVALID_PARAMETER);
    platform::UseRealClock();
}

// Windows ends a cancelled receive on its own time and still writes its
// record: the caller waits for it, and the socket takes the next receive.
TEST(Icmp, CancelledReceiveEndsAbortedBeforeTheCallerGoesOn) {
    platform_testing::TempMachine machine;
    Started started;
    sockaddr_in at;
    SOCKET s = LoopbackUdpSocket(at);
    ASSERT_NE(s, INVALID_SOCKET);
    // CancelIoEx takes a HANDLE, so the socket value is passed as one.
    const HANDLE handle = reinterpret_cast<HANDLE>(s);
    {
        PostedReceive receive(s);
        ASSERT_EQ(receive.postError, WSA_IO_PENDING);
        WSAOVERLAPPED other{};
        SetLastError(0xdeadbeef);
        // An overlapped that no call used matches nothing: the call fails with ERROR_NOT_FOUND and
        // the real receive stays pending.
        EXPECT_FALSE(CancelIoEx(handle, reinterpret_cast<LPOVERLAPPED>(&other)));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
        ASSERT_TRUE(CancelIoEx(handle, reinterpret_cast<LPOVERLAPPED>(&receive.overlapped)));
        DWORD got = 99, flags = 0;
        // With wait TRUE the call blocks until the cancelled receive has ended, then reports the
        // abort with 0 bytes in place of the 99 set beforehand.
        EXPECT_FALSE(WSAGetOverlappedResult(s, &receive.overlapped, &got, TRUE, &flags));
        EXPECT_EQ(WSAGetLastError(), WSA_OPERATION_ABORTED);
        EXPECT_EQ(got, 0u);
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(CancelIoEx(handle, nullptr)) << "nothing pending any more";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));

        // The cancel is spent: the next receive gets the next datagram.
        EXPECT_EQ(receive.Post(), SOCKET_ERROR);
        EXPECT_EQ(receive.postError, WSA_IO_PENDING);
        // The socket sends to its own address, so this datagram is the one the new receive picks
        // up.
        EXPECT_EQ(sendto(s, "ab", 2, 0, reinterpret_cast<sockaddr*>(&at), sizeof at), 2);
        EXPECT_TRUE(WSAGetOverlappedResult(s, &receive.overlapped, &got, TRUE, &flags));
        EXPECT_EQ(got, 2u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(receive.bytes), 2), "ab");
    }
    SetLastError(0xdeadbeef);
    // A null handle fails with ERROR_INVALID_HANDLE rather than ERROR_NOT_FOUND.
    EXPECT_FALSE(CancelIoEx(nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(closesocket(s), 0);
}
