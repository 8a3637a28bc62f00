// What Windows keeps about the machine and its user that the package reads:
// languages, country, code pages, OS version, names. Stored in the machine
// folder ("machine.conf"); tests change them with SetMachineSettings.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace platform {

struct MachineSettings {
    LANGID userLanguage = 0x0409;   // GetUserDefaultUILanguage / GetUserDefaultLangID
    LANGID systemLanguage = 0x0409; // GetSystemDefaultLangID
    DWORD country = 1;              // telephone country code of the user's locale (1 = United States)
    UINT ansiCodePage = 1252;       // a Windows ANSI code page: 1250 to 1258, 932, 936, 949 or 950
    UINT oemCodePage = 437;
    DWORD osMajor = 10;
    DWORD osMinor = 0;
    DWORD osBuild = 19045;
    bool x64 = true; // native processor is 64-bit
    DWORD processors = 0; // logical processors; 0: as many as the host has
    bool server = false; // a server edition rather than a workstation
    // The logged-on user's token: member of Administrators, and whether the
    // process runs elevated (else the group is there for deny only).
    bool userIsAdmin = true;
    bool elevated = true;
    // What the free-space query reports for any drive, or the error it fails
    // with when non-zero (a drive that is not ready).
    ULONGLONG freeDiskBytes = 64ull << 30;
    DWORD freeSpaceError = 0;
    // The screen, in pixels; the task bar takes the bottom `taskBarHeight` of it.
    LONG screenWidth = 1280;
    LONG screenHeight = 1024;
    LONG taskBarHeight = 40;
    std::u16string computerName = u"ZERUV-PC";
    std::u16string userName = u"User";
};

// `settings` as a Windows installed in `language` (a LANGID such as 0x0407)
// has them for a user in its country: user-interface and system language,
// ANSI and OEM code pages, country. False, with nothing changed, for a
// language this machine has no Windows of.
bool UseWindowsOfLanguage(MachineSettings& settings, LANGID language);

MachineSettings GetMachineSettings();
// Writes the settings of the current machine; false when the file cannot be written.
bool SetMachineSettings(const MachineSettings& settings);

} // namespace platform

LANGID GetUserDefaultLangID();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultLangID();
LANGID GetSystemDefaultUILanguage();
UINT GetACP();
UINT GetOEMCP();

// Locale information of the user's (or the system's) locale. Only the
// telephone country code is kept: LOCALE_ICOUNTRY, as decimal text.
using LCTYPE = DWORD;
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_ICOUNTRY 0x00000005u
// The characters written, terminator included; with `dataChars` 0 the size
// needed. 0 on failure: ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_FLAGS for
// another type, ERROR_INVALID_PARAMETER for another locale or a bad buffer.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int dataChars);
