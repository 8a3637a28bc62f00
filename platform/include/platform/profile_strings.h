// Reading INI and INF files the way Windows' profile functions do: UTF-16LE
// files with a byte-order mark or ANSI ones, section and key names without
// case, ';' comment lines, a value's surrounding quotes removed.
// A file name without a folder is looked up in the Windows folder.
#pragma once

#include "platform/win_types.h"

// The value of `key` in `section`, else `defaultValue` (its trailing blanks
// removed). A null key lists the section's keys, a null section lists the
// sections, each name zero-terminated and the list ended by a second zero.
// A buffer too small gets a truncated, terminated text and the result is
// size - 1 (size - 2 for lists).
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned, DWORD size,
                               LPCWSTR fileName);
// The value as a number (decimal, or hexadecimal after "0x"), else `defaultValue`.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
