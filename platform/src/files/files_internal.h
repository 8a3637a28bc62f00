// Shared pieces of the file family: resolving names, Windows attributes kept
// in Linux mode bits, error mapping and the string-out size protocol.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/win_errors.h"
#include "platform/win_types.h"

namespace platform::files {

// A name given to a file function, resolved to its host path.
// A null name fails with ERROR_PATH_NOT_FOUND.
bool Resolve(LPCWSTR name, std::filesystem::path& host, DWORD& error);

// lstat of a host path; false when nothing is there.
bool Stat(const std::filesystem::path& host, struct stat& st);

// The error for a missing object: ERROR_FILE_NOT_FOUND when its folder
// exists, ERROR_PATH_NOT_FOUND when the folder is missing too.
DWORD MissingError(const std::filesystem::path& host);

// Windows error for a failed Linux call.
DWORD ErrorFromErrno(int err);

DWORD AttributesOf(const struct stat& st);
bool IsReadOnly(const struct stat& st);
// Stores the read-only, hidden and archive attributes in the mode bits.
bool ApplyAttributes(const std::filesystem::path& host, DWORD attributes);

// Wide string out with the usual size protocol: the length without the
// terminator when it fits, else the size needed including the terminator.
DWORD CopyOut(std::u16string_view text, LPWSTR buffer, DWORD size);
// The same for 8-bit text (converted with the ANSI code page by the caller).
DWORD CopyOut(std::string_view text, LPSTR buffer, DWORD size);

// Text of a nullable wide/ANSI argument.
std::u16string Arg(LPCWSTR text);
std::u16string Arg(LPCSTR text);

// Sets the last error and returns `result`, for one-line failure returns.
template <class T> T Fail(DWORD error, T result) {
    SetLastError(error);
    return result;
}

} // namespace platform::files
