// Libraries of the machine. A code library is a Linux shared object lying
// under its Windows name (PrintRender.dll); loading it runs its entry point
// (DllMain, else DllEntryPoint) with DLL_PROCESS_ATTACH on the first load and
// DLL_PROCESS_DETACH when the last reference is freed. A resource-only
// library is a PE file with resources and no code. A data-file load only
// reads the file's resources and never runs code.
#pragma once

#include <string_view>

#include "platform/win_errors.h"
#include "platform/win_types.h"

#ifndef ERROR_DLL_INIT_FAILED
#define ERROR_DLL_INIT_FAILED 1114L
#endif

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

using FARPROC = INT_PTR (*)();
// The entry point a code library may export.
using DllEntryProc = BOOL (*)(HINSTANCE module, DWORD reason, LPVOID reserved);

HMODULE LoadLibraryW(LPCWSTR fileName);
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Null: the program's own module. Data-file loads are not found by name.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

namespace platform {

// Takes one of Windows' own libraries (`proc` empty) or one call it exports
// off the machine, as on a system without that component or with an older
// one; `removed` false puts it back. False when the machine cannot be written.
bool SetSystemLibraryRemoved(std::u16string_view library, std::string_view proc, bool removed);

} // namespace platform
