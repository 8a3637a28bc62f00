// The process-wide values of FaxContacts: set once during start-up (and by
// the main window's initialisation), read by every window and the device link.
#pragma once

#include <string>

inline constexpr int kLinkUsb = 1;
inline constexpr int kLinkTcp = 2;

extern std::u16string g_strPrinterName;
extern int g_nFaxResolution;
extern int g_nFaxPaper;
extern std::u16string g_strJobId;
extern std::u16string g_strDeviceAddress;
extern int g_nLinkType;
extern std::u16string g_strLanguage;
extern int g_bRightToLeft;
extern std::u16string g_strFaxFolder;
extern std::u16string g_strHelpFile;

// Back to the values a fresh process starts with.
void ResetFaxContactsGlobals();
