// Windows Sockets over the host's sockets: start-up, UDP and TCP sockets,
// ICMP echo sockets, options, name look-ups, overlapped receives signalled
// by events, and notification of a window (WSAAsyncSelect).
//
// Errors come back through WSAGetLastError with the Windows numbers. Receive
// time-outs and event waits follow the platform clock: under the virtual
// clock a wait gives data a short real moment to arrive and then counts its
// whole time-out as passed (the clock moves on by it).
//
// The address records are ours, laid out as Windows lays them out (AF_INET6
// is 23 here, not the host's number). They live in a namespace of their own
// and are brought into the global one, so they never meet the host's records
// of the same names.
#pragma once

#include <sys/select.h> // before the descriptor-set macros below
#include <unistd.h>     // before the gethostname route below

#include <cstddef>

#include "platform/handles.h"
#include "platform/win_types.h"

using SOCKET = UINT_PTR;
using ADDRESS_FAMILY = USHORT;
using WSAEVENT = HANDLE;
using LPINT = int*;

#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)

#define MAKEWORD(low, high) (static_cast<WORD>((static_cast<BYTE>(low)) | (static_cast<WORD>(static_cast<BYTE>(high)) << 8)))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))

// Families, types and protocols.
#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define PF_INET AF_INET
#define PF_INET6 AF_INET6
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_IPV6 41

// Options.
#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_BROADCAST 0x0020
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define IP_TTL 4
#define IPV6_UNICAST_HOPS 4
#define IPV6_MULTICAST_IF 9
#define IPV6_MULTICAST_HOPS 10

#define INADDR_ANY 0x00000000u
#define INADDR_LOOPBACK 0x7f000001u
#define INADDR_BROADCAST 0xffffffffu
#define INADDR_NONE 0xffffffffu

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

#define MSG_PEEK 0x2

// ioctlsocket: FIONBIO with a non-zero argument makes the socket non-blocking.
#define FIONBIO static_cast<long>(0x8004667Eu)

// Look-up flags.
#define AI_PASSIVE 0x01
#define AI_CANONNAME 0x02
#define AI_NUMERICHOST 0x04

// Network events of WSAAsyncSelect.
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define FD_CONNECT_BIT 4
#define FD_MAX_EVENTS 10
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

// Waits for events.
#define WSA_INFINITE INFINITE
#define WSA_WAIT_EVENT_0 0u
#define WSA_WAIT_TIMEOUT 0x102u
#define WSA_WAIT_FAILED 0xFFFFFFFFu
#define WSA_MAXIMUM_WAIT_EVENTS 64

// Error codes.
#define WSA_INVALID_HANDLE 6
#define WSA_NOT_ENOUGH_MEMORY 8
#define WSA_INVALID_PARAMETER 87
#define WSA_OPERATION_ABORTED 995
#define WSA_IO_INCOMPLETE 996
#define WSA_IO_PENDING 997
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSATYPE_NOT_FOUND 10109
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004
// getaddrinfo's results.
#define EAI_AGAIN WSATRY_AGAIN
#define EAI_BADFLAGS WSAEINVAL
#define EAI_FAIL WSANO_RECOVERY
#define EAI_FAMILY WSAEAFNOSUPPORT
#define EAI_MEMORY WSA_NOT_ENOUGH_MEMORY
#define EAI_NONAME WSAHOST_NOT_FOUND
#define EAI_SERVICE WSATYPE_NOT_FOUND
#define EAI_SOCKTYPE WSAESOCKTNOSUPPORT

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

namespace platform::winsock_records {

struct in_addr {
    union {
        struct {
            UCHAR s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            USHORT s_w1, s_w2;
        } S_un_w;
        ULONG S_addr; // network byte order
    } S_un;
};

struct in6_addr {
    union {
        UCHAR Byte[16];
        USHORT Word[8];
    } u;
};

struct sockaddr {
    ADDRESS_FAMILY sa_family;
    CHAR sa_data[14];
};

struct sockaddr_in {
    ADDRESS_FAMILY sin_family;
    USHORT sin_port; // network byte order
    in_addr sin_addr;
    CHAR sin_zero[8];
};

struct sockaddr_in6 {
    ADDRESS_FAMILY sin6_family;
    USHORT sin6_port; // network byte order
    ULONG sin6_flowinfo;
    in6_addr sin6_addr;
    ULONG sin6_scope_id;
};

// Room for any address the calls return.
struct sockaddr_storage {
    ADDRESS_FAMILY ss_family;
    CHAR ss_pad1[6];
    LONGLONG ss_align;
    CHAR ss_pad2[112];
};

struct addrinfo {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    SIZE_T ai_addrlen;
    char* ai_canonname;
    sockaddr* ai_addr;
    addrinfo* ai_next;
};

struct hostent {
    char* h_name;
    char** h_aliases;
    SHORT h_addrtype;
    SHORT h_length;
    char** h_addr_list;
};

// The 64-bit layout.
struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    USHORT iMaxSockets;
    USHORT iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};

struct WSABUF {
    ULONG len;
    CHAR* buf;
};

// Only the event matters here: the other fields are the system's.
// A set of up to 64 sockets for select, by handle as Windows keeps it.
struct fd_set {
    UINT fd_count;
    SOCKET fd_array[64];
};

struct timeval {
    LONG tv_sec;
    LONG tv_usec;
};

struct WSAOVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    WSAEVENT hEvent;
};

struct WSANETWORKEVENTS {
    LONG lNetworkEvents;
    int iErrorCode[FD_MAX_EVENTS]; // by event bit: the error the event ended in, 0 for none
};

static_assert(sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16 && sizeof(sockaddr_in6) == 28 &&
              sizeof(sockaddr_storage) == 128);

} // namespace platform::winsock_records

using platform::winsock_records::addrinfo;
using platform::winsock_records::hostent;
using platform::winsock_records::in6_addr;
using platform::winsock_records::in_addr;
using platform::winsock_records::sockaddr;
using platform::winsock_records::sockaddr_in;
using platform::winsock_records::sockaddr_in6;
using platform::winsock_records::sockaddr_storage;
using platform::winsock_records::WSABUF;
using platform::winsock_records::WSAData;
using platform::winsock_records::WSANETWORKEVENTS;
using platform::winsock_records::WSAOVERLAPPED;

// The host's C library has records named fd_set and timeval: ours go by
// their other Windows names.
using FD_SET = platform::winsock_records::fd_set;
using TIMEVAL = platform::winsock_records::timeval;
using IN_ADDR = in_addr;
using IN6_ADDR = in6_addr;
using SOCKADDR = sockaddr;
using PSOCKADDR = sockaddr*;
using LPSOCKADDR = sockaddr*;
using SOCKADDR_IN = sockaddr_in;
using SOCKADDR_IN6 = sockaddr_in6;
using SOCKADDR_STORAGE = sockaddr_storage;
using ADDRINFOA = addrinfo;
using PADDRINFOA = addrinfo*;
using HOSTENT = hostent;
using WSADATA = WSAData;
using LPWSADATA = WSAData*;
using LPWSABUF = WSABUF*;
using LPWSAOVERLAPPED = WSAOVERLAPPED*;
using LPWSANETWORKEVENTS = WSANETWORKEVENTS*;
using LPWSAOVERLAPPED_COMPLETION_ROUTINE = void (*)(DWORD error, DWORD transferred, LPWSAOVERLAPPED overlapped,
                                                    DWORD flags);

#define s_addr S_un.S_addr
#define h_addr h_addr_list[0]

// ---- start-up and errors ----------------------------------------------

// Versions 1.0 to 2.2 are served; a request below 1.0 fails with
// WSAVERNOTSUPPORTED. Every start-up needs its WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// ---- byte order and address text --------------------------------------

USHORT htons(USHORT value);
USHORT ntohs(USHORT value);
ULONG htonl(ULONG value);
ULONG ntohl(ULONG value);
// INADDR_NONE for text that is not a dotted address.
ULONG inet_addr(const char* text);
// Dotted text in a buffer of the calling thread, valid until its next call.
char* inet_ntoa(in_addr address);
// 1 when converted, 0 for text of another form, -1 with WSAEAFNOSUPPORT.
INT inet_pton(INT family, PCSTR text, PVOID address);
PCSTR inet_ntop(INT family, const void* address, PSTR text, SIZE_T size);

// ---- sockets ----------------------------------------------------------

// SOCK_RAW with IPPROTO_ICMP: a raw socket where the host allows it, else an
// ICMP datagram ("ping") socket, which the host permits to unprivileged
// groups; both receive whole echo replies, the raw one with the IP header.
SOCKET socket(int family, int type, int protocol);
int closesocket(SOCKET s);
int bind(SOCKET s, const sockaddr* name, int nameLength);
int connect(SOCKET s, const sockaddr* name, int nameLength);
int shutdown(SOCKET s, int how);
int setsockopt(SOCKET s, int level, int name, const char* value, int valueLength);
int getsockopt(SOCKET s, int level, int name, char* value, int* valueLength);
int getsockname(SOCKET s, sockaddr* name, int* nameLength);
int send(SOCKET s, const char* bytes, int length, int flags);
int sendto(SOCKET s, const char* bytes, int length, int flags, const sockaddr* to, int toLength);
// SO_RCVTIMEO (milliseconds, 0 = none) bounds the wait: WSAETIMEDOUT after it.
int recv(SOCKET s, char* bytes, int length, int flags);
int recvfrom(SOCKET s, char* bytes, int length, int flags, sockaddr* from, int* fromLength);

// One overlapped receive: completes at once when a datagram waits, else
// fails with WSA_IO_PENDING and signals the overlapped record's event when
// one arrives. Completion routines are not served.
int WSARecvFrom(SOCKET s, LPWSABUF buffers, DWORD bufferCount, LPDWORD received, LPDWORD flags, sockaddr* from,
                LPINT fromLength, LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine);
BOOL WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED overlapped, LPDWORD transferred, BOOL wait, LPDWORD flags);

// Events are the platform's manual-reset events.
WSAEVENT WSACreateEvent();
BOOL WSACloseEvent(WSAEVENT event);
BOOL WSASetEvent(WSAEVENT event);
BOOL WSAResetEvent(WSAEVENT event);
DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeoutMs, BOOL alertable);

// FIONBIO alone: a non-zero *argument makes the socket non-blocking (a
// connect then fails with WSAEWOULDBLOCK and goes on), zero blocking again.
int ioctlsocket(SOCKET s, long command, ULONG* argument);

// Waits until a socket of `readable` has data (or its peer closed), one of
// `writable` can send (a connect under way has succeeded) or one of
// `failed` has a connect that failed; each set then holds only those
// sockets. The count of sockets in the sets; 0 when `timeout` passed (on
// the platform clock), null waiting without limit. `nfds` is ignored.
int select(int nfds, FD_SET* readable, FD_SET* writable, FD_SET* failed, const TIMEVAL* timeout);
int __WSAFDIsSet(SOCKET s, FD_SET* set);

// The set macros as Windows has them, in place of the host's.
#undef FD_ZERO
#undef FD_SET
#undef FD_ISSET
#undef FD_CLR
#define FD_ZERO(set) ((set)->fd_count = 0)
#define FD_SET(s, set) platform::AddToSocketSet((s), (set))
#define FD_ISSET(s, set) __WSAFDIsSet(static_cast<SOCKET>(s), (set))
namespace platform {
inline void AddToSocketSet(SOCKET s, FD_SET* set) {
    for (UINT i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s)
            return;
    if (set->fd_count < sizeof set->fd_array / sizeof set->fd_array[0])
        set->fd_array[set->fd_count++] = s;
}
} // namespace platform

// Posts `message` (wParam the socket, lParam the event) to `window` when one
// of `events` happens: FD_READ while data waits (again after each receive),
// FD_CLOSE when the peer closes. Puts the socket in non-blocking mode;
// `events` 0 stops the notices.
int WSAAsyncSelect(SOCKET s, HWND window, UINT message, LONG events);

// Sets `event` when one of `events` happens; only FD_CONNECT is served (any
// other event fails with WSAEOPNOTSUPP): a connect under way, or started
// later, has succeeded or failed. Puts the socket in non-blocking mode;
// `events` 0 stops the watch. A wait on `event` together with others (a
// stop event) can so end a connect early: closesocket then ends it.
int WSAEventSelect(SOCKET s, WSAEVENT event, LONG events);
// The events recorded since the last call, with their errors
// (iErrorCode[FD_CONNECT_BIT]: 0 when connected, else WSAECONNREFUSED...);
// clears them and resets `event` when one is given.
int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, LPWSANETWORKEVENTS networkEvents);

// ---- names ------------------------------------------------------------

// The machine's computer name (its ANSI form). The C library declares a
// function of this name with another size type, so calls are routed here.
int WinsockGetHostName(char* name, int nameLength);
#define gethostname(name, length) WinsockGetHostName((name), static_cast<int>(length))
// The machine's own name (any case) and "localhost" resolve to the
// machine's addresses (ip_helper.h); other names ask the host's resolver.
hostent* gethostbyname(const char* name);
INT getaddrinfo(PCSTR node, PCSTR service, const ADDRINFOA* hints, PADDRINFOA* result);
void freeaddrinfo(PADDRINFOA info);
