// Shared pieces of the file family: resolving names, Windows attributes kept
// in Linux mode bits, error mapping and the string-out size protocol.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/win_errors.h"
#include "platform/win_types.h"

namespace platform::files {

// Longest path a file call takes at all: the kernel's limit on a name,
// less the terminator.
inline constexpr std::size_t kMaxLongPath = 32767;

// A name given to a file function as a full Windows path. A null name, and
// one of MAX_PATH characters or more without the "\\?\" prefix, fail with
// ERROR_PATH_NOT_FOUND.
bool Normalize(LPCWSTR name, std::u16string& normalized, DWORD& error);
// The same, resolved to its host path. Reserved device names fail with
// ERROR_ACCESS_DENIED.
bool Resolve(LPCWSTR name, std::filesystem::path& host, DWORD& error);

// A name resolved together with what is there: the look-up that finds it
// tells its status (that of the object itself, never through a link).
template <class Host> struct BasicResolved {
    Host host;
    struct stat st {};
    bool exists = false;
    // For a missing object: its folder was seen to be a folder.
    bool folderSeen = false;
};
using Resolved = BasicResolved<std::filesystem::path>;
// The same with the host path as text, for calls that only look at what is
// there or hand the path to a system call (a path object splits it into
// components).
using ResolvedText = BasicResolved<std::string>;
bool Resolve(LPCWSTR name, Resolved& target, DWORD& error);
bool Resolve(LPCWSTR name, ResolvedText& target, DWORD& error);
// The same for a name already normalized (and so within its length limits).
bool ResolveNormalizedName(std::u16string_view normalized, Resolved& target, DWORD& error);
bool ResolveNormalizedName(std::u16string_view normalized, ResolvedText& target, DWORD& error);

// ResolveWindowsPath for a normalized path; `st` and `exists`, when given,
// receive what the look-up saw at the path, and `folderSeen` whether, for a
// missing object, the look-up saw its folder (false when it could not tell).
// `openFolder`, when given, receives that folder still open (for the caller
// to close), or -1.
bool ResolveNormalized(std::u16string_view normalized, std::filesystem::path& host, DWORD& error,
                       struct stat* st, bool* exists, bool* folderSeen = nullptr, int* openFolder = nullptr);
bool ResolveNormalized(std::u16string_view normalized, std::string& host, DWORD& error, struct stat* st,
                       bool* exists, bool* folderSeen = nullptr, int* openFolder = nullptr);

// A name given as one component below a folder, as NormalizeWindowsPath
// takes it there: trailing dots and blanks dropped. False for anything
// else (separators, "." or "..", characters Windows refuses, nothing left),
// which only the whole path's normalization can tell.
bool PlainLeafName(std::u16string_view name, std::u16string_view& leaf);

// Opens a normalized path as written with open(2) `flags`, with no link
// anywhere on the way; -1 when that fails (another case, a link, another
// kind of object: the resolver then tells what is there).
int OpenAsWritten(std::u16string_view normalized, int flags, std::filesystem::path& host);
// The same with the host path as text, for callers that only hand it to
// system calls (a path object splits it into components).
int OpenAsWritten(std::u16string_view normalized, int flags, std::string& host);
// The same for listing a folder.
template <class Host> int OpenFolderAsWritten(std::u16string_view normalized, Host& host) {
    return OpenAsWritten(normalized, O_RDONLY | O_DIRECTORY, host);
}
// Calls `entry` with each name of the open folder ("." and ".." among them)
// and its type as listed (DT_UNKNOWN when the listing does not tell), until
// it returns false.
void ListFolder(int dir, const std::function<bool(const char* name, unsigned char type)>& entry);

// Whether a UTF-8 name on disk equals `wanted` without case.
bool SameNameNoCase(const char* onDisk, std::u16string_view wanted);

// lstat of a host path; false when nothing is there.
bool Stat(const std::filesystem::path& host, struct stat& st);

// The error for a missing object: ERROR_FILE_NOT_FOUND when its folder
// exists, ERROR_PATH_NOT_FOUND when the folder is missing too.
DWORD MissingError(const std::filesystem::path& host);
// The same for a resolved missing object, asking the disk only when the
// look-up did not see its folder.
DWORD MissingError(const Resolved& target);
DWORD MissingError(const ResolvedText& target);

// Windows error for a failed Linux call.
DWORD ErrorFromErrno(int err);
// The same for an open that creates the file when `existed` is false: a
// missing folder, or a file where a folder should be, is
// ERROR_PATH_NOT_FOUND.
DWORD CreateError(int err, bool existed);

DWORD AttributesOf(const struct stat& st);
bool IsReadOnly(const struct stat& st);
// Stores the read-only, hidden and archive attributes in the mode bits.
bool ApplyAttributes(const std::filesystem::path& host, DWORD attributes);
// The same for a file whose status is at hand.
bool ApplyAttributes(const char* host, const struct stat& st, DWORD attributes);
// The same for an open file.
bool ApplyAttributes(int fd, DWORD attributes);
// The mode bits of the file with `st` once it carries `attributes`.
mode_t ModeWithAttributes(const struct stat& st, DWORD attributes);

// Wide string out with the usual size protocol: the length without the
// terminator when it fits, else the size needed including the terminator.
DWORD CopyOut(std::u16string_view text, LPWSTR buffer, DWORD size);
// The same for 8-bit text (converted with the ANSI code page by the caller).
DWORD CopyOut(std::string_view text, LPSTR buffer, DWORD size);

// Text of a nullable wide/ANSI argument.
std::u16string Arg(LPCWSTR text);
std::u16string Arg(LPCSTR text);

// Holds the machine-wide lock under which an open is checked against the
// share modes of every open of the machine and recorded, or a file is
// deleted or renamed after its check.
class SharingGuard {
  public:
    SharingGuard();
    ~SharingGuard();
    SharingGuard(const SharingGuard&) = delete;
    SharingGuard& operator=(const SharingGuard&) = delete;

  private:
    int fd_ = -1;
};

// Whether an open with `access` takes part in share checks at all (opens
// for attributes only do not).
bool TakesPartInSharing(DWORD access);
// Checks a new open of the file behind `fd` against every other open on the
// machine and records it on `fd`, for as long as `fd` stays open.
// ERROR_SHARING_VIOLATION when the two collide. Call under a SharingGuard.
DWORD ClaimShare(int fd, DWORD access, DWORD share);
// An open of a file made only to take part in share checks while the
// platform works on the file by its host path (copying it).
class SharedOpen {
  public:
    SharedOpen() = default;
    ~SharedOpen();
    SharedOpen(const SharedOpen&) = delete;
    SharedOpen& operator=(const SharedOpen&) = delete;
    // Opens the file, unless it holds an open already, and claims `access`
    // with `share` (see ClaimShare).
    DWORD Claim(const std::filesystem::path& host, DWORD access, DWORD share);
    // Takes an open of the file (read-only, not following links) made by
    // the caller, for Claim to use.
    void Hold(int fd) { fd_ = fd; }
    // The open itself (read-only), -1 before a successful Claim.
    int Descriptor() const { return fd_; }

  private:
    int fd_ = -1;
};

// ERROR_SHARING_VIOLATION when an open of the file refuses deleters (delete
// and rename need FILE_SHARE_DELETE of every open). Call under a SharingGuard.
DWORD CheckDeleteShare(const std::filesystem::path& host);

// Sets the last error and returns `result`, for one-line failure returns.
template <class T> T Fail(DWORD error, T result) {
    SetLastError(error);
    return result;
}

} // namespace platform::files
