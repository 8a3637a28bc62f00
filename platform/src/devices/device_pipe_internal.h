// What the file functions ask of the device pipes: opening a served
// interface path and the I/O on its handles.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace platform::devices {

// A handle on the pipe of a served interface path, or nullopt when no one
// serves the name (it is then opened as a file).
std::optional<HANDLE> OpenDevicePipe(LPCWSTR name, bool canRead, bool canWrite, bool overlapped);

// ReadFile and WriteFile on a pipe handle; nullopt for any other handle.
std::optional<BOOL> ReadDevicePipe(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped);
std::optional<BOOL> WriteDevicePipe(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD done,
                                    LPOVERLAPPED overlapped);

} // namespace platform::devices
