// Overlapped receives and the events that signal them.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "net/winsock_sockets.h"
#include "net/winsock_transfer.h"
#include "platform/clock.h"
#include "platform/event_watch.h"
#include "platform/sync.h"

namespace platform::net {
namespace {

// Spreads `bytes` over the caller's buffers; the count stored.
DWORD Scatter(const std::vector<BYTE>& bytes, const std::vector<WSABUF>& buffers, int got) {
    std::size_t left = static_cast<std::size_t>(std::max(got, 0)), at = 0;
    for (std::size_t i = 0; i < buffers.size() && left > 0; ++i) {
        std::size_t n = std::min<std::size_t>(left, buffers[i].len);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, buffers[i].buf);
        at += n;
        left -= n;
    }
    return static_cast<DWORD>(at);
}

struct ReceiveRequest {
    std::vector<WSABUF> buffers; // the array need not outlive the call, the bytes must
    sockaddr* from;
    LPINT fromLength;
};

// One receive into the request's buffers: 0 or the Windows error; `received` the bytes stored.
int ReceiveInto(SocketObject& socket, const ReceiveRequest& request, DWORD& received) {
    std::size_t total = 0;
    for (const WSABUF& buffer : request.buffers)
        total += buffer.len;
    std::vector<BYTE> bytes(total);
    Endpoint sender;
    int got = ReceiveNow(socket, bytes.data(), static_cast<int>(total), false, &sender);
    int error = got < 0 ? WSAGetLastError() : 0;
    if (got < 0 && error != WSAEMSGSIZE)
        return error;
    received = Scatter(bytes, request.buffers, got < 0 ? static_cast<int>(total) : got);
    if (request.from && !StoreEndpoint(sender, request.from, request.fromLength))
        return WSAEFAULT;
    return error;
}

bool Signalled(HANDLE event) {
    auto object = LookupHandle(event);
    return object && object->Wait(0) == WAIT_OBJECT_0;
}

// How often a wait looks again at an object that can't tell it was set.
constexpr int kLookAgainMs = 10;

// A host wake-up owned by one wait.
struct WakeUp {
    WakeUp() : fd(HostWakeCreate()) {}
    ~WakeUp() {
        if (fd >= 0)
            HostClose(fd);
    }
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;
    const int fd;
};

} // namespace
} // namespace platform::net

using namespace platform::net;

int WSARecvFrom(SOCKET s, LPWSABUF buffers, DWORD bufferCount, LPDWORD received, LPDWORD flags, sockaddr* from,
                LPINT fromLength, LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if (!buffers || bufferCount == 0 || !flags || (from && !fromLength))
        return FailWith(WSAEFAULT);
    if (routine || *flags != 0)
        return FailWith(WSAEOPNOTSUPP);
    ReceiveRequest request{std::vector<WSABUF>(buffers, buffers + bufferCount), from, fromLength};
    DWORD count = 0;
    if (!overlapped) {
        if (int error = AwaitReadable(*object)) {
            NoteReceive(*object);
            return FailWith(error);
        }
        int error = ReceiveInto(*object, request, count);
        if (received)
            *received = count;
        return error ? FailWith(error) : 0;
    }
    std::unique_lock guard(object->lock);
    if (object->overlappedPending)
        return FailWith(WSAEINPROGRESS);
    if (object->overlappedReceive.joinable())
        object->overlappedReceive.join();
    overlapped->Internal = WSA_IO_PENDING;
    overlapped->InternalHigh = 0;
    if (HostWaitReadable(object->fd, -1, 0) == Readiness::Readable) {
        guard.unlock();
        int error = ReceiveInto(*object, request, count);
        overlapped->Internal = static_cast<ULONG_PTR>(error);
        overlapped->InternalHigh = count;
        if (received)
            *received = count;
        SetEvent(overlapped->hEvent);
        return error ? FailWith(error) : 0;
    }
    // Completes on a thread of its own; CancelIoEx and closesocket end it
    // (closesocket also joins it). Either way it still writes its outcome
    // into the caller's record, so the caller waits for that before the
    // record goes.
    if (!object->closed)
        HostWakeClear(object->cancelWake); // a cancel that came after the last receive ended
    object->overlappedPending = true;
    object->pendingRecord = overlapped;
    object->overlappedReceive = std::thread([object, request, overlapped] {
        DWORD count = 0;
        const bool readable = HostWaitReadable(object->fd, object->cancelWake, -1) == Readiness::Readable;
        const int error = readable ? ReceiveInto(*object, request, count) : WSA_OPERATION_ABORTED;
        const HANDLE event = overlapped->hEvent;
        overlapped->Internal = static_cast<ULONG_PTR>(error);
        overlapped->InternalHigh = count;
        {
            std::lock_guard done(object->lock);
            object->overlappedPending = false;
            object->pendingRecord = nullptr;
        }
        SetEvent(event);
    });
    return FailWith(WSA_IO_PENDING);
}

BOOL WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED overlapped, LPDWORD transferred, BOOL wait, LPDWORD flags) {
    auto object = FindSocket(s);
    if (!object)
        return FALSE;
    if (!overlapped || !transferred || !flags) {
        WSASetLastError(WSAEFAULT);
        return FALSE;
    }
    if (!Signalled(overlapped->hEvent)) {
        if (!wait) {
            WSASetLastError(WSA_IO_INCOMPLETE);
            return FALSE;
        }
        WaitForSingleObject(overlapped->hEvent, INFINITE);
    }
    *flags = 0;
    *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    if (overlapped->Internal != 0) {
        WSASetLastError(static_cast<int>(overlapped->Internal));
        return FALSE;
    }
    return TRUE;
}

WSAEVENT WSACreateEvent() {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        WSASetLastError(WSA_NOT_ENOUGH_MEMORY);
    return event;
}

BOOL WSACloseEvent(WSAEVENT event) {
    if (!platform::LookupHandle(event) || !CloseHandle(event)) {
        WSASetLastError(WSA_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WSASetEvent(WSAEVENT event) { return SetEvent(event); }
BOOL WSAResetEvent(WSAEVENT event) { return ResetEvent(event); }

DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeoutMs, BOOL) {
    if (count == 0 || count > WSA_MAXIMUM_WAIT_EVENTS || !events) {
        WSASetLastError(WSA_INVALID_PARAMETER);
        return WSA_WAIT_FAILED;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (!platform::LookupHandle(events[i])) {
            WSASetLastError(WSA_INVALID_HANDLE);
            return WSA_WAIT_FAILED;
        }
    }
    auto satisfied = [&]() -> DWORD {
        DWORD first = WSA_WAIT_TIMEOUT, signalled = 0;
        for (DWORD i = 0; i < count; ++i) {
            if (Signalled(events[i])) {
                ++signalled;
                if (first == WSA_WAIT_TIMEOUT)
                    first = WSA_WAIT_EVENT_0 + i;
            }
        }
        if (waitAll)
            return signalled == count ? WSA_WAIT_EVENT_0 : WSA_WAIT_TIMEOUT;
        return first;
    };
    if (timeoutMs == 0) // only a look: nothing to watch or wait for
        return satisfied();
    // Every event wakes the wait when it is set; the watches come before the
    // first look, so a set between the two is not missed.
    const WakeUp wake;
    std::vector<std::unique_ptr<platform::EventWatch>> watches;
    bool everyOneTells = wake.fd >= 0;
    for (DWORD i = 0; i < count && everyOneTells; ++i) {
        watches.push_back(platform::WatchEvent(events[i], [fd = wake.fd](bool set) {
            if (set)
                HostWake(fd);
        }));
        everyOneTells = watches.back() != nullptr;
    }
    const std::vector<std::shared_ptr<SocketObject>> reading = SocketsReadingInto(events, count);
    // The events are set by socket work under way, so under the virtual
    // clock the wait gives it a short real moment before the time-out counts as passed.
    platform::WaitClock wait(timeoutMs);
    const auto start = std::chrono::steady_clock::now();
    const int budgetMs = RealWaitBudgetMs(timeoutMs);
    for (;;) {
        const DWORD result = satisfied();
        if (result != WSA_WAIT_TIMEOUT)
            return result;
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (budgetMs >= 0 && spent >= budgetMs) {
            wait.TimedOut();
            return WSA_WAIT_TIMEOUT;
        }
        int sliceMs = budgetMs < 0 ? -1 : budgetMs - static_cast<int>(spent);
        if (!everyOneTells) // an object that can't tell it was set is looked at now and then
            sliceMs = sliceMs < 0 ? kLookAgainMs : std::min(sliceMs, kLookAgainMs);
        if (wake.fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(sliceMs));
            continue;
        }
        // The wait polls the sockets whose data its events report as well:
        // data arriving ends it without waiting for their watchers.
        std::vector<PollEntry> entries = {PollEntry{wake.fd}};
        std::vector<SocketObject*> polled;
        for (const auto& socket : reading) {
            std::lock_guard guard(socket->lock);
            if (!ReadArmedLocked(*socket))
                continue;
            entries.push_back(PollEntry{socket->fd});
            polled.push_back(socket.get());
        }
        for (PollEntry& e : entries)
            e.read = true;
        HostPoll(entries, sliceMs);
        HostWakeClear(wake.fd);
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (entries[i].readable)
                RecordReadIfWaiting(*polled[i - 1]);
    }
}
