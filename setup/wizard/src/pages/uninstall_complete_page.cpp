#include "setup_wizard/pages/uninstall_complete_page.h"

#include <iterator>

#include "platform/dialogs.h"
#include "platform/window.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/message_box.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/unistall_main_manage.h"

namespace {

constexpr UINT kBackgroundBitmap = 147;
constexpr UINT kRestartQuestion = 222;

} // namespace

Cdlg_UnistallComplete::Cdlg_UnistallComplete(CDlg_UnistallMainManage* frame)
    : CUninstallPage(IDD_UNINSTALL_COMPLETE, frame) {}

BOOL Cdlg_UnistallComplete::OnInitDialog() {
    {
        BitmapModuleScope pictures(m_pUnistallManage->BitmapLibrary(), m_pUnistallManage->m_bitmapFlag);
        m_background.Load(kBackgroundBitmap);
        m_finish.SubclassDlgItem(IDOK, m_hWnd);
        m_finish.SetSkin();
    }
    m_notice.SubclassDlgItem(IDC_UNINSTALL_DONE_LABEL, m_hWnd);
    const ControlText texts[] = {{GetDlgItem(IDC_UNINSTALL_DONE_LABEL), 311}, {GetDlgItem(IDOK), 220}};
    SetControlTexts(texts, std::size(texts));
    return TRUE;
}

void Cdlg_UnistallComplete::OnOK() {
    CDlg_UnistallMainManage& frame = *m_pUnistallManage;
    // Both texts are read before the language library goes with the folder.
    WCHAR caption[kConfigTextChars] = {};
    WCHAR question[kConfigTextChars] = {};
    LoadLangString(IDS_CAPTION, caption);
    LoadLangString(kRestartQuestion, question);
    HWND frameWindow = frame.GetSafeHwnd();
    if (!frame.m_deleteAll) {
        frame.m_selfDelete = 0;
        PostMessageW(frameWindow, WM_CLOSE, 0, 0);
        return;
    }
    frame.m_selfDelete = 1;
    PostMessageW(frameWindow, WM_CLOSE, 0, 0);
    frame.RemoveProductFolder();
    if (MessageBoxW(frameWindow, question, caption, MB_OKCANCEL | RightToLeftStyle(frame.LanguageName())) == IDOK)
        RebootSystem();
}
