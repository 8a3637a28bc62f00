// Windows paths of the machine mapped onto its folder. Every component is
// matched without case, as Windows does; nothing can leave the machine
// (".." above a drive root stays at the root; symbolic links and device or
// network paths are refused).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace platform {

// "C:\Dir\file" from any accepted form: relative to the process's current
// directory, '/' or doubled separators, "." and ".." resolved.
// Returns false with `error` set (ERROR_INVALID_NAME, ERROR_BAD_NETPATH,
// ERROR_PATH_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE) when the path is not acceptable.
bool NormalizeWindowsPath(std::u16string_view path, std::u16string& normalized, DWORD& error);

// Whether the path starts with "\\?\", which lifts the MAX_PATH limit.
bool HasLongPathPrefix(std::u16string_view path);

// The reserved device a path names ("CON", "PRN", "AUX", "NUL", "COM1"-"COM9",
// "LPT1"-"LPT9"), upper case, or empty. Its last component decides, in any
// folder and with any extension: "C:\\Temp\\nul.txt" is NUL.
std::u16string ReservedDeviceName(std::u16string_view path);

// The host path for a Windows path. Existing components take the case they
// have on disk; missing ones keep the given case. Links are refused.
bool ResolveWindowsPath(std::u16string_view path, std::filesystem::path& host, DWORD& error);

// Convenience for code and tests that only need the host path; empty on failure.
std::filesystem::path HostPath(std::u16string_view windowsPath);

// The Windows path of a host path inside the machine folder; empty when outside.
std::u16string WindowsPathOf(const std::filesystem::path& host);

// Per-process current directory (a Windows path); children inherit it.
std::u16string CurrentDirectory();
bool SetCurrentDirectoryPath(std::u16string_view path, DWORD& error);

} // namespace platform
