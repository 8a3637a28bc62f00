// Small operating-system helpers shared by the device mode and the pages:
// Windows version class, OEM text, the plug-in's folder, the calling program,
// the user-name suffix of printer data values and PRINTER_INFO_2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sized_record.h"
#include "platform/win_types.h"

inline constexpr std::size_t kUserNameSuffixChars = 32; // 31 characters and a zero

// 0 unless the major version is 6; 1 for 6.0; 2 for 6.1 and later 6.x.
int GetOsVersionClass();
// The text in the OEM code page, terminator included; FALSE when `out`
// (of `outBytes`) cannot hold it.
BOOL WideToOem(char* out, int outBytes, LPCWSTR text);
// Cuts the path behind its last "\" or "/" (the separator stays); a path
// without either becomes empty.
void CutFileName(WCHAR* path);
std::u16string CutFileName(std::u16string_view path);
// The folder of the plug-in's own file, ending in its separator; empty when
// the module path cannot be read.
std::u16string PluginFolder();
// TRUE when the calling process's program file name (without folder) equals
// `fileName` without regard to case.
BOOL IsCallingProgram(LPCWSTR fileName);
// The calling user's logon name, at most 31 characters; empty when it cannot
// be read.
void GetUserNameSuffix(WCHAR (&out)[kUserNameSuffixChars]);
std::u16string UserNameSuffix();
// PRINTER_INFO_2 of the printer in a block the caller owns (the record at the
// start, its texts behind it); empty on failure, which is written to the
// debugger output.
RecordBlock ReadPrinterInfo2(HANDLE printer);
