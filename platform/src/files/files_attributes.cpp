/*
 * Maps Windows path names and file attributes onto host files and translates host results back
 * into Windows terms. A name is normalized and checked for reserved device names, then resolved to
 * a host path together with its stat data and whether it exists. Host errno values and stat modes
 * become Windows error codes and attribute bits. Read-only is stored as the absence of every write
 * bit, hidden as the sticky bit, and archive as a clear setgid bit on non-directories.
 * GetFileAttributesW and SetFileAttributesW resolve, then report a missing target's error, then
 * read or change the mode.
 */
#include <cerrno>
#include <cstring>

#include "files_internal.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform::files {

// A null name is reported as a missing path. The MAX_PATH limit applies to the normalized length:
// 260 characters fail while 259 pass.
bool Normalize(LPCWSTR name, std::u16string& normalized, DWORD& error) {
    if (!name) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    std::u16string_view given(name, WideLength(name));
    if (!NormalizeWindowsPath(given, normalized, error))
        return false;
    // Without "\\?\" Windows parses paths into a MAX_PATH buffer.
    if (!HasLongPathPrefix(given) && normalized.size() >= MAX_PATH) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    return true;
}

bool Resolve(LPCWSTR name, std::filesystem::path& host, DWORD& error) {
    std::u16string normalized;
    if (!Normalize(name, normalized, error))
        return false;
    // A reserved device name anywhere in the normalized path is refused before the host is
    // touched.
    if (!ReservedDeviceName(normalized).empty()) {
        error = ERROR_ACCESS_DENIED; // a device is never a file or folder
        return false;
    }
    return ResolveNormalized(normalized, host, error, nullptr, nullptr);
}

namespace {

// Shared by Resolved and ResolvedText; fills the host path, stat data, existence and folderSeen.
template <class Host>
bool resolveNormalizedName(std::u16string_view normalized, BasicResolved<Host>& target, DWORD& error) {
    if (!ReservedDeviceName(normalized).empty()) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    return ResolveNormalized(normalized, target.host, error, &target.st, &target.exists, &target.folderSeen);
}

template <class Host> bool resolve(LPCWSTR name, BasicResolved<Host>& target, DWORD& error) {
    std::u16string normalized;
    return Normalize(name, normalized, error) && resolveNormalizedName(normalized, target, error);
}

} // namespace

bool ResolveNormalizedName(std::u16string_view normalized, Resolved& target, DWORD& error) {
    return resolveNormalizedName(normalized, target, error);
}

bool ResolveNormalizedName(std::u16string_view normalized, ResolvedText& target, DWORD& error) {
    return resolveNormalizedName(normalized, target, error);
}

bool Resolve(LPCWSTR name, Resolved& target, DWORD& error) {
    return resolve(name, target, error);
}

bool Resolve(LPCWSTR name, ResolvedText& target, DWORD& error) {
    return resolve(name, target, error);
}

bool Stat(const std::filesystem::path& host, struct stat& st) {
    return ::lstat(host.c_str(), &st) == 0;
}

// A parent that is an existing directory means only the file is missing. Because Stat uses lstat,
// a parent that is a link counts as missing.
DWORD MissingError(const std::filesystem::path& host) {
    struct stat st;
    if (Stat(host.parent_path(), st) && S_ISDIR(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

// When the resolver already saw the folder, no extra stat is needed.
DWORD MissingError(const Resolved& target) {
    return target.folderSeen ? ERROR_FILE_NOT_FOUND : MissingError(target.host);
}

DWORD MissingError(const ResolvedText& target) {
    return target.folderSeen ? ERROR_FILE_NOT_FOUND : MissingError(std::filesystem::path(target.host));
}

DWORD ErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
        return ERROR_WRITE_FAULT;
    default: // EACCES, EPERM, EROFS, EISDIR, ELOOP, EXDEV...
        return ERROR_ACCESS_DENIED;
    }
}

// For a target that did not exist, ENOENT or ENOTDIR means a folder on the way is missing.
DWORD CreateError(int err, bool existed) {
    if (!existed && (err == ENOENT || err == ENOTDIR))
        return ERROR_PATH_NOT_FOUND;
    return ErrorFromErrno(err);
}

// Read-only means no write bit for owner, group or others.
bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & 0222) == 0;
}

// A file with mode 0644 gives ARCHIVE, and one with 02444 gives READONLY. NORMAL is returned only
// when no other bit applies.
DWORD AttributesOf(const struct stat& st) {
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(st.st_mode & S_ISGID))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnly(st))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (st.st_mode & S_ISVTX)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool ApplyAttributes(const std::filesystem::path& host, DWORD attributes) {
    struct stat st;
    return Stat(host, st) && ApplyAttributes(host.c_str(), st, attributes);
}

mode_t ModeWithAttributes(const struct stat& st, DWORD attributes) {
    // Keeps only the permission and special bits.
    mode_t mode = st.st_mode & 07777;
    // Clearing read-only on a mode with no write bits adds only the owner's write bit; existing
    // write bits stay as they are.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(0222);
    else if ((mode & 0222) == 0)
        mode |= S_IWUSR;
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        mode |= S_ISVTX;
    else
        mode &= ~static_cast<mode_t>(S_ISVTX);
    // On directories the setgid bit is kept as it was; only non-directories carry the archive
    // state.
    if (!S_ISDIR(st.st_mode)) {
        if (attributes & FILE_ATTRIBUTE_ARCHIVE)
            mode &= ~static_cast<mode_t>(S_ISGID);
        else
            mode |= S_ISGID;
    }
    return mode;
}

bool ApplyAttributes(const char* host, const struct stat& st, DWORD attributes) {
    const mode_t mode = ModeWithAttributes(st, attributes);
    // chmod is skipped when the mode would not change.
    return mode == (st.st_mode & 07777) || ::chmod(host, mode) == 0;
}

bool ApplyAttributes(int fd, DWORD attributes) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    const mode_t mode = ModeWithAttributes(st, attributes);
    return mode == (st.st_mode & 07777) || ::fchmod(fd, mode) == 0;
}

// A null or too small buffer returns the size needed including the terminator. For "abc", size 3
// returns 4 and size 4 copies and returns 3.
DWORD CopyOut(std::u16string_view text, LPWSTR buffer, DWORD size) {
    if (!buffer || text.size() >= size)
        return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

DWORD CopyOut(std::string_view text, LPSTR buffer, DWORD size) {
    if (!buffer || text.size() >= size)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

// A null argument becomes an empty string.
std::u16string Arg(LPCWSTR text) {
    return text ? std::u16string(text, WideLength(text)) : std::u16string();
}
std::u16string Arg(LPCSTR text) {
    return text ? AnsiToWide(text) : std::u16string();
}

} // namespace platform::files

using namespace platform::files;

// Resolve failures keep their own error; an absent target gets MissingError's answer.
DWORD GetFileAttributesW(LPCWSTR fileName) {
    ResolvedText file;
    DWORD error;
    if (!Resolve(fileName, file, error)) {
        SetLastError(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!file.exists) {
        SetLastError(MissingError(file));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(file.st);
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
    ResolvedText file;
    DWORD error;
    if (!Resolve(fileName, file, error)) {
        SetLastError(error);
        return FALSE;
    }
    if (!file.exists) {
        SetLastError(MissingError(file));
        return FALSE;
    }
    // Failures from chmod are reported through the errno translation.
    if (!ApplyAttributes(file.host.c_str(), file.st, attributes)) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
