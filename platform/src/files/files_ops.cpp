// Deleting, copying and moving files; creating and removing folders.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files_internal.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "processes/process_internal.h"

using namespace platform::files;

namespace {

// Resolves a name and looks at what is there.
bool resolveTarget(LPCWSTR name, Resolved& target) {
    DWORD error;
    if (!Resolve(name, target, error))
        return Fail(error, false);
    return true;
}

// A target that must exist already.
bool resolveExisting(LPCWSTR name, Resolved& target) {
    if (!resolveTarget(name, target))
        return false;
    if (!target.exists)
        return Fail(MissingError(target), false);
    return true;
}

// The file to copy. Opened for reading as it is looked up when its name is
// written as on disk, and that open then serves the copy; else resolved as
// any name.
bool resolveSource(LPCWSTR name, Resolved& file, SharedOpen& source) {
    std::u16string normalized;
    DWORD error;
    if (!Normalize(name, normalized, error))
        return Fail(error, false);
    if (!platform::ReservedDeviceName(normalized).empty())
        return Fail(ERROR_ACCESS_DENIED, false);
    if (const int fd = OpenAsWritten(normalized, O_RDONLY | O_NONBLOCK, file.host); fd >= 0) {
        source.Hold(fd);
        file.exists = ::fstat(fd, &file.st) == 0;
        if (file.exists)
            return true;
    }
    if (!ResolveNormalized(normalized, file.host, error, &file.st, &file.exists, &file.folderSeen))
        return Fail(error, false);
    if (!file.exists)
        return Fail(MissingError(file), false);
    return true;
}

bool parentIsFolder(const std::filesystem::path& host) {
    struct stat st;
    return Stat(host.parent_path(), st) && S_ISDIR(st.st_mode);
}

// The parts that copies onto `target` left when their process ended before
// the copy was whole ("<target>.~copy<pid>_<n>", see CopyFileW) go: on
// Windows such a part is the target itself, under its own name. Whether
// there was one.
bool removeDeadCopyParts(const std::filesystem::path& target) {
    const std::string prefix = target.filename().string() + ".~copy";
    bool removed = false;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && !platform::detail::HostStartTime(static_cast<pid_t>(pid)))
            removed |= ::unlink(it->path().c_str()) == 0;
    }
    return removed;
}

// The last component of a Windows name as the caller spelled it.
std::u16string givenLeafName(LPCWSTR name) {
    std::u16string normalized;
    DWORD error;
    if (!platform::NormalizeWindowsPath(Arg(name), normalized, error))
        return {};
    return normalized.substr(normalized.find_last_of(u'\\') + 1);
}

} // namespace

BOOL DeleteFileW(LPCWSTR fileName) {
    Resolved named;
    const bool partsRemoved = resolveTarget(fileName, named) && removeDeadCopyParts(named.host);
    Resolved file;
    if (!resolveExisting(fileName, file))
        return partsRemoved ? TRUE : FALSE;
    if (S_ISDIR(file.st.st_mode) || IsReadOnly(file.st))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    // A running program's file is in use until the program ends. Only
    // executable files can be one, which spares the look at the process table.
    if ((file.st.st_mode & S_IXUSR) &&
        platform::detail::IsProgramOfLiveProcess(file.st.st_dev, file.st.st_ino))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    // The name goes at once; handles still open (all sharing delete) keep working.
    SharingGuard guard;
    if (DWORD shared = CheckDeleteShare(file.host); shared != ERROR_SUCCESS)
        return Fail(shared, FALSE);
    if (::unlink(file.host.c_str()) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
    std::u16string name = Arg(fileName);
    return DeleteFileW(fileName ? name.c_str() : nullptr);
}

// Writes `from` into `to` from where both stand: the `size` bytes the file
// had when looked at, or up to its end when it shrank or was empty then.
bool copyContent(int from, int to, off_t size) {
    for (off_t left = size;;) {
        const std::size_t chunk = left > 0 ? static_cast<std::size_t>(left) : std::size_t{1} << 30;
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, chunk, 0);
        if (n == 0)
            return true;
        if (n > 0) {
            left -= n;
            if (left == 0)
                return true;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        break; // not between these two files: plain reads and writes
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
    }
}

BOOL CopyFileW(LPCWSTR existingFile, LPCWSTR newFile, BOOL failIfExists) {
    Resolved from, to;
    SharedOpen source, target;
    if (!resolveSource(existingFile, from, source) || !resolveTarget(newFile, to))
        return FALSE;
    if (S_ISDIR(from.st.st_mode))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (to.exists) {
        if (from.st.st_dev == to.st.st_dev && from.st.st_ino == to.st.st_ino)
            return Fail(ERROR_SHARING_VIOLATION, FALSE);
        if (failIfExists)
            return Fail(ERROR_FILE_EXISTS, FALSE);
        if (S_ISDIR(to.st.st_mode) || IsReadOnly(to.st))
            return Fail(ERROR_ACCESS_DENIED, FALSE);
    }
    // Only plain files are copied, onto plain files.
    if (!S_ISREG(from.st.st_mode) || (to.exists && !S_ISREG(to.st.st_mode)))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    // Held as Windows holds them while copying: the source read, sharing
    // reading; the target written, sharing nothing. The source is read
    // through the open that holds it.
    {
        SharingGuard guard;
        DWORD shared = source.Claim(from.host, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
        if (shared == ERROR_SUCCESS && to.exists)
            shared = target.Claim(to.host, GENERIC_WRITE | DELETE, 0);
        if (shared != ERROR_SUCCESS)
            return Fail(shared, FALSE);
    }
    // The copy is written beside the target under a name of its own and
    // takes the target's name only once whole: a copy that fails (a full
    // disk) leaves the old target as it was and no part of the new one. A
    // part an ended process left goes first.
    removeDeadCopyParts(to.host);
    std::filesystem::path partial;
    int out = -1;
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        partial = to.host;
        partial += ".~copy" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
        out = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0200);
        if (out < 0 && errno != EEXIST)
            return Fail(CreateError(errno, false), FALSE);
    }
    if (out < 0)
        return Fail(ERROR_FILE_EXISTS, FALSE);
    // The copy keeps the source's attributes and is marked for archiving;
    // its mode is set before any data goes in.
    const mode_t mode = ModeWithAttributes(from.st, AttributesOf(from.st) | FILE_ATTRIBUTE_ARCHIVE);
    bool copied = ::fchmod(out, mode) == 0 && copyContent(source.Descriptor(), out, from.st.st_size);
    int err = errno;
    if (::close(out) != 0 && copied) {
        copied = false;
        err = errno;
    }
    if (copied && ::rename(partial.c_str(), to.host.c_str()) != 0) {
        copied = false;
        err = errno;
    }
    if (!copied) {
        ::unlink(partial.c_str());
        return Fail(ErrorFromErrno(err), FALSE);
    }
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existingFile, LPCWSTR newFile, DWORD flags) {
    // Moves that wait for a restart are not played.
    if (!newFile)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    Resolved from, to;
    if (!resolveExisting(existingFile, from) || !resolveTarget(newFile, to))
        return FALSE;
    if (to.exists && from.st.st_dev == to.st.st_dev && from.st.st_ino == to.st.st_ino) {
        // The same object under another spelling: a change of letter case only.
        std::u16string leaf = givenLeafName(newFile);
        to.host = from.host.parent_path() / platform::ToUtf8(leaf);
    } else if (to.exists) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING))
            return Fail(ERROR_ALREADY_EXISTS, FALSE);
        if (S_ISDIR(to.st.st_mode) || S_ISDIR(from.st.st_mode) || IsReadOnly(to.st))
            return Fail(ERROR_ACCESS_DENIED, FALSE);
    } else if (!parentIsFolder(to.host)) {
        return Fail(ERROR_PATH_NOT_FOUND, FALSE);
    }
    // Both the file moved and the one it replaces must allow deleting.
    SharingGuard guard;
    DWORD shared = CheckDeleteShare(from.host);
    if (shared == ERROR_SUCCESS && to.exists && to.host != from.host)
        shared = CheckDeleteShare(to.host);
    if (shared != ERROR_SUCCESS)
        return Fail(shared, FALSE);
    if (::rename(from.host.c_str(), to.host.c_str()) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
    std::u16string normalized;
    DWORD error;
    if (!Normalize(pathName, normalized, error))
        return Fail(error, FALSE);
    // A folder leaves room for an 8.3 name inside it: MAX_PATH - 12.
    if (!platform::HasLongPathPrefix(Arg(pathName)) && normalized.size() >= MAX_PATH - 12)
        return Fail(ERROR_FILENAME_EXCED_RANGE, FALSE);
    if (!platform::ReservedDeviceName(normalized).empty())
        return Fail(ERROR_ACCESS_DENIED, FALSE); // a device is never a folder
    // A name taken in any case was found by the look-up; else the folder is
    // made in the folder the look-up opened, or by its path when the look-up
    // could not open it (a missing folder above then fails the same way).
    std::filesystem::path host;
    bool exists = false;
    int folder = -1;
    if (!ResolveNormalized(normalized, host, error, nullptr, &exists, nullptr, &folder))
        return Fail(error, FALSE);
    if (exists)
        return Fail(ERROR_ALREADY_EXISTS, FALSE);
    const int made =
        folder >= 0 ? ::mkdirat(folder, host.filename().c_str(), 0755) : ::mkdir(host.c_str(), 0755);
    const int err = errno;
    if (folder >= 0)
        ::close(folder);
    if (made != 0)
        return Fail(err == EEXIST ? ERROR_ALREADY_EXISTS : CreateError(err, false), FALSE);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security) {
    std::u16string name = Arg(pathName);
    return CreateDirectoryW(pathName ? name.c_str() : nullptr, security);
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
    Resolved dir;
    if (!resolveExisting(pathName, dir))
        return FALSE;
    if (!S_ISDIR(dir.st.st_mode))
        return Fail(ERROR_DIRECTORY, FALSE);
    if (IsReadOnly(dir.st))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (::rmdir(dir.host.c_str()) != 0)
        return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno), FALSE);
    return TRUE;
}
