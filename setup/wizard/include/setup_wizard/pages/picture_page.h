// A wizard page with a background picture, skinned buttons and transparent
// texts: what the install pages share.
#pragma once

#include "setup_wizard/page_pictures.h"
#include "setup_wizard/setup_dialog.h"

class CPicturePage : public CWizardPage {
public:
    CPicturePage(UINT templateId, CDlg_MainManage* frame);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

protected:
    LRESULT OnEraseBkgnd(WPARAM dc, LPARAM);
    // WM_CTLCOLORSTATIC and WM_CTLCOLORBTN: every control shows the background.
    LRESULT OnCtlColor(WPARAM dc, LPARAM control);
    LRESULT OnDrawItem(WPARAM, LPARAM item);

    PageBitmap m_background;
};

// The language combo of the main and USB-only pages: the display name of
// every language, the wizard's own selected, locked when an earlier
// installation decided the language. The selected index (-1 for none).
int FillLanguageCombo(const CDlg_MainManage& frame, HWND combo);
// A selection other than `remembered` is remembered and restarts the
// installer in that language.
void RestartIfLanguageChanged(CDlg_MainManage& frame, HWND combo, int& remembered);
