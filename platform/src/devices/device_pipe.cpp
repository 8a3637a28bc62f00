// The byte pipes of served device interfaces and overlapped I/O on them.
#include "platform/device_pipe.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <set>

#include "devices/device_pipe_internal.h"
#include "platform/handles.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform::devices {
namespace {

constexpr ULONG_PTR kStatusCancelled = 0xC0000120u;

class PipeFile;

// One operation that has not ended: where its bytes go and whom to tell.
struct PendingRead {
    PipeFile* owner;
    std::uint8_t* buffer;
    std::size_t size;
    OVERLAPPED* overlapped;
};

// Every pipe shares one lock: the endpoints are called one call at a time
// and completions write into the callers' OVERLAPPED records under it.
struct Pipes {
    std::mutex lock;
    std::condition_variable ended; // an operation ended
    std::map<std::u16string, std::shared_ptr<DeviceEndpoint>> served; // by lower-case path
    std::set<PipeFile*> open;
    std::list<PendingRead> pending; // in the order they were issued
    std::map<std::u16string, std::vector<std::uint8_t>> rest; // of answers longer than their read
};

Pipes& P() {
    static Pipes pipes;
    return pipes;
}

std::u16string KeyOf(std::u16string_view path) { return LowerCase(path); }

class PipeFile : public KernelObject {
public:
    PipeFile(std::u16string key, std::shared_ptr<DeviceEndpoint> endpoint, bool canRead, bool canWrite,
             bool overlapped)
        : key(std::move(key)), endpoint(std::move(endpoint)), canRead(canRead), canWrite(canWrite),
          overlapped(overlapped) {
        std::lock_guard g(P().lock);
        P().open.insert(this);
    }
    // Closing the last handle ends what is still pending, as aborted.
    ~PipeFile() override;
    DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }
    int CancelOverlapped(const void* overlapped) override;

    const std::u16string key;
    const std::shared_ptr<DeviceEndpoint> endpoint;
    const bool canRead, canWrite, overlapped;
};

void End(const PendingRead& op, ULONG_PTR status, std::size_t bytes) {
    op.overlapped->InternalHigh = bytes;
    op.overlapped->Internal = status;
    if (op.overlapped->hEvent)
        SetEvent(op.overlapped->hEvent);
}

// Ends, in order, the pending reads of `key` the device can answer now.
// Called with the lock held.
void AnswerPendingReads(const std::u16string& key) {
    for (auto it = P().pending.begin(); it != P().pending.end();) {
        if (it->owner->key != key) {
            ++it;
            continue;
        }
        std::vector<std::uint8_t>& rest = P().rest[key];
        if (rest.empty()) {
            std::optional<std::vector<std::uint8_t>> answer = it->owner->endpoint->Read(it->size);
            if (!answer)
                break;
            rest = std::move(*answer);
        }
        const std::size_t n = std::min(rest.size(), it->size);
        if (n)
            std::memcpy(it->buffer, rest.data(), n);
        rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
        End(*it, 0, n);
        it = P().pending.erase(it);
        P().ended.notify_all();
    }
}

// Ends the owner's pending reads (those of `overlapped` alone when given)
// as aborted; how many ended. Called with the lock held.
int AbortPending(const PipeFile* owner, const OVERLAPPED* overlapped) {
    int aborted = 0;
    for (auto it = P().pending.begin(); it != P().pending.end();) {
        if (it->owner == owner && (!overlapped || it->overlapped == overlapped)) {
            End(*it, kStatusCancelled, 0);
            it = P().pending.erase(it);
            ++aborted;
        } else {
            ++it;
        }
    }
    if (aborted)
        P().ended.notify_all();
    return aborted;
}

PipeFile::~PipeFile() {
    std::lock_guard g(P().lock);
    AbortPending(this, nullptr);
    P().open.erase(this);
}

int PipeFile::CancelOverlapped(const void* overlapped) {
    std::lock_guard lock(P().lock);
    return AbortPending(this, static_cast<const OVERLAPPED*>(overlapped));
}

std::shared_ptr<PipeFile> PipeOf(HANDLE handle) { return LookupHandleAs<PipeFile>(handle); }

bool IsPending(const OVERLAPPED& o) { return o.Internal == STATUS_PENDING; }

// The checks of every read and write: ERROR_SUCCESS when it may go on.
DWORD CheckCall(const PipeFile& pipe, const void* buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped,
                bool allowed) {
    if ((pipe.overlapped && !overlapped) || (!overlapped && !done) || (!buffer && size))
        return ERROR_INVALID_PARAMETER;
    if (done)
        *done = 0;
    return allowed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

BOOL Failed(DWORD error) {
    SetLastError(error);
    return FALSE;
}

} // namespace

std::optional<HANDLE> OpenDevicePipe(LPCWSTR name, bool canRead, bool canWrite, bool overlapped) {
    if (!name)
        return std::nullopt;
    std::u16string key = KeyOf(name);
    std::shared_ptr<DeviceEndpoint> endpoint;
    {
        std::lock_guard g(P().lock);
        auto it = P().served.find(key);
        if (it == P().served.end())
            return std::nullopt;
        endpoint = it->second;
    }
    HANDLE handle = InsertHandle(std::make_shared<PipeFile>(key, endpoint, canRead, canWrite, overlapped));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

std::optional<BOOL> ReadDevicePipe(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
    auto pipe = PipeOf(handle);
    if (!pipe)
        return std::nullopt;
    if (DWORD error = CheckCall(*pipe, buffer, size, done, overlapped, pipe->canRead))
        return Failed(error);
    OVERLAPPED own{};
    OVERLAPPED* o = pipe->overlapped ? overlapped : &own;
    if (o->hEvent)
        ResetEvent(o->hEvent);
    std::unique_lock lock(P().lock);
    o->Internal = STATUS_PENDING;
    o->InternalHigh = 0;
    P().pending.push_back({pipe.get(), static_cast<std::uint8_t*>(buffer), size, o});
    AnswerPendingReads(pipe->key);
    if (IsPending(*o) && pipe->overlapped)
        return Failed(ERROR_IO_PENDING);
    // A handle opened without overlapping waits for the device.
    P().ended.wait(lock, [&] { return !IsPending(*o); });
    if (o->Internal != 0)
        return Failed(ERROR_OPERATION_ABORTED);
    if (done)
        *done = static_cast<DWORD>(o->InternalHigh);
    return TRUE;
}

std::optional<BOOL> WriteDevicePipe(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD done,
                                    LPOVERLAPPED overlapped) {
    auto pipe = PipeOf(handle);
    if (!pipe)
        return std::nullopt;
    if (DWORD error = CheckCall(*pipe, buffer, size, done, overlapped, pipe->canWrite))
        return Failed(error);
    std::lock_guard lock(P().lock);
    const std::size_t taken = std::min<std::size_t>(
        size, pipe->endpoint->Write(std::span(static_cast<const std::uint8_t*>(buffer), size)));
    if (done)
        *done = static_cast<DWORD>(taken);
    if (pipe->overlapped)
        End({pipe.get(), nullptr, 0, overlapped}, 0, taken);
    // What was written may be what a pending read waits for.
    AnswerPendingReads(pipe->key);
    return TRUE;
}

} // namespace platform::devices

namespace platform {

void ServeDeviceInterface(const std::u16string& interfacePath, std::shared_ptr<DeviceEndpoint> endpoint) {
    std::lock_guard g(devices::P().lock);
    if (endpoint)
        devices::P().served[devices::KeyOf(interfacePath)] = std::move(endpoint);
    else
        devices::P().served.erase(devices::KeyOf(interfacePath));
    devices::P().rest.erase(devices::KeyOf(interfacePath));
}

void DeviceAnswerReady(const std::u16string& interfacePath) {
    std::lock_guard g(devices::P().lock);
    devices::AnswerPendingReads(devices::KeyOf(interfacePath));
}

} // namespace platform

using namespace platform::devices;

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait) {
    auto pipe = PipeOf(file);
    if (!pipe)
        return Failed(ERROR_INVALID_HANDLE);
    if (!overlapped || !bytesTransferred)
        return Failed(ERROR_INVALID_PARAMETER);
    std::unique_lock lock(P().lock);
    if (IsPending(*overlapped)) {
        if (!wait)
            return Failed(ERROR_IO_INCOMPLETE);
        P().ended.wait(lock, [&] { return !IsPending(*overlapped); });
    }
    *bytesTransferred = static_cast<DWORD>(overlapped->InternalHigh);
    if (overlapped->Internal == kStatusCancelled)
        return Failed(ERROR_OPERATION_ABORTED);
    return TRUE;
}

// Any handle with overlapped operations: device pipes and sockets.
BOOL CancelIoEx(HANDLE file, LPOVERLAPPED overlapped) {
    auto object = platform::LookupHandle(file);
    const int cancelled = object ? object->CancelOverlapped(overlapped) : -1;
    if (cancelled < 0)
        return Failed(ERROR_INVALID_HANDLE);
    if (cancelled == 0)
        return Failed(ERROR_NOT_FOUND);
    return TRUE;
}
