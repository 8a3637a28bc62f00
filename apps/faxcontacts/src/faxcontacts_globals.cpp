#include "faxcontacts_globals.h"

std::u16string g_strPrinterName;
int g_nFaxResolution = 1;
int g_nFaxPaper = 0;
std::u16string g_strJobId;
std::u16string g_strDeviceAddress;
int g_nLinkType = kLinkUsb;
std::u16string g_strLanguage;
int g_bRightToLeft = 0;
std::u16string g_strFaxFolder;
std::u16string g_strHelpFile;

void ResetFaxContactsGlobals() {
    g_strPrinterName.clear();
    g_nFaxResolution = 1;
    g_nFaxPaper = 0;
    g_strJobId.clear();
    g_strDeviceAddress.clear();
    g_nLinkType = kLinkUsb;
    g_strLanguage.clear();
    g_bRightToLeft = 0;
    g_strFaxFolder.clear();
    g_strHelpFile.clear();
}
