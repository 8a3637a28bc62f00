// CreateFile and the I/O on file handles.
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "devices/device_pipe_internal.h"
#include "files_internal.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/win_errors.h"
#include "stream_object.h"

namespace platform::files {
namespace {

class FileObject : public DescriptorObject {
  public:
    FileObject(int fd, bool canRead, bool canWrite) : DescriptorObject(fd, true, canRead, canWrite) {}
};

constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteAnywhere = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA;
constexpr DWORD kWriteAccess = kWriteAnywhere | FILE_APPEND_DATA;

std::shared_ptr<FileObject> fileOf(HANDLE handle) {
    auto file = LookupHandleAs<FileObject>(handle);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// Moves the file pointer; false with the last error set when the target
// would lie before the start of the file.
bool seek(const FileObject& file, LONGLONG distance, DWORD method, LONGLONG& position) {
    LONGLONG base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(file.fd(), 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        base = ::fstat(file.fd(), &st) == 0 ? st.st_size : -1;
    } else if (method != FILE_BEGIN) {
        return Fail(ERROR_INVALID_PARAMETER, false);
    }
    if (base < 0)
        return Fail(ErrorFromErrno(errno), false);
    if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance))
        return Fail(ERROR_NEGATIVE_SEEK, false);
    position = ::lseek(file.fd(), base + distance, SEEK_SET);
    if (position < 0)
        return Fail(ErrorFromErrno(errno), false);
    return true;
}

// A reserved device name: NUL takes every write and reads as empty; the
// machine has no console, serial or parallel device behind the others.
HANDLE openDevice(const std::u16string& device, bool canRead, bool canWrite) {
    if (device != u"NUL")
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
    HANDLE handle = platform::InsertHandle(std::make_shared<FileObject>(fd, canRead, canWrite));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

} // namespace
} // namespace platform::files

using namespace platform::files;
using namespace platform::devices;

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE) {
    if (auto pipe = OpenDevicePipe(fileName, (access & kReadAccess) != 0, (access & kWriteAccess) != 0,
                                   (flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0))
        return *pipe;
    std::u16string normalized;
    DWORD error;
    if (!Normalize(fileName, normalized, error))
        return Fail(error, INVALID_HANDLE_VALUE);
    const bool canRead = (access & kReadAccess) != 0;
    const bool canWrite = (access & kWriteAccess) != 0;
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !canWrite))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    if (std::u16string device = platform::ReservedDeviceName(normalized); !device.empty())
        return openDevice(device, canRead, canWrite);
    // The host path only goes to system calls: text, not a path object.
    ResolvedText file;
    if (!ResolveNormalized(normalized, file.host, error, &file.st, &file.exists, &file.folderSeen))
        return Fail(error, INVALID_HANDLE_VALUE);
    const std::string& host = file.host;
    const struct stat& st = file.st;
    const bool exists = file.exists;

    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (exists) {
        if (disposition == CREATE_NEW)
            return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
        if (!S_ISREG(st.st_mode))
            return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        if (IsReadOnly(st) && (canWrite || truncates))
            return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        // Windows refuses to overwrite a hidden file unless the caller asks for a hidden one.
        if (disposition == CREATE_ALWAYS && (st.st_mode & S_ISVTX) &&
            !(flagsAndAttributes & FILE_ATTRIBUTE_HIDDEN))
            return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    } else {
        if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)
            return Fail(MissingError(file), INVALID_HANDLE_VALUE);
    }

    int flags = O_CLOEXEC | O_NOFOLLOW | (canWrite ? O_RDWR : O_RDONLY);
    if (!exists)
        flags |= O_CREAT | O_EXCL;
    // Append data without write data: every write lands at the end.
    if ((access & FILE_APPEND_DATA) && !(access & kWriteAnywhere))
        flags |= O_APPEND;
    const bool deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    int fd;
    {
        // Opened and checked against the other opens in one step; the file
        // is only cut short once the open is known to be allowed.
        SharingGuard guard;
        fd = ::open(host.c_str(), flags, 0644);
        if (fd < 0)
            return Fail(CreateError(errno, exists), INVALID_HANDLE_VALUE);
        // Deleting on close needs every other open to share deleting.
        if (DWORD shared = ClaimShare(fd, deleteOnClose ? access | DELETE : access, shareMode);
            shared != ERROR_SUCCESS) {
            ::close(fd);
            return Fail(shared, INVALID_HANDLE_VALUE);
        }
    }
    if (exists && truncates && (canWrite ? ::ftruncate(fd, 0) : ::truncate(host.c_str(), 0)) != 0) {
        int err = errno;
        ::close(fd);
        return Fail(ErrorFromErrno(err), INVALID_HANDLE_VALUE);
    }
    // The name goes at once, so the file goes with its last descriptor even
    // when the process is killed; unlike Windows, it is no longer listed in
    // its folder while open.
    if (deleteOnClose && ::unlink(host.c_str()) != 0) {
        int err = errno;
        ::close(fd);
        return Fail(ErrorFromErrno(err), INVALID_HANDLE_VALUE);
    }
    if (!exists || disposition == CREATE_ALWAYS) {
        DWORD attributes =
            (flagsAndAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) | FILE_ATTRIBUTE_ARCHIVE;
        ApplyAttributes(fd, attributes);
    }
    HANDLE handle = platform::InsertHandle(std::make_shared<FileObject>(fd, canRead, canWrite));
    if (security && security->bInheritHandle)
        platform::ChangeHandleFlags(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    const bool opened = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(opened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile) {
    std::u16string name = Arg(fileName);
    return CreateFileW(fileName ? name.c_str() : nullptr, access, shareMode, security, disposition,
                       flagsAndAttributes, templateFile);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
    if (auto piped = ReadDevicePipe(handle, buffer, bytesToRead, bytesRead, overlapped))
        return *piped;
    if (auto streamed = ReadStream(handle, buffer, bytesToRead, bytesRead, overlapped))
        return *streamed;
    auto file = fileOf(handle);
    if (!file)
        return FALSE;
    if (overlapped || !bytesRead || (!buffer && bytesToRead))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *bytesRead = 0;
    if (!file->canRead())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    auto* out = static_cast<char*>(buffer);
    while (*bytesRead < bytesToRead) {
        ssize_t n = ::read(file->fd(), out + *bytesRead, bytesToRead - *bytesRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(ErrorFromErrno(errno), FALSE);
        if (n == 0)
            break; // end of file: success with fewer bytes
        *bytesRead += static_cast<DWORD>(n);
    }
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
    if (auto piped = WriteDevicePipe(handle, buffer, bytesToWrite, bytesWritten, overlapped))
        return *piped;
    if (auto streamed = WriteStream(handle, buffer, bytesToWrite, bytesWritten, overlapped))
        return *streamed;
    auto file = fileOf(handle);
    if (!file)
        return FALSE;
    if (overlapped || !bytesWritten || (!buffer && bytesToWrite))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *bytesWritten = 0;
    if (!file->canWrite())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    const auto* in = static_cast<const char*>(buffer);
    while (*bytesWritten < bytesToWrite) {
        ssize_t n = ::write(file->fd(), in + *bytesWritten, bytesToWrite - *bytesWritten);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? ErrorFromErrno(errno) : ERROR_DISK_FULL, FALSE);
        *bytesWritten += static_cast<DWORD>(n);
    }
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    auto file = fileOf(handle);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    LONGLONG move = distance;
    if (distanceHigh)
        move = static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                     static_cast<DWORD>(distance));
    LONGLONG position;
    if (!seek(*file, move, moveMethod, position))
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(position >> 32);
    DWORD low = static_cast<DWORD>(position);
    // The low part may legitimately equal the failure value; the caller then checks the last error.
    if (low == INVALID_SET_FILE_POINTER)
        SetLastError(NO_ERROR);
    return low;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod) {
    auto file = fileOf(handle);
    if (!file)
        return FALSE;
    LONGLONG position;
    if (!seek(*file, distance.QuadPart, moveMethod, position))
        return FALSE;
    if (newPosition)
        newPosition->QuadPart = position;
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
    auto file = fileOf(handle);
    if (!file)
        return FALSE;
    if (!size)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    struct stat st;
    if (::fstat(file->fd(), &st) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    size->QuadPart = st.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size))
        return INVALID_FILE_SIZE;
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
    if (size.u.LowPart == INVALID_FILE_SIZE)
        SetLastError(NO_ERROR);
    return size.u.LowPart;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = fileOf(handle);
    if (!file)
        return FALSE;
    if (!file->canWrite())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (::fsync(file->fd()) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

BOOL SetEndOfFile(HANDLE handle) {
    auto file = fileOf(handle);
    if (!file)
        return FALSE;
    if (!file->canWrite())
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd(), position) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

namespace platform::files {

int HostDescriptorOf(HANDLE handle) {
    auto object = LookupHandleAs<DescriptorObject>(handle);
    return object ? object->fd() : -1;
}

} // namespace platform::files
