#include "faxcontacts_app.h"

#include "app_resources.h"
#include "command_line.h"
#include "windows/faxcontacts_dialog.h"
#include "faxcontacts_resource_ids.h"
#include "fax_trace.h"
#include "hand_over.h"
#include "language.h"
#include "windows/message_tip.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/winsock.h"

BOOL StartWindowsSockets() {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

BOOL CFaxContactsApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    if (!m_startSockets()) {
        // The library is not loaded yet: the program's own texts.
        ShowMessageTip(IDS_SOCKET_INIT_FAILED, IDS_CAPTION_SEND_FAX, FALSE);
        return FALSE;
    }
    m_bSocketsStarted = m_startSockets == StartWindowsSockets;
    LoadLanguageLibrary(m_hLangDll);
    SetFaxResourceModule(m_hLangDll);
    std::u16string line = GetCommandLineW();
    ApplyFaxContactsArgs(ParseFaxContactsCommandLine(line));
    FaxTrace(u"CommandLine = " + line);

    CFaxContactsDlg window;
    INT_PTR result = window.DoModal();
    if (result == IDOK) {
        m_nExitCode = kExitSent;
    } else if (result == IDCANCEL) {
        m_nExitCode = kExitCancelled;
        DeleteFileW(FaxFolderPath(CoverFileName(FaxJobNumber())).c_str());
    } else {
        m_nExitCode = kExitFailed;
    }
    return FALSE;
}

int CFaxContactsApp::ExitInstance() {
    if (m_bSocketsStarted)
        WSACleanup();
    m_bSocketsStarted = false;
    FreeLibrary(m_hLangDll);
    m_hLangDll = nullptr;
    SetFaxResourceModule(nullptr);
    return m_nExitCode;
}
