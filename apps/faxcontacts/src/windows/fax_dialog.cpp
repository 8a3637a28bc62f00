#include "windows/fax_dialog.h"

#include "app_resources.h"
#include "help_context.h"
#include "platform/controls.h"
#include "windows/qv_controls.h"

CFaxDialog::CFaxDialog(UINT templateId, HWND parent, int helpContext)
    : CDialog(templateId, parent), m_helpContext(helpContext) {}

const classlib::MessageMap* CFaxDialog::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_HELP, &CFaxDialog::OnHelpInfo),
        classlib::CommandRange(EN_MAXTEXT, 0, 0xFFFF, &CFaxDialog::OnEditNotification),
        classlib::CommandRange(EN_UPDATE, 0, 0xFFFF, &CFaxDialog::OnEditNotification),
    };
    static const classlib::MessageMap map{CDialog::ClassMessageMap(), entries};
    return &map;
}

INT_PTR CFaxDialog::DoModal() {
    return DialogBoxParamW(GetFaxResourceModule(), MAKEINTRESOURCEW(m_templateId), m_parentWindow,
                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CFaxDialog::CreateModeless(HWND parent) {
    m_parentWindow = parent;
    return CreateDialogParamW(GetFaxResourceModule(), MAKEINTRESOURCEW(m_templateId), parent, &CDialog::DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

std::u16string CFaxDialog::ItemText(int id) const { return classlib::WindowText(GetDlgItem(id)); }

void CFaxDialog::EnableItem(int id, bool enable) const { EnableWindow(GetDlgItem(id), enable ? TRUE : FALSE); }

void CFaxDialog::ShowItem(int id, bool show) const { ShowWindow(GetDlgItem(id), show ? SW_SHOW : SW_HIDE); }

std::u16string CFaxDialog::ComboSelection(int id) const {
    HWND combo = GetDlgItem(id);
    auto selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR)
        return {};
    auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    std::u16string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.find(u'\0'));
    return text;
}

void CFaxDialog::BindEdit(CQvEdit& edit, int id, int filter, int limit, UINT tipId) {
    edit.SubclassDlgItem(id, m_hWnd);
    edit.m_nFilter = filter;
    if (limit > 0)
        SendDlgItemMessageW(m_hWnd, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    edit.SetTipText(LoadFaxString(tipId).c_str());
}

void CFaxDialog::BindButton(CQvButton& button, int id, UINT tipId) {
    button.SubclassDlgItem(id, m_hWnd);
    button.SetTipText(LoadFaxString(tipId).c_str());
}

int CFaxDialog::HelpContextFor(int) const { return m_helpContext; }

LRESULT CFaxDialog::OnHelpInfo(WPARAM, LPARAM lParam) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    return ShowHelpContext(m_hWnd, HelpContextFor(info ? info->iCtrlId : 0));
}

void CFaxDialog::OnEditNotification(UINT) {
    if (!CQvEdit::ReflectNotification(m_current.wParam, m_current.lParam))
        Default();
}
