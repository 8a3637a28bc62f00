#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/ip_helper.h"
#include "platform/machine_settings.h"
#include "platform_testing/network_namespace.h"
#include "platform_testing/temp_machine.h"
#include "udp_peer.h"

namespace {

struct Started {
    Started() { EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0); }
    ~Started() { WSACleanup(); }
    WSADATA data{};
};

sockaddr_in Ipv4(const char* dotted, USHORT port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = inet_addr(dotted);
    return at;
}

SOCKET BoundUdp(const char* dotted) {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in at = Ipv4(dotted, 0);
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    return s;
}

USHORT PortOf(SOCKET s) {
    sockaddr_in at{};
    int length = sizeof at;
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&at), &length), 0);
    return ntohs(at.sin_port);
}

// Forks the peer device into the peer namespace; returns once it listens.
bool StartPeer(int port, const char* group6) {
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    if (fork() == 0) {
        close(ready[0]);
        if (!platform_testing::EnterPeerNamespace())
            _exit(3);
        net_testing::RunUdpPeer(port, group6, ready[1]);
    }
    close(ready[1]);
    char byte = 0;
    bool listening = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return listening;
}

std::string ReceiveText(SOCKET s, std::string* sender = nullptr) {
    char buffer[1024];
    sockaddr_storage from{};
    int fromLength = sizeof from;
    int got = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0)
        return "error " + std::to_string(WSAGetLastError());
    if (sender) {
        char text[64] = {};
        if (from.ss_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&from)->sin_addr, text, sizeof text);
        else
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&from)->sin6_addr, text, sizeof text);
        *sender = text;
    }
    return std::string(buffer, static_cast<std::size_t>(got));
}

} // namespace

TEST(Winsock, StartupVersionsAndCleanup) {
    struct Case {
        WORD asked;
        int result;
        WORD granted;
    } cases[] = {
        {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
        {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)},
        {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
        {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
    };
    for (const auto& c : cases) {
        WSADATA data{};
        EXPECT_EQ(WSAStartup(c.asked, &data), c.result) << std::hex << c.asked;
        if (c.result == 0) {
            EXPECT_EQ(data.wVersion, c.granted);
            EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
            EXPECT_EQ(WSACleanup(), 0);
        }
    }
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET) << "sockets need a start-up";
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    // The last clean-up closes the sockets left open; an earlier one does not.
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
    SOCKET left = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(left, INVALID_SOCKET);
    EXPECT_EQ(WSACleanup(), 0);
    int ttl = 0, ttlLength = sizeof ttl;
    EXPECT_EQ(getsockopt(left, IPPROTO_IP, IP_TTL, reinterpret_cast<char*>(&ttl), &ttlLength), 0);
    EXPECT_EQ(WSACleanup(), 0);
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(closesocket(left), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(WSACleanup(), 0);
}

TEST(Winsock, BadRequestsGetTheirWindowsErrors) {
    Started started;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    int small = 1;
    sockaddr_in remote = Ipv4("192.0.2.1", 0);
    struct Case {
        const char* what;
        std::function<int()> call;
        int error;
    } cases[] = {
        {"family", [] { return socket(99, SOCK_DGRAM, 0) == INVALID_SOCKET ? -1 : 0; }, WSAEAFNOSUPPORT},
        {"type", [] { return socket(AF_INET, 9, 0) == INVALID_SOCKET ? -1 : 0; }, WSAESOCKTNOSUPPORT},
        {"protocol", [] { return socket(AF_INET, SOCK_STREAM, IPPROTO_UDP) == INVALID_SOCKET ? -1 : 0; }, WSAEPROTONOSUPPORT},
        {"unknown socket", [] { return closesocket(12345); }, WSAENOTSOCK},
        {"short option", [&] { return setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&small), 1); }, WSAEFAULT},
        {"unknown option", [&] { return setsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&small), 4); }, WSAENOPROTOOPT},
        {"unknown level", [&] { return setsockopt(s, 0x1234, 1, reinterpret_cast<char*>(&small), 4); }, WSAEINVAL},
        {"foreign address", [&] { return bind(s, reinterpret_cast<sockaddr*>(&remote), sizeof remote); }, WSAEADDRNOTAVAIL},
        {"short address", [&] { return bind(s, reinterpret_cast<sockaddr*>(&remote), 8); }, WSAEFAULT},
        {"shutdown how", [&] { return shutdown(s, 7); }, WSAEINVAL},
    };
    for (const auto& c : cases) {
        WSASetLastError(0);
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(WSAGetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR) << "closed twice";
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST(Udp, DatagramsOnLoopbackWithSenderPeekAndTruncation) {
    Started started;
    SOCKET a = BoundUdp("127.0.0.1"), b = BoundUdp("127.0.0.1");
    sockaddr_in toB = Ipv4("127.0.0.1", PortOf(b));
    const char hello[] = "hello, device";
    ASSERT_EQ(sendto(a, hello, 13, 0, reinterpret_cast<sockaddr*>(&toB), sizeof toB), 13);

    char buffer[64] = {};
    EXPECT_EQ(recv(b, buffer, sizeof buffer, MSG_PEEK), 13);
    sockaddr_in from{};
    int fromLength = sizeof from;
    ASSERT_EQ(recvfrom(b, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 13);
    EXPECT_EQ(std::string(buffer, 13), hello);
    EXPECT_EQ(fromLength, static_cast<int>(sizeof(sockaddr_in)));
    EXPECT_EQ(from.sin_family, AF_INET);
    EXPECT_EQ(ntohs(from.sin_port), PortOf(a));
    EXPECT_STREQ(inet_ntoa(from.sin_addr), "127.0.0.1");

    // A datagram longer than the buffer: its first bytes and WSAEMSGSIZE; the rest is gone.
    ASSERT_EQ(sendto(a, hello, 13, 0, reinterpret_cast<sockaddr*>(&toB), sizeof toB), 13);
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(recvfrom(b, buffer, 5, 0, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_STREQ(buffer, "hello");

    int tooShort = 4;
    EXPECT_EQ(recvfrom(b, buffer, 5, 0, reinterpret_cast<sockaddr*>(&from), &tooShort), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    closesocket(a);
    closesocket(b);
}

TEST(Udp, ReceiveTimeOutPassesOnTheVirtualClock) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}));
    Started started;
    SOCKET a = BoundUdp("127.0.0.1"), b = BoundUdp("127.0.0.1");
    DWORD timeout = 5000;
    ASSERT_EQ(setsockopt(b, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout), sizeof timeout), 0);
    DWORD read = 0;
    int readLength = sizeof read;
    ASSERT_EQ(getsockopt(b, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&read), &readLength), 0);
    EXPECT_EQ(read, 5000u);

    ULONGLONG before = GetTickCount64();
    EXPECT_EQ(ReceiveText(b), "error " + std::to_string(WSAETIMEDOUT));
    EXPECT_EQ(GetTickCount64() - before, 5000u) << "the time-out counts as passed";

    sockaddr_in toB = Ipv4("127.0.0.1", PortOf(b));
    ASSERT_EQ(sendto(a, "x", 1, 0, reinterpret_cast<sockaddr*>(&toB), sizeof toB), 1);
    before = GetTickCount64();
    EXPECT_EQ(ReceiveText(b), "x");
    EXPECT_EQ(GetTickCount64(), before) << "a waiting datagram costs no time";
    closesocket(a);
    closesocket(b);
    platform::UseRealClock();
}

// WSAEventSelect for FD_READ, as on Windows: the event is set when a
// datagram waits; once told, FD_READ is told again only after a receive, at
// once when data is left, and a receive that finds nothing makes the next
// datagram tell. A wait on the socket's event and a plain one ends with
// whichever is set first, from another thread, while the wait sleeps.
TEST(Udp, EventSelectTellsEachDatagramWaitingUntilAllAreRead) {
    Started started;
    SOCKET a = BoundUdp("127.0.0.1"), b = BoundUdp("127.0.0.1");
    const sockaddr_in toB = Ipv4("127.0.0.1", PortOf(b));
    const auto send = [&](const char* text) {
        ASSERT_EQ(sendto(a, text, static_cast<int>(std::strlen(text)), 0, reinterpret_cast<const sockaddr*>(&toB),
                         sizeof toB),
                  static_cast<int>(std::strlen(text)));
    };
    WSAEVENT other = WSACreateEvent(), arrived = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(b, arrived, FD_READ), 0);
    const WSAEVENT events[] = {other, arrived};
    const auto told = [&](DWORD timeoutMs) {
        const DWORD woken = WSAWaitForMultipleEvents(2, events, FALSE, timeoutMs, FALSE);
        WSANETWORKEVENTS happened{};
        EXPECT_EQ(WSAEnumNetworkEvents(b, arrived, &happened), 0);
        return woken == WSA_WAIT_EVENT_0 + 1 ? happened.lNetworkEvents : woken == WSA_WAIT_TIMEOUT ? -1 : -2;
    };
    const std::string wouldBlock = "error " + std::to_string(WSAEWOULDBLOCK);
    EXPECT_EQ(ReceiveText(b), wouldBlock) << "a selected socket does not block";
    EXPECT_EQ(told(0), -1);

    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        send("one");
    });
    EXPECT_EQ(told(30000), FD_READ) << "a datagram ends the wait";
    late.join();
    send("two");
    EXPECT_EQ(told(0), -1) << "not told again before a receive";
    EXPECT_EQ(ReceiveText(b), "one");
    EXPECT_EQ(told(30000), FD_READ) << "data left after a receive";
    EXPECT_EQ(ReceiveText(b), "two");
    EXPECT_EQ(ReceiveText(b), wouldBlock);
    EXPECT_EQ(told(0), -1) << "everything read";
    send("three");
    EXPECT_EQ(told(30000), FD_READ) << "the receive that found nothing made the next datagram tell";
    EXPECT_EQ(ReceiveText(b), "three");

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WSASetEvent(other);
    });
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 30000, FALSE), WSA_WAIT_EVENT_0);
    setter.join();
    EXPECT_EQ(closesocket(b), 0); // ends the socket's watch
    WSACloseEvent(arrived);
    WSACloseEvent(other);
    closesocket(a);
}

TEST(Names, HostNameAndLookUpsOfTheMachineAndNumbers) {
    platform_testing::TempMachine machine;
    platform::NetworkAdapter wired;
    wired.name = "{wired}";
    wired.addresses = {{"192.168.1.20", 24}, {"fe80::1", 64}};
    platform::NetworkAdapter second;
    second.name = "{second}";
    second.addresses = {{"169.254.3.4", 16}};
    ASSERT_TRUE(platform::SetMachineAdapters({wired, second}));
    Started started;

    char name[64] = {};
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_STREQ(name, "ZERUV-PC");
    EXPECT_EQ(gethostname(name, 8), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

    hostent* own = gethostbyname("zeruv-pc");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->h_addr_list[0], nullptr);
    ASSERT_NE(own->h_addr_list[1], nullptr);
    EXPECT_EQ(own->h_addr_list[2], nullptr);
    in_addr first, next;
    std::memcpy(&first, own->h_addr_list[0], 4);
    std::memcpy(&next, own->h_addr_list[1], 4);
    EXPECT_STREQ(inet_ntoa(first), "192.168.1.20");
    EXPECT_STREQ(inet_ntoa(next), "169.254.3.4");
    hostent* local = gethostbyname("localhost");
    ASSERT_NE(local, nullptr);
    std::memcpy(&first, local->h_addr, 4);
    EXPECT_STREQ(inet_ntoa(first), "127.0.0.1");
    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);

    struct Case {
        const char* node;
        const char* service;
        int family, flags;
        INT result;
        std::vector<std::string> addresses; // "text port"
    } cases[] = {
        {"FF02::116", "427", AF_INET6, AI_NUMERICHOST, 0, {"ff02::116 427"}},
        {nullptr, "0", AF_INET, AI_PASSIVE, 0, {"0.0.0.0 0"}},
        {"127.0.0.1", "9100", AF_UNSPEC, 0, 0, {"127.0.0.1 9100"}},
        {"ZERUV-PC", "0", AF_INET, 0, 0, {"192.168.1.20 0", "169.254.3.4 0"}},
        {"ZERUV-PC", "0", AF_INET6, 0, 0, {"fe80::1 0"}},
        {"prn-01", "427", AF_INET6, AI_NUMERICHOST, EAI_NONAME, {}},
        {"192.168.1.20", "0", AF_INET6, 0, EAI_NONAME, {}},
        {"127.0.0.1", "no-such-service", AF_INET, 0, EAI_SERVICE, {}},
        {"127.0.0.1", "0", 99, 0, EAI_FAMILY, {}},
    };
    for (const auto& c : cases) {
        ADDRINFOA hints{};
        hints.ai_family = c.family;
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_flags = c.flags;
        PADDRINFOA result = nullptr;
        std::string label = std::string(c.node ? c.node : "(none)") + " " + c.service;
        ASSERT_EQ(getaddrinfo(c.node, c.service, &hints, &result), c.result) << label;
        std::vector<std::string> found;
        for (auto* ai = result; ai; ai = ai->ai_next) {
            char text[64] = {};
            EXPECT_EQ(ai->ai_socktype, SOCK_DGRAM);
            if (ai->ai_family == AF_INET) {
                auto* in = reinterpret_cast<sockaddr_in*>(ai->ai_addr);
                EXPECT_EQ(ai->ai_addrlen, sizeof(sockaddr_in));
                inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
                found.push_back(std::string(text) + " " + std::to_string(ntohs(in->sin_port)));
            } else {
                auto* in6 = reinterpret_cast<sockaddr_in6*>(ai->ai_addr);
                EXPECT_EQ(ai->ai_family, 23);
                EXPECT_EQ(in6->sin6_family, 23);
                inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
                found.push_back(std::string(text) + " " + std::to_string(ntohs(in6->sin6_port)));
            }
        }
        EXPECT_EQ(found, c.addresses) << label;
        freeaddrinfo(result);
    }
}

TEST(Names, AddressText) {
    struct Case {
        const char* text;
        ULONG stored; // as inet_addr returns it (network order in memory)
    } cases[] = {
        {"192.168.1.20", 0x1401a8c0}, {"255.255.255.255", INADDR_NONE}, {"10.1", 0x0100000a},
        {"0x7f.1", 0x0100007f},       {"1.2.3.256", INADDR_NONE},       {"prn-01", INADDR_NONE},
        {"", INADDR_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inet_addr(c.text), c.stored) << c.text;
    BYTE v6[16];
    EXPECT_EQ(inet_pton(AF_INET6, "fe80::1", v6), 1);
    EXPECT_EQ(v6[0], 0xfe);
    EXPECT_EQ(v6[15], 1);
    EXPECT_EQ(inet_pton(AF_INET, "fe80::1", v6), 0);
    EXPECT_EQ(inet_pton(7, "1.2.3.4", v6), -1);
    EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
    char small[7]; // "fe80::1" needs 8 with its terminator
    EXPECT_EQ(inet_ntop(AF_INET6, v6, small, sizeof small), nullptr);
}

TEST(Udp, BroadcastFromABoundAddressReachesThePeerNamespace) {
    platform_testing::TempMachine machine;
    EXPECT_IN_NETWORK_NAMESPACE(
        "ip link add zv0 type veth peer name zv1 && ip link set zv1 netns $PEER && "
        "ip addr add 10.9.0.1/24 dev zv0 && ip link set zv0 up && "
        "nsenter -t $PEER -n ip addr add 10.9.0.2/24 dev zv1 && nsenter -t $PEER -n ip link set zv1 up",
        [] {
            if (!StartPeer(1161, nullptr))
                return std::string("peer did not start");
            Started started;
            SOCKET s = BoundUdp("10.9.0.1");
            sockaddr_in all = Ipv4("255.255.255.255", 1161);
            if (sendto(s, "ping", 4, 0, reinterpret_cast<sockaddr*>(&all), sizeof all) != SOCKET_ERROR ||
                WSAGetLastError() != WSAEACCES)
                return std::string("broadcast without SO_BROADCAST was not refused");
            BOOL on = TRUE;
            DWORD timeout = 5000;
            setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on), sizeof on);
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout), sizeof timeout);
            if (sendto(s, "ping", 4, 0, reinterpret_cast<sockaddr*>(&all), sizeof all) != 4)
                return "broadcast failed: " + std::to_string(WSAGetLastError());
            // As a search runs in tests: on the virtual clock, the answer arrives within the
            // real grace, the silence after it costs the whole time-out of virtual time.
            if (!platform::UseVirtualClock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}))
                return std::string("no virtual clock");
            std::string sender;
            std::string reply = ReceiveText(s, &sender);
            ULONGLONG before = GetTickCount64();
            std::string silence = ReceiveText(s);
            ULONGLONG waited = GetTickCount64() - before;
            closesocket(s);
            if (reply != "pong:ping" || sender != "10.9.0.2")
                return "reply '" + reply + "' from " + sender;
            if (silence != "error " + std::to_string(WSAETIMEDOUT) || waited != 5000)
                return "after the answer: " + silence + " in " + std::to_string(waited) + " ms";
            return std::string();
        });
}

TEST(Udp, Ipv6MulticastReachesTheGroupOnTheDefaultInterface) {
    platform_testing::TempMachine machine;
    EXPECT_IN_NETWORK_NAMESPACE(
        "sysctl -qw net.ipv6.conf.default.accept_dad=0 && "
        "nsenter -t $PEER -n sysctl -qw net.ipv6.conf.default.accept_dad=0 && "
        "ip link add zv0 type veth peer name zv1 && ip link set zv1 netns $PEER && ip link set zv0 up && "
        "nsenter -t $PEER -n ip link set zv1 up && sleep 0.2",
        [] {
            if (!StartPeer(427, "ff02::116"))
                return std::string("peer did not start");
            Started started;
            ADDRINFOA hints{};
            hints.ai_family = AF_INET6;
            hints.ai_socktype = SOCK_DGRAM;
            hints.ai_flags = AI_NUMERICHOST;
            PADDRINFOA group = nullptr;
            if (getaddrinfo("FF02::116", "427", &hints, &group) != 0)
                return std::string("no group address");
            SOCKET s = socket(group->ai_family, group->ai_socktype, group->ai_protocol);
            DWORD timeout = 5000;
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout), sizeof timeout);
            int sent = sendto(s, "attr", 4, 0, group->ai_addr, static_cast<int>(group->ai_addrlen));
            freeaddrinfo(group);
            if (sent != 4)
                return "send failed: " + std::to_string(WSAGetLastError());
            std::string sender;
            std::string reply = ReceiveText(s, &sender);
            closesocket(s);
            if (reply != "pong:attr" || sender.rfind("fe80::", 0) != 0)
                return "reply '" + reply + "' from " + sender;
            return std::string();
        });
}
