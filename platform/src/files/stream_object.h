// Handles on host descriptors, and among them the byte streams: the ends of anonymous pipes and the
// process's standard handles. Reads return what is there (at least one
// byte, waiting for it); a read after every write end has gone fails with
// ERROR_BROKEN_PIPE, as on a pipe.
#pragma once

#include <memory>
#include <optional>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/win_types.h"

namespace platform::files {

// A handle over a host descriptor: files, pipe ends, standard streams.
class DescriptorObject : public KernelObject {
public:
    DescriptorObject(int fd, bool owns, bool canRead, bool canWrite)
        : fd_(fd), owns_(owns), canRead_(canRead), canWrite_(canWrite) {}
    ~DescriptorObject() override;
    // Nothing pending is signalled, as on Windows.
    DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }

    int fd() const { return fd_; }
    bool canRead() const { return canRead_; }
    bool canWrite() const { return canWrite_; }

private:
    int fd_;
    bool owns_;
    bool canRead_;
    bool canWrite_;
};

class StreamObject : public DescriptorObject {
public:
    using DescriptorObject::DescriptorObject;
};

// ReadFile and WriteFile on a stream handle; nullopt when `handle` is not one.
std::optional<BOOL> ReadStream(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped);
std::optional<BOOL> WriteStream(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped);

// The host descriptor behind a file or stream handle, for handing it to a
// started program; -1 for any other handle.
int HostDescriptorOf(HANDLE handle);

} // namespace platform::files
