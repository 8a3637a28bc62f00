// 8-bit text in the Windows code pages (the ANSI pages 1250 to 1258, 932,
// 936, 949 and 950, OEM 437, UTF-8, and the ISO, KOI8, EUC-JP, GB18030 and
// ASCII pages that files declare), converted through iconv; and the 7-bit
// pages that mail declares: ISO-2022-JP (50220), ISO-2022-KR (50225), UTF-7
// and HZ-GB-2312 (52936, read only).
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u
#define WC_ERR_INVALID_CHARS 0x00000080u

#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

namespace platform {

// Conversions with the machine's ANSI code page (GetACP), as the "A" functions do.
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);

} // namespace platform

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR out, int outChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int chars, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault);
