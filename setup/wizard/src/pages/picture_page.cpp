#include "setup_wizard/pages/picture_page.h"

#include "platform/controls.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/skin_button.h"
#include "setup_wizard/static_trans.h"

CPicturePage::CPicturePage(UINT templateId, CDlg_MainManage* frame) : CWizardPage(templateId, frame) {}

const classlib::MessageMap* CPicturePage::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_ERASEBKGND, &CPicturePage::OnEraseBkgnd),
        classlib::Message(WM_CTLCOLORSTATIC, &CPicturePage::OnCtlColor),
        classlib::Message(WM_CTLCOLORBTN, &CPicturePage::OnCtlColor),
        classlib::Message(WM_DRAWITEM, &CPicturePage::OnDrawItem),
    };
    static const classlib::MessageMap map{CWizardPage::ClassMessageMap(), entries};
    return &map;
}

LRESULT CPicturePage::OnEraseBkgnd(WPARAM dc, LPARAM) {
    return EraseWithBackground(m_hWnd, reinterpret_cast<HDC>(dc), m_background);
}

LRESULT CPicturePage::OnCtlColor(WPARAM dc, LPARAM control) {
    HBRUSH brush = nullptr;
    if (CStaticTrans::ReflectCtlColor(reinterpret_cast<HWND>(control), reinterpret_cast<HDC>(dc), brush))
        return reinterpret_cast<LRESULT>(brush);
    const LRESULT transparent = TransparentControlColours(reinterpret_cast<HWND>(control), reinterpret_cast<HDC>(dc));
    return transparent ? transparent : Default();
}

LRESULT CPicturePage::OnDrawItem(WPARAM, LPARAM item) {
    if (CxSkinButton::ReflectDrawItem(item))
        return TRUE;
    return Default();
}

int FillLanguageCombo(const CDlg_MainManage& frame, HWND combo) {
    int selected = -1;
    for (std::size_t n = 0; n < frame.m_languages.size(); ++n) {
        const LanguageEntry& entry = frame.m_languages[n];
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.displayName.c_str()));
        if (selected < 0 && entry.languageName == frame.LanguageName()) {
            SendMessageW(combo, CB_SETCURSEL, n, 0);
            selected = static_cast<int>(n);
        }
    }
    if (frame.m_installedBefore)
        EnableWindow(combo, FALSE);
    return selected;
}

void RestartIfLanguageChanged(CDlg_MainManage& frame, HWND combo, int& remembered) {
    const int index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (index == remembered || index < 0 || index >= static_cast<int>(frame.m_languages.size()))
        return;
    remembered = index;
    frame.RestartWithLanguage(frame.m_languages[index].languageName.c_str());
}
