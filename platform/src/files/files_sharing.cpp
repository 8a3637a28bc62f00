// Share modes across the machine's processes.
//
// Every open of a file records what it does and what it refuses as
// open-file-description locks on bytes far past any real data of the file
// itself: a shared lock on "reads", "writes" or "deletes" for each access it
// holds, and on "refuses readers", "refuses writers" or "refuses deleters"
// for each share flag it leaves out. The kernel drops them with the
// descriptor, so a closed handle or a crashed process blocks no one. A new
// open asks whether anyone else holds the bytes it collides with; one lock
// file per machine makes "look, then record" a single step for all processes.
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "files_internal.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace platform::files {
namespace {

// Far beyond any file the machine keeps, below the largest offset.
constexpr off_t kShareBytes = 0x7FFFFFFFFFFF0000LL;
enum ShareByte : off_t { kReads, kWrites, kDeletes, kRefusesReaders, kRefusesWriters, kRefusesDeleters };

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kDeleteRights = GENERIC_ALL | DELETE;

struct Kind {
    DWORD rights;
    DWORD shareFlag;
    ShareByte holds;
    ShareByte refuses;
};
constexpr Kind kKinds[] = {
    {kReadRights, FILE_SHARE_READ, kReads, kRefusesReaders},
    {kWriteRights, FILE_SHARE_WRITE, kWrites, kRefusesWriters},
    {kDeleteRights, FILE_SHARE_DELETE, kDeletes, kRefusesDeleters},
};

// Whether another open file description holds a lock on the byte.
bool heldByOthers(int fd, ShareByte byte) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kShareBytes + byte;
    probe.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool record(int fd, ShareByte byte) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareBytes + byte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

SharingGuard::SharingGuard() {
    const auto dir = MachineRoot() / "sync";
    const auto lockFile = dir / "files.lock";
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno == ENOENT) {
        // The machine's first guard makes the folder.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd_ >= 0)
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
}

SharingGuard::~SharingGuard() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

bool TakesPartInSharing(DWORD access) { return (access & (kReadRights | kWriteRights | kDeleteRights)) != 0; }

DWORD ClaimShare(int fd, DWORD access, DWORD share) {
    if (!TakesPartInSharing(access))
        return ERROR_SUCCESS; // opens for attributes only neither collide nor are collided with
    for (const Kind& kind : kKinds) {
        bool asks = (access & kind.rights) != 0;
        bool allows = (share & kind.shareFlag) != 0;
        if ((asks && heldByOthers(fd, kind.refuses)) || (!allows && heldByOthers(fd, kind.holds)))
            return ERROR_SHARING_VIOLATION;
    }
    for (const Kind& kind : kKinds) {
        if (((access & kind.rights) && !record(fd, kind.holds)) ||
            (!(share & kind.shareFlag) && !record(fd, kind.refuses)))
            return ErrorFromErrno(errno);
    }
    return ERROR_SUCCESS;
}

SharedOpen::~SharedOpen() {
    if (fd_ >= 0)
        ::close(fd_);
}

DWORD SharedOpen::Claim(const std::filesystem::path& host, DWORD access, DWORD share) {
    fd_ = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return ErrorFromErrno(errno);
    return ClaimShare(fd_, access, share);
}

DWORD CheckDeleteShare(const std::filesystem::path& host) {
    int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ERROR_SUCCESS; // nothing open through us can be behind it
    bool refused = heldByOthers(fd, kRefusesDeleters);
    ::close(fd);
    return refused ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
}

} // namespace platform::files
