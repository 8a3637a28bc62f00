// Known folders and the Windows environment of the machine.
//
// Both follow the standard Windows 10 layout for the machine's user and
// processor (machine_settings.h): "C:\Users\<user>\AppData\Roaming",
// "C:\ProgramData", "C:\Windows\SysWOW64" on 64-bit machines... The Windows
// environment is the machine's, not the Linux one: variables a process sets
// are kept in its Linux environment as ZERUV_ENV_<NAME>, so the processes it
// starts inherit them.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_STARTMENU 0x000b
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_COMMON_STARTMENU 0x0016
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028
#define CSIDL_SYSTEMX86 0x0029
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

namespace platform {

// "C:\Users\<user name>" of the machine's current user.
std::u16string UserProfileDir();

// The Windows path of a known folder (CSIDL without flags), whether it exists
// or not; false for a folder this machine does not know.
bool KnownFolderPath(int csidl, std::u16string& path);

// A variable of the machine's Windows environment; false when it is not set.
bool GetWindowsEnvironmentVariable(std::u16string_view name, std::u16string& value);

} // namespace platform

// S_OK with the path; E_FAIL when the folder does not exist and
// CSIDL_FLAG_CREATE is not given; E_INVALIDARG for an unknown CSIDL.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
