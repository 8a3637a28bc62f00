#include "platform/paths.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "files_internal.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform {
namespace {

constexpr const char* kCwdEnv = "ZERUV_CWD";

std::mutex g_cwdLock;
std::u16string g_cwd;

// Another machine starts again from the inherited (or default) directory.
const int g_cwdResetHook = AddMachineResetHook([] {
    std::lock_guard g(g_cwdLock);
    g_cwd.clear();
});

bool isSep(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool isLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Characters Windows refuses inside a name: the controls and <>"|?*:, one
// bit each, so a path's characters are checked with one test apiece.
constexpr std::uint64_t kBadBelow64 =
    0xFFFFFFFFull | 1ull << '<' | 1ull << '>' | 1ull << '"' | 1ull << '?' | 1ull << '*' | 1ull << ':';
constexpr std::uint64_t kBadFrom64 = 1ull << ('|' - 64);

bool badNameChar(char16_t c) {
    if (c < 64)
        return kBadBelow64 >> c & 1;
    return c < 128 && (kBadFrom64 >> (c - 64) & 1);
}

// The names between separators, as views into `rest`.
std::vector<std::u16string_view> splitComponents(std::u16string_view rest) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !isSep(rest[i]))
            continue;
        if (i > start)
            parts.push_back(rest.substr(start, i - start));
        start = i + 1;
    }
    return parts;
}

// Appends a name as UTF-8; names are nearly always ASCII.
void appendUtf8(std::string& out, std::u16string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] >= 0x80) {
            out += ToUtf8(name.substr(i));
            return;
        }
        out += static_cast<char>(name[i]);
    }
}

} // namespace

std::u16string CurrentDirectory() {
    {
        std::lock_guard g(g_cwdLock);
        if (!g_cwd.empty())
            return g_cwd;
    }
    // A child inherits its parent's directory. The variable comes from outside,
    // so it is normalized like any other path: ".." in it must not climb out.
    std::u16string cwd = u"C:\\";
    if (const char* env = std::getenv(kCwdEnv); env && *env) {
        std::u16string v = ToUtf16(env), norm;
        DWORD error;
        if (v.size() >= 3 && isLetter(v[0]) && v[1] == u':' && isSep(v[2]) &&
            NormalizeWindowsPath(v, norm, error))
            cwd = norm;
    }
    std::lock_guard g(g_cwdLock);
    if (g_cwd.empty())
        g_cwd = cwd;
    return g_cwd;
}

bool SetCurrentDirectoryPath(std::u16string_view path, DWORD& error) {
    std::u16string norm;
    if (!NormalizeWindowsPath(path, norm, error))
        return false;
    std::filesystem::path host;
    if (!ResolveWindowsPath(norm, host, error))
        return false;
    std::error_code ec;
    auto status = std::filesystem::status(host, ec);
    if (!std::filesystem::is_directory(status)) {
        if (std::filesystem::exists(status))
            error = ERROR_DIRECTORY;
        else
            error = std::filesystem::is_directory(host.parent_path(), ec) ? ERROR_FILE_NOT_FOUND
                                                                          : ERROR_PATH_NOT_FOUND;
        return false;
    }
    std::lock_guard g(g_cwdLock);
    g_cwd = norm;
    ::setenv(kCwdEnv, ToUtf8(norm).c_str(), 1);
    return true;
}

bool NormalizeWindowsPath(std::u16string_view path, std::u16string& normalized, DWORD& error) {
    if (path.empty()) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    // Device and long-path prefixes: "\\?\C:\x" is accepted as "C:\x"; other
    // "\\?\", "\\.\" and UNC paths lead off the machine.
    if (HasLongPathPrefix(path))
        path.remove_prefix(4);
    else if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) {
        error = ERROR_BAD_NETPATH;
        return false;
    }

    char16_t drive;
    std::u16string_view rest;
    std::u16string cwd; // the folder a relative path starts from, when it does
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == u':') {
        drive = path[0];
        rest = path.substr(2);
        if (rest.empty() || !isSep(rest[0])) {
            // "C:name" is relative to that drive's current directory; only the
            // process's own drive keeps one here.
            cwd = CurrentDirectory();
            if (FoldCase(cwd[0]) != FoldCase(drive))
                cwd.clear();
        }
    } else {
        cwd = CurrentDirectory();
        drive = cwd[0];
        rest = path;
        if (isSep(path[0]))
            cwd.clear();
    }

    // Built in place as "C:" plus "\name" per component, so ".." is a cut
    // back to the last separator.
    std::u16string out;
    out.reserve(2 + (cwd.empty() ? 0 : cwd.size() - 2) + rest.size() + 1);
    out += static_cast<char16_t>(drive >= u'a' ? drive - 32 : drive);
    out += u':';
    // The current directory is normalized already.
    for (std::u16string_view comp : splitComponents(std::u16string_view(cwd).substr(cwd.empty() ? 0 : 2))) {
        out += u'\\';
        out += comp;
    }
    for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = at;
        while (end < rest.size() && !isSep(rest[end]))
            ++end;
        std::u16string_view comp = rest.substr(at, end - at);
        at = end + 1;
        if (comp.empty() || comp == u".")
            continue;
        if (comp == u"..") {
            // Above the drive root ".." stays at the root, as on Windows.
            if (out.size() > 2)
                out.resize(out.rfind(u'\\'));
            continue;
        }
        for (char16_t c : comp) {
            if (badNameChar(c)) {
                error = ERROR_INVALID_NAME;
                return false;
            }
        }
        // Windows drops trailing dots and spaces of a name.
        while (!comp.empty() && (comp.back() == u'.' || comp.back() == u' '))
            comp.remove_suffix(1);
        if (comp.empty()) {
            error = ERROR_INVALID_NAME;
            return false;
        }
        out += u'\\';
        out += comp;
    }
    if (out.size() == 2)
        out += u'\\';
    if (out.size() >= files::kMaxLongPath) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    normalized = std::move(out);
    return true;
}

bool HasLongPathPrefix(std::u16string_view path) {
    return path.size() >= 4 && isSep(path[0]) && isSep(path[1]) && path[2] == u'?' && isSep(path[3]);
}

std::u16string ReservedDeviceName(std::u16string_view path) {
    std::size_t cut = path.size();
    while (cut > 0 && !isSep(path[cut - 1]) && !(cut == 2 && path[1] == u':'))
        --cut;
    // The name before any extension, less trailing blanks: "nul .txt" is NUL too.
    std::u16string_view base = path.substr(cut);
    base = base.substr(0, base.find(u'.'));
    while (!base.empty() && base.back() == u' ')
        base.remove_suffix(1);
    std::u16string upper = FoldCase(base);
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL")
        return upper;
    if (upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT")) && upper[3] >= u'1' &&
        upper[3] <= u'9')
        return upper;
    return {};
}

namespace {

using Components = std::vector<std::u16string_view>;

// Bumped with every change of machine: each thread's copy of the drives'
// host folder is good only while it matches.
std::atomic<std::uint64_t> g_machineGeneration{0};
const int g_drivesFolderResetHook =
    AddMachineResetHook([] { g_machineGeneration.fetch_add(1, std::memory_order_acq_rel); });

// "<machine root>/fs/": every host path starts with it, and the root is
// copied under the machine's lock, so each thread keeps the text.
const std::string& drivesFolder() {
    thread_local std::uint64_t generation = 0;
    thread_local std::string folder;
    const std::uint64_t now = g_machineGeneration.load(std::memory_order_acquire);
    if (folder.empty() || generation != now) {
        folder = MachineRoot().native();
        folder += "/fs/";
        generation = now;
    }
    return folder;
}

// The host path of a normalized path with its names as written, built as
// plain text (no syscalls: whether it exists is the caller's question).
// Separators of either kind and empty names count as splitComponents does.
std::string hostPathAsWritten(std::u16string_view normalized) {
    const std::string& drives = drivesFolder();
    const std::u16string_view rest = normalized.substr(2);
    // ASCII names, the usual case, take one byte each: at most one more
    // for the drive and one for a name right after it.
    std::string out(drives.size() + 2 + rest.size(), '\0');
    char* w = std::copy(drives.begin(), drives.end(), out.data());
    const char16_t drive = normalized[0];
    *w++ = static_cast<char>(drive >= u'A' && drive <= u'Z' ? drive + 32 : drive);
    bool inName = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char16_t c = rest[i];
        if (isSep(c)) {
            inName = false;
            continue;
        }
        if (!inName) {
            *w++ = '/';
            inName = true;
        }
        if (c >= 0x80) {
            // The rest of the path through the full conversion (surrogate pairs).
            out.resize(static_cast<std::size_t>(w - out.data()));
            for (bool sameName = true;; sameName = false) {
                std::size_t end = i;
                while (end < rest.size() && !isSep(rest[end]))
                    ++end;
                if (end > i) {
                    if (!sameName)
                        out += '/';
                    appendUtf8(out, rest.substr(i, end - i));
                }
                if (end >= rest.size())
                    return out;
                i = end + 1;
            }
        }
        *w++ = static_cast<char>(c);
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
}

// The last name of a normalized path; empty for a drive's root.
std::u16string_view lastName(std::u16string_view normalized) {
    std::size_t end = normalized.size();
    while (end > 2 && isSep(normalized[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 2 && !isSep(normalized[start - 1]))
        --start;
    return normalized.substr(start, end - start);
}

// Opens a host path with no link anywhere on the way: one lookup by the
// kernel, which refuses links, instead of a walk folder by folder.
long openWithoutLinks(const std::string& host, std::uint64_t flags) {
    open_how how{};
    how.flags = flags | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return ::syscall(SYS_openat2, AT_FDCWD, host.c_str(), &how, sizeof how);
}

// Whether the host path exists, with no link anywhere on the way, and what
// is there when `st` asks. `missing` tells a path that does not exist from
// one the kernel refused.
bool existsWithoutLinks(const std::string& host, struct stat* st, bool& missing) {
    long fd = openWithoutLinks(host, O_PATH);
    if (fd < 0) {
        missing = errno == ENOENT;
        return false;
    }
    missing = false;
    const bool seen = !st || ::fstat(static_cast<int>(fd), st) == 0;
    ::close(static_cast<int>(fd));
    return seen;
}

// Whether the machine's file system lists a folder the way local file
// systems do: each getdents64 call fills the buffer until the folder ends, so
// a call that left room for another entry has listed the rest. Network and
// user-space file systems may answer in pieces; there the end is asked for.
std::atomic<int> g_listsWhole{-1}; // -1: not known yet
const int g_listsWholeResetHook = AddMachineResetHook([] { g_listsWhole.store(-1); });

bool listsWholeFolder(int dir) {
    int known = g_listsWhole.load(std::memory_order_relaxed);
    if (known < 0) {
        struct statfs fs {};
        const bool local =
            ::fstatfs(dir, &fs) == 0 &&
            (fs.f_type == EXT4_SUPER_MAGIC || fs.f_type == TMPFS_MAGIC || fs.f_type == XFS_SUPER_MAGIC ||
             fs.f_type == BTRFS_SUPER_MAGIC || fs.f_type == OVERLAYFS_SUPER_MAGIC);
        known = local ? 1 : 0;
        g_listsWhole.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

// Room for the longest entry getdents64 can give (a 255-byte name).
constexpr std::size_t kLongestEntry = offsetof(struct dirent64, d_name) + 256 + 8;

// The entry of the open folder `dir` that equals `name` without case, if
// any, with its type as the listing gives it (DT_UNKNOWN when it does not).
bool findNameNoCase(int dir, std::u16string_view name, std::string& found, unsigned char& type) {
    bool hit = false;
    files::ListFolder(dir, [&](const char* entry, unsigned char entryType) {
        if (!files::SameNameNoCase(entry, name))
            return true;
        found = entry;
        type = entryType;
        hit = true;
        return false;
    });
    return hit;
}

enum class Lookup { kResolved, kRefused, kWalk };

// The usual case, in few calls: the path exists as written, or its folder
// does and the last name is new or written in another case there. Anything
// else (a folder in another case, a drive not made yet) is left to the walk.
Lookup resolveInPlace(std::u16string_view normalized, std::string& host, struct stat* st, bool* exists,
                      bool* folderSeen, int* openFolder) {
    bool missing = false;
    std::string exact = hostPathAsWritten(normalized);
    if (existsWithoutLinks(exact, st, missing)) {
        if (exists)
            *exists = true;
        host = std::move(exact);
        return Lookup::kResolved;
    }
    const std::u16string_view leaf = lastName(normalized);
    if (!missing || leaf.empty())
        return Lookup::kWalk;
    std::string folder = exact.substr(0, exact.rfind('/'));
    const long dir = openWithoutLinks(folder, O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        if (errno != ENOTDIR)
            return Lookup::kWalk;
        // The folder is a file: nothing can be below it.
        if (exists)
            *exists = false;
        host = std::move(exact);
        return Lookup::kResolved;
    }
    std::string name;
    unsigned char type = DT_UNKNOWN;
    const bool hit = findNameNoCase(static_cast<int>(dir), leaf, name, type);
    Lookup result = Lookup::kResolved;
    if (!hit) {
        if (exists)
            *exists = false;
        if (folderSeen)
            *folderSeen = true;
        host = std::move(exact);
        if (openFolder) {
            *openFolder = static_cast<int>(dir);
            return result;
        }
    } else {
        // The entry's own status, looked at beside the open folder.
        struct stat entry {};
        const bool needStat = st || type == DT_UNKNOWN;
        const bool seen =
            needStat && ::fstatat(static_cast<int>(dir), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
        if (type == DT_LNK || (seen && S_ISLNK(entry.st_mode))) {
            result = Lookup::kRefused;
        } else {
            if (st && seen)
                *st = entry;
            if (exists)
                *exists = !needStat || seen;
            folder += '/';
            folder += name;
            host = std::move(folder);
        }
    }
    ::close(static_cast<int>(dir));
    return result;
}

// Folder by folder from the drive's root: folders named in another case, a
// link on the way, or a drive not made yet. Each step looks beside the folder
// already reached, so no link can be followed between two looks.
bool resolveByWalk(char16_t drive, const Components& components, std::string& host, DWORD& error,
                   struct stat* st, bool* existsOut) {
    std::string cur = hostPathAsWritten(std::u16string{drive, u':'});
    int dir = ::open(cur.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        // A drive not made yet is made now, with a new machine's folders.
        cur = DriveRoot(static_cast<char>(drive)).native();
        dir = ::open(cur.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    bool exists = dir >= 0;
    struct stat seen {};
    std::string name;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::u16string_view comp = components[i];
        name.clear();
        appendUtf8(name, comp);
        if (exists) {
            // The name as written is the usual case and needs no listing of the folder.
            bool found = ::fstatat(dir, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
            if (!found) {
                const int list = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                unsigned char type;
                std::string onDisk;
                if (list >= 0 && findNameNoCase(list, comp, onDisk, type) &&
                    ::fstatat(dir, onDisk.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0) {
                    found = true;
                    name = std::move(onDisk);
                }
                if (list >= 0)
                    ::close(list);
            }
            if (found && S_ISLNK(seen.st_mode)) {
                ::close(dir);
                error = ERROR_ACCESS_DENIED;
                return false;
            }
            if (!found) {
                exists = false;
            } else if (i + 1 < components.size()) {
                // Only a folder has anything below it.
                const int next =
                    S_ISDIR(seen.st_mode)
                        ? ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                        : -1;
                ::close(dir);
                dir = next;
                exists = next >= 0;
            }
        }
        cur += '/';
        cur += name;
    }
    if (dir >= 0)
        ::close(dir);
    // With no components the drive's folder itself was asked for.
    if (exists && components.empty())
        exists = ::lstat(cur.c_str(), &seen) == 0;
    if (st && exists)
        *st = seen;
    if (existsOut)
        *existsOut = exists;
    host = std::move(cur);
    return true;
}

} // namespace

namespace files {

void ListFolder(int dir, const std::function<bool(const char* name, unsigned char type)>& entry) {
    alignas(struct dirent64) char buffer[16384];
    for (;;) {
        const ssize_t size = ::getdents64(dir, buffer, sizeof buffer);
        if (size <= 0)
            return;
        for (ssize_t at = 0; at < size;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
            if (!entry(e->d_name, e->d_type))
                return;
            at += e->d_reclen;
        }
        if (sizeof buffer - static_cast<std::size_t>(size) >= kLongestEntry && listsWholeFolder(dir))
            return;
    }
}

bool PlainLeafName(std::u16string_view name, std::u16string_view& leaf) {
    if (name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (isSep(c) || badNameChar(c))
            return false;
    while (!name.empty() && (name.back() == u'.' || name.back() == u' '))
        name.remove_suffix(1);
    leaf = name;
    return !leaf.empty();
}

int OpenAsWritten(std::u16string_view normalized, int flags, std::string& host) {
    std::string path = hostPathAsWritten(normalized);
    const long fd = openWithoutLinks(path, static_cast<std::uint64_t>(flags));
    if (fd < 0)
        return -1;
    host = std::move(path);
    return static_cast<int>(fd);
}

int OpenAsWritten(std::u16string_view normalized, int flags, std::filesystem::path& host) {
    std::string text;
    const int fd = OpenAsWritten(normalized, flags, text);
    if (fd >= 0)
        host = std::move(text);
    return fd;
}

// Case-blind compare of a UTF-8 name on disk with a wanted name; ASCII is
// compared in place, anything else through the Windows folding.
bool SameNameNoCase(const char* onDisk, std::u16string_view wanted) {
    std::size_t i = 0;
    for (; onDisk[i] != 0; ++i) {
        const auto c = static_cast<unsigned char>(onDisk[i]);
        if (c >= 0x80)
            return EqualsNoCase(ToUtf16(onDisk), wanted);
        if (i >= wanted.size())
            return false;
        const char16_t w = wanted[i];
        if (w >= 0x80)
            return EqualsNoCase(ToUtf16(onDisk), wanted);
        const auto lower = [](char16_t x) {
            return x >= u'A' && x <= u'Z' ? static_cast<char16_t>(x + 32) : x;
        };
        if (lower(c) != lower(w))
            return false;
    }
    return i == wanted.size();
}

bool ResolveNormalized(std::u16string_view normalized, std::filesystem::path& host, DWORD& error,
                       struct stat* st, bool* exists, bool* folderSeen, int* openFolder) {
    std::string text;
    if (!ResolveNormalized(normalized, text, error, st, exists, folderSeen, openFolder))
        return false;
    host = std::move(text);
    return true;
}

bool ResolveNormalized(std::u16string_view normalized, std::string& host, DWORD& error, struct stat* st,
                       bool* exists, bool* folderSeen, int* openFolder) {
    if (folderSeen)
        *folderSeen = false;
    if (openFolder)
        *openFolder = -1;
    switch (resolveInPlace(normalized, host, st, exists, folderSeen, openFolder)) {
    case Lookup::kResolved:
        return true;
    case Lookup::kRefused:
        error = ERROR_ACCESS_DENIED;
        return false;
    case Lookup::kWalk:
        break;
    }
    return resolveByWalk(normalized[0], splitComponents(normalized.substr(2)), host, error, st, exists);
}

} // namespace files

bool ResolveWindowsPath(std::u16string_view path, std::filesystem::path& host, DWORD& error) {
    std::u16string norm;
    if (!NormalizeWindowsPath(path, norm, error))
        return false;
    return files::ResolveNormalized(norm, host, error, nullptr, nullptr);
}

std::filesystem::path HostPath(std::u16string_view windowsPath) {
    std::filesystem::path host;
    DWORD err;
    if (!ResolveWindowsPath(windowsPath, host, err))
        return {};
    return host;
}

std::u16string WindowsPathOf(const std::filesystem::path& host) {
    auto fsRoot = (MachineRoot() / "fs").lexically_normal();
    auto rel = host.lexically_normal().lexically_relative(fsRoot);
    if (rel.empty() || rel.native().starts_with(".."))
        return {};
    auto it = rel.begin();
    std::string drive = it->string();
    if (drive.size() != 1)
        return {};
    std::u16string out;
    out += static_cast<char16_t>(drive[0] >= 'a' ? drive[0] - 32 : drive[0]);
    out += u":\\";
    bool first = true;
    for (++it; it != rel.end(); ++it) {
        if (it->empty())
            continue;
        if (!first)
            out += u'\\';
        out += ToUtf16(it->string());
        first = false;
    }
    return out;
}

} // namespace platform
