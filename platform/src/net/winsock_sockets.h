// The sockets of this process, and the
// conversions between Windows' address records and the host side's.
#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/host_sockets.h"
#include "platform/event_watch.h"
#include "platform/winsock.h"

namespace platform::net {

// A socket is a kernel object, as on Windows: its SOCKET value is a handle.
struct SocketObject : KernelObject {
    SocketObject(int fd, int wake, int cancelWake) : fd(fd), wake(wake), cancelWake(cancelWake) {}
    ~SocketObject() override;
    int CancelOverlapped(const void* overlapped) override;
    SocketObject(const SocketObject&) = delete;
    SocketObject& operator=(const SocketObject&) = delete;

    const int fd;
    const int wake; // fired by closesocket, so waits on the socket end
    const int cancelWake; // fired by closesocket and CancelIoEx: the overlapped receive ends
    int family = 4; // 4 or 6
    SocketKind kind = SocketKind::Datagram;
    int protocol = 0;
    SOCKET handle = 0;
    bool icmpDatagram = false; // an ICMP datagram socket plays a raw ICMP one
    std::atomic<DWORD> receiveTimeoutMs{0};
    std::atomic<bool> nonBlocking{false};
    std::atomic<bool> closed{false};

    std::mutex lock; // guards what follows
    std::condition_variable changed;
    // The identifier of the last echo request sent on an ICMP datagram
    // socket: the host replaces it with its own, replies get it back.
    WORD echoIdentifier = 0;
    std::thread overlappedReceive;
    bool overlappedPending = false;
    const void* pendingRecord = nullptr; // the caller's WSAOVERLAPPED while pending
    // WSAAsyncSelect
    std::thread watcher;
    HWND window = nullptr;
    UINT message = 0;
    LONG events = 0;
    bool readNoticePosted = false; // FD_READ posted and no receive since
    bool closeNoticePosted = false;
    std::uint64_t generation = 0; // moved on by every change the watcher must look at
    // WSAEventSelect
    HANDLE selectEvent = nullptr;
    LONG selectEvents = 0;
    LONG recordedEvents = 0; // for WSAEnumNetworkEvents
    int connectError = 0;
    bool connecting = false; // a non-blocking connect is under way
    std::thread connectWatcher;
    // FD_READ: may be recorded (cleared when it is, set again by every
    // receive, one that fails too, as Windows re-enables it); whether the
    // event it is reported to is set, as a watch on that event tells; and
    // the watcher's own wake-up for changes of either.
    std::atomic<bool> readEnabled{true};
    std::atomic<bool> readEventSet{false};
    std::atomic<int> readRearm{-1};
    std::unique_ptr<EventWatch> readEventWatch;
    std::thread readWatcher;
};

// Starts watching a connect under way for WSAEventSelect once both are asked
// for (the caller holds the socket's lock).
void WatchConnectLocked(const std::shared_ptr<SocketObject>& socket);

// A receive was asked for, whatever came of it: FD_READ is re-enabled for
// both kinds of select.
void NoteReceive(SocketObject& socket);

// WSAEventSelect's FD_READ. Armed: reading is enabled and the event not
// set, so data arriving is to be told (the caller holds the socket's lock).
bool ReadArmedLocked(const SocketObject& socket);
// Records FD_READ and sets the event when armed and data waits.
void RecordReadIfWaiting(SocketObject& socket);
// The sockets of the process that report FD_READ to one of these events.
std::vector<std::shared_ptr<SocketObject>> SocketsReadingInto(const HANDLE* events, DWORD count);

// Puts the socket in blocking or non-blocking mode: 0, or SOCKET_ERROR with
// the error set.
int SetNonBlocking(SocketObject& socket, bool nonBlocking);

// The socket behind `s`; null with WSAENOTSOCK (or WSANOTINITIALISED) set.
std::shared_ptr<SocketObject> FindSocket(SOCKET s);

// `family` 4 or 6 of a Windows address family; 0 for another.
int FamilyOf(int windowsFamily);
// A Windows address record of `length` bytes; false with the error to report.
bool EndpointOf(const sockaddr* name, int length, Endpoint& endpoint, int& error);
// Stores `endpoint` into a caller's record; false (WSAEFAULT) when *length is too small.
bool StoreEndpoint(const Endpoint& endpoint, sockaddr* name, int* length);

// The exported edge: SOCKET_ERROR with the Windows error of a -errno result.
int FailWith(int windowsError);
int FailWithHost(long negativeErrno);

} // namespace platform::net
