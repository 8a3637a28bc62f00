// WSAAsyncSelect: a watcher thread per socket posts the network events to
// the window, as Windows does: FD_READ once until the next receive, FD_CLOSE
// once when the peer has closed and everything sent before was read.
#include <cerrno>

#include "net/winsock_sockets.h"
#include "platform/window.h"

namespace platform::net {
namespace {

constexpr LONG kKnownEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
// How often the watcher looks at a changed registration while it waits for data.
constexpr int kWatchRoundMs = 50;

enum class PeerState { Data, Closed, Reset, Nothing };

PeerState Peek(const SocketObject& socket) {
    BYTE byte;
    long got = HostReceive(socket.fd, &byte, 1, true, socket.kind != SocketKind::Stream, nullptr);
    if (got > 0 || (got == 0 && socket.kind != SocketKind::Stream))
        return PeerState::Data;
    if (got == 0)
        return PeerState::Closed;
    return got == -ECONNRESET ? PeerState::Reset : PeerState::Nothing;
}

void Watch(std::shared_ptr<SocketObject> socket) {
    for (;;) {
        std::unique_lock lock(socket->lock);
        if (socket->closed)
            return;
        const std::uint64_t seen = socket->generation;
        const bool wantRead = (socket->events & FD_READ) && !socket->readNoticePosted;
        const bool wantClose = (socket->events & FD_CLOSE) && !socket->closeNoticePosted;
        if (!wantRead && !wantClose) {
            socket->changed.wait(lock, [&] { return socket->closed || socket->generation != seen; });
            continue;
        }
        lock.unlock();
        Readiness ready = HostWaitReadable(socket->fd, socket->wake, kWatchRoundMs);
        if (ready == Readiness::Woken)
            return;
        if (ready != Readiness::Readable)
            continue;
        PeerState state = Peek(*socket);
        if (state == PeerState::Nothing)
            continue;
        lock.lock();
        if (socket->closed || socket->generation != seen)
            continue; // look again with what changed
        LONG event = 0, error = 0;
        if (state == PeerState::Data && wantRead) {
            socket->readNoticePosted = true;
            event = FD_READ;
        } else if (state != PeerState::Data && wantClose) {
            socket->closeNoticePosted = true;
            event = FD_CLOSE;
            error = state == PeerState::Reset ? WSAECONNRESET : 0;
        }
        HWND window = socket->window;
        UINT message = socket->message;
        if (event) {
            lock.unlock();
            PostMessageW(window, message, static_cast<WPARAM>(socket->handle), MAKELONG(event, error));
            continue;
        }
        // Nothing to tell until a receive or a new registration.
        socket->changed.wait(lock, [&] { return socket->closed || socket->generation != seen; });
    }
}

} // namespace
} // namespace platform::net

using namespace platform::net;

int WSAAsyncSelect(SOCKET s, HWND window, UINT message, LONG events) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if ((events & ~kKnownEvents) || (events && !IsWindow(window)))
        return FailWith(WSAEINVAL);
    if (SetNonBlocking(*object, true) != 0)
        return SOCKET_ERROR;
    std::lock_guard guard(object->lock);
    object->window = window;
    object->message = message;
    object->events = events;
    object->readNoticePosted = false;
    object->closeNoticePosted = false;
    ++object->generation;
    object->changed.notify_all();
    if (events && !object->watcher.joinable())
        object->watcher = std::thread(Watch, object);
    return 0;
}
