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
#include <bit>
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

// Whether another open file description holds a lock on any of the bytes
// from `first` to `last`.
bool heldByOthers(int fd, ShareByte first, ShareByte last) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kShareBytes + first;
    probe.l_len = last - first + 1;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool heldByOthers(int fd, ShareByte byte) {
    return heldByOthers(fd, byte, byte);
}

// Records the bytes from `first` to `last` as held by this open.
bool record(int fd, ShareByte first, ShareByte last) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareBytes + first;
    lock.l_len = last - first + 1;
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

bool TakesPartInSharing(DWORD access) {
    return (access & (kReadRights | kWriteRights | kDeleteRights)) != 0;
}

DWORD ClaimShare(int fd, DWORD access, DWORD share) {
    if (!TakesPartInSharing(access))
        return ERROR_SUCCESS; // opens for attributes only neither collide nor are collided with
    // The bytes this open collides with and the bytes it holds, one bit each.
    unsigned collides = 0, holds = 0;
    for (const Kind& kind : kKinds) {
        if (access & kind.rights) {
            collides |= 1u << kind.refuses;
            holds |= 1u << kind.holds;
        }
        if (!(share & kind.shareFlag)) {
            collides |= 1u << kind.holds;
            holds |= 1u << kind.refuses;
        }
    }
    // One look over the whole span answers the usual case, where no one
    // else holds anything there; only a hit is looked at byte by byte.
    const auto lowest = static_cast<ShareByte>(std::countr_zero(collides));
    const auto highest = static_cast<ShareByte>(std::bit_width(collides) - 1);
    if (collides && heldByOthers(fd, lowest, highest))
        for (int byte = lowest; byte <= highest; ++byte)
            if ((collides >> byte & 1u) && heldByOthers(fd, static_cast<ShareByte>(byte)))
                return ERROR_SHARING_VIOLATION;
    // Each run of neighbouring bytes is recorded in one call.
    for (int byte = 0; byte <= kRefusesDeleters; ++byte) {
        if (!(holds >> byte & 1u))
            continue;
        int last = byte;
        while (last < kRefusesDeleters && (holds >> (last + 1) & 1u))
            ++last;
        if (!record(fd, static_cast<ShareByte>(byte), static_cast<ShareByte>(last)))
            return ErrorFromErrno(errno);
        byte = last;
    }
    return ERROR_SUCCESS;
}

SharedOpen::~SharedOpen() {
    if (fd_ >= 0)
        ::close(fd_);
}

DWORD SharedOpen::Claim(const std::filesystem::path& host, DWORD access, DWORD share) {
    if (fd_ < 0)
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
