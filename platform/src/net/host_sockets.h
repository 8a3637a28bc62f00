// The host's socket calls in the network family's own terms. Every call
// returns 0 (or a count) on success and -errno on failure, so the Windows
// side maps errors without the host's headers.
#pragma once

#include <string>
#include <vector>

#include "net/net_host.h"

namespace platform::net {

struct Endpoint {
    IpAddress address;
    WORD port = 0; // host order
};

enum class SocketKind { Stream, Datagram, Raw };

// A host socket (close-on-exec); `icmpDatagram` tells that a raw ICMP
// socket was refused and an ICMP datagram socket stands in.
int HostSocket(int family, SocketKind kind, int protocol, bool& icmpDatagram);
int HostClose(int fd);
int HostBind(int fd, const Endpoint& at);
int HostConnect(int fd, const Endpoint& to);
int HostShutdown(int fd, bool receive, bool send);
int HostLocalEndpoint(int fd, Endpoint& at);
long HostSend(int fd, const BYTE* bytes, std::size_t length, const Endpoint* to);
// For a datagram socket the result is the datagram's whole length, also
// when only `length` bytes of it were stored.
long HostReceive(int fd, BYTE* bytes, std::size_t length, bool peek, bool datagram, Endpoint* from);
int HostSetNonBlocking(int fd, bool nonBlocking);

enum class HostOption { Broadcast, ReuseAddress, ReceiveBuffer, SendBuffer, Error, Ttl, Ipv6UnicastHops,
                        Ipv6MulticastHops, Ipv6MulticastInterface };
int HostSetOption(int fd, HostOption option, int value);
int HostGetOption(int fd, HostOption option, int& value);

// A wake-up the waits below also watch (an eventfd); Wake makes them return.
int HostWakeCreate();
void HostWake(int wake);
void HostWakeClear(int wake);

enum class Readiness { Readable, TimedOut, Woken, Failed };
// Waits up to `realMs` (−1: no limit) for `fd` to be readable or `wake` to fire.
Readiness HostWaitReadable(int fd, int wake, int realMs);

// One socket of a wait on several: what is asked and, after the wait, what holds.
struct PollEntry {
    int fd = -1;
    bool read = false;
    bool write = false; // also reports a connect under way that failed
    bool readable = false, writable = false, failed = false;
};
// Waits up to `realMs` (−1: no limit) until an entry holds what it asks;
// the count of entries that do, 0 on time-out, -errno on failure. A
// connect that failed shows as `failed`, never as `writable`.
int HostPoll(std::vector<PollEntry>& entries, int realMs);

enum class ResolveError { None, NoName, Again, Fail, Family, Service, SocketType, Memory, BadFlags };
struct Resolved {
    Endpoint endpoint;
    std::string canonicalName;
};
// The host's resolver: `family` 0, 4 or 6; one result per address.
ResolveError HostResolve(const char* node, const char* service, int family, bool passive, bool numericHost,
                         bool canonicalName, std::vector<Resolved>& results);
// A service's port: numeric text or a name from the host's services list.
bool HostServicePort(const char* service, WORD& port);

} // namespace platform::net
