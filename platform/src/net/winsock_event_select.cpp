// WSAEventSelect for FD_CONNECT and FD_READ: watcher threads wait on the
// host socket (and for closesocket) and record the event and set the event
// object, as Windows signals a connect's end and arriving data.
#include <cerrno>
#include <vector>

#include "net/winsock_sockets.h"
#include "net/winsock_state.h"
#include "platform/event_watch.h"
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

// Tells FD_READ whenever it is armed and data waits. Each receive enables
// it again, so data left after one is told again, as Windows'
// level-triggered FD_READ is; while the event stays set that would change
// nothing, so the watcher sleeps until the event is reset, a receive
// enables reading, or the selection changes. A wait on the event polls the
// socket itself as well (WSAWaitForMultipleEvents); this watcher serves
// every other wait.
void WatchRead(std::shared_ptr<SocketObject> socket) {
    for (;;) {
        std::vector<PollEntry> entries = {PollEntry{socket->wake}, PollEntry{socket->readRearm}};
        {
            std::lock_guard guard(socket->lock);
            if (socket->closed)
                return;
            if (ReadArmedLocked(*socket))
                entries.push_back(PollEntry{socket->fd});
        }
        for (PollEntry& e : entries)
            e.read = true;
        if (HostPoll(entries, -1) < 0 || entries[0].readable)
            return; // closed
        if (entries[1].readable)
            HostWakeClear(socket->readRearm);
        if (entries.size() > 2 && entries[2].readable)
            RecordReadIfWaiting(*socket);
    }
}

} // namespace

bool ReadArmedLocked(const SocketObject& socket) {
    return (socket.selectEvents & FD_READ) && socket.readEnabled && !socket.readEventSet;
}

void RecordReadIfWaiting(SocketObject& socket) {
    std::lock_guard guard(socket.lock);
    // A receive may have taken the data since it was seen.
    if (socket.closed || !ReadArmedLocked(socket) || HostWaitReadable(socket.fd, -1, 0) != Readiness::Readable)
        return;
    socket.readEnabled = false;
    socket.recordedEvents |= FD_READ;
    SetEvent(socket.selectEvent);
}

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
    if (events & ~(FD_CONNECT | FD_READ))
        return FailWith(WSAEOPNOTSUPP);
    if (events && !platform::LookupHandle(event))
        return FailWith(WSAEINVAL);
    if (SetNonBlocking(*object, true) != 0)
        return SOCKET_ERROR;
    std::lock_guard guard(object->lock);
    if ((events & FD_READ) && object->readRearm < 0) {
        object->readRearm = HostWakeCreate();
        if (object->readRearm < 0)
            return FailWithHost(object->readRearm);
    }
    object->selectEvent = events ? event : nullptr;
    object->selectEvents = events;
    object->recordedEvents = 0;
    object->readEnabled = true; // data already there is told at once
    object->readEventWatch.reset();
    if (events & FD_READ) {
        SocketObject* watched = object.get(); // the watch goes before the socket
        object->readEventWatch = platform::WatchEvent(event, [watched](bool set) {
            watched->readEventSet = set;
            if (!set)
                HostWake(watched->readRearm);
        });
        if (!object->readWatcher.joinable() && !object->closed)
            object->readWatcher = std::thread(WatchRead, object);
        HostWake(object->readRearm); // the watcher looks at the new selection
    }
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
