// WSAEventSelect for FD_CONNECT: a watcher thread waits for the connect
// under way to end (or for closesocket) and sets the event, as Windows
// signals a connect's end to an event object.
#include <cerrno>
#include <vector>

#include "net/winsock_sockets.h"
#include "net/winsock_state.h"
#include "platform/handles.h"
#include "platform/sync.h"

namespace platform::net {
namespace {

void WatchConnect(std::shared_ptr<SocketObject> socket) {
    std::vector<PollEntry> entries = {PollEntry{socket->fd}, PollEntry{socket->wake}};
    entries[0].write = true;
    entries[1].read = true;
    if (HostPoll(entries, -1) <= 0 || entries[1].readable)
        return; // closed
    int error = 0;
    HostGetOption(socket->fd, HostOption::Error, error);
    if (entries[0].failed && error == 0)
        error = ECONNREFUSED;
    std::lock_guard guard(socket->lock);
    socket->connecting = false;
    socket->recordedEvents |= FD_CONNECT;
    socket->connectError = error == 0 ? 0 : WsaErrorOf(error);
    if (socket->selectEvents & FD_CONNECT)
        SetEvent(socket->selectEvent);
}

} // namespace

void WatchConnectLocked(const std::shared_ptr<SocketObject>& socket) {
    if (socket->connecting && (socket->selectEvents & FD_CONNECT) && !socket->connectWatcher.joinable() &&
        !socket->closed)
        socket->connectWatcher = std::thread(WatchConnect, socket);
}

} // namespace platform::net

using namespace platform::net;

int WSAEventSelect(SOCKET s, WSAEVENT event, LONG events) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if (events & ~FD_CONNECT)
        return FailWith(WSAEOPNOTSUPP);
    if (events && !platform::LookupHandle(event))
        return FailWith(WSAEINVAL);
    if (SetNonBlocking(*object, true) != 0)
        return SOCKET_ERROR;
    std::lock_guard guard(object->lock);
    object->selectEvent = events ? event : nullptr;
    object->selectEvents = events;
    object->recordedEvents = 0;
    WatchConnectLocked(object);
    return 0;
}

int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, LPWSANETWORKEVENTS networkEvents) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if (!networkEvents)
        return FailWith(WSAEFAULT);
    std::lock_guard guard(object->lock);
    *networkEvents = {};
    networkEvents->lNetworkEvents = object->recordedEvents;
    if (object->recordedEvents & FD_CONNECT)
        networkEvents->iErrorCode[FD_CONNECT_BIT] = object->connectError;
    object->recordedEvents = 0;
    if (event)
        ResetEvent(event);
    return 0;
}
