#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/text.h"
#include "sync_internal.h"

namespace platform::sync {
namespace {

// Longest stem kept as written; longer names end in a hash of the whole name.
constexpr std::size_t kMaxStem = 150;
// How often a timed real-clock wait looks at a lock held by another process.
constexpr int kPollMs = 5;

std::string Stem(const std::u16string& key) {
    std::string utf8 = ToUtf8(key);
    std::string stem;
    for (unsigned char c : utf8) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            stem += static_cast<char>(c);
        else {
            static const char hex[] = "0123456789abcdef";
            stem += '%';
            stem += hex[c >> 4];
            stem += hex[c & 15];
        }
    }
    if (stem.size() > kMaxStem) {
        std::uint64_t hash = 14695981039346656037ULL; // FNV-1a: the same in every process
        for (unsigned char c : utf8)
            hash = (hash ^ c) * 1099511628211ULL;
        char tail[20];
        std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
        stem = stem.substr(0, kMaxStem) + tail;
    }
    return stem;
}

int OpenFile(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

int Flock(int fd, int operation) {
    int rc;
    do
        rc = ::flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

std::u16string NameKey(std::u16string_view name) { return FoldCase(name); }

std::unique_ptr<MachineMutexFiles> MachineMutexFiles::Open(const std::u16string& key, bool create,
                                                           bool takeOwnership, bool& existed, bool& owned) {
    existed = owned = false;
    auto dir = MachineRoot() / "sync";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string stem = Stem(key);
    // Creators take the guard so that "nobody holds it, so it is mine" is one step.
    int guard = OpenFile(dir / "names.lock");
    if (guard < 0)
        return nullptr;
    Flock(guard, LOCK_EX);
    int presence = OpenFile(dir / (stem + ".open"));
    int own = presence < 0 ? -1 : OpenFile(dir / (stem + ".own"));
    std::unique_ptr<MachineMutexFiles> files;
    if (own >= 0) {
        existed = Flock(presence, LOCK_EX | LOCK_NB) != 0;
        if (existed || create) {
            Flock(presence, LOCK_SH); // with the guard held, only shared holders can be there
            if (!existed && takeOwnership)
                owned = Flock(own, LOCK_EX | LOCK_NB) == 0;
            files.reset(new MachineMutexFiles(presence, own));
        }
    }
    if (!files) {
        if (presence >= 0)
            ::close(presence);
        if (own >= 0)
            ::close(own);
    }
    ::close(guard);
    return files;
}

MachineMutexFiles::~MachineMutexFiles() {
    // Ownership goes first, so that whoever sees the mutex gone can own it at once.
    ::close(own_);
    ::close(presence_);
}

bool MachineMutexFiles::Lock(WaitClock& wait) {
    if (Flock(own_, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (wait.Infinite())
        return Flock(own_, LOCK_EX) == 0;
    while (true) {
        int left = wait.RealTimeoutMs();
        if (left == 0) {
            wait.TimedOut();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kPollMs)));
        if (Flock(own_, LOCK_EX | LOCK_NB) == 0)
            return true;
    }
}

void MachineMutexFiles::Unlock() { Flock(own_, LOCK_UN); }

} // namespace platform::sync
