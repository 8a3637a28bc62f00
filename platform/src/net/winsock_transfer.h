// Receiving as the Windows calls do it, shared by recv, recvfrom and the
// overlapped receive.
#pragma once

#include "net/winsock_sockets.h"
#include "platform/win_types.h"

namespace platform::net {

// Under the virtual clock a receive with a time-out gives data this long
// (real time) to arrive before its time-out counts as passed. A peer on a
// busy machine (snmpd as the story's printer) can take some hundred
// milliseconds to answer; a silent phase costs this much real time.
constexpr int kVirtualReceiveGraceMs = 1000;

// Real milliseconds a wait of `timeoutMs` on the platform clock may take
// (−1: no limit): the time-out itself, under the virtual clock the grace.
int RealWaitBudgetMs(DWORD timeoutMs);

// Waits as the socket's mode and receive time-out say; 0 when readable,
// else the Windows error (WSAETIMEDOUT, WSAEWOULDBLOCK, WSAEINTR when closed).
int AwaitReadable(SocketObject& socket);
// One receive of what waits now; the count, or SOCKET_ERROR with the error set.
int ReceiveNow(SocketObject& socket, BYTE* buffer, int length, bool peek, Endpoint* from);

} // namespace platform::net
