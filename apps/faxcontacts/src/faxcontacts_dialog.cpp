#include "faxcontacts_dialog.h"

#include <memory>

#include "app_resources.h"
#include "faxcontacts_globals.h"
#include "faxcontacts_resource_ids.h"
#include "fax_trace.h"
#include "help_context.h"
#include "language.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "qv_controls.h"

CoverRenderer g_renderCoverFile;

namespace {

constexpr int kNameLimit = 32;
constexpr int kFaxNumberLimit = 32;

// The window's control objects, alive while the window is.
struct FaxContactsControls {
    CQvEdit name, faxNumber, search;
    CQvButton fromRecipients, toRecipients, read, write;
};

FaxContactsControls* ControlsOf(HWND dialog) {
    return reinterpret_cast<FaxContactsControls*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

void BindEdit(CQvEdit& edit, HWND dialog, int id, int filter, int limit, UINT tipId) {
    edit.SubclassDlgItem(id, dialog);
    edit.m_nFilter = filter;
    if (limit > 0)
        SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    edit.SetTipText(LoadFaxString(tipId).c_str());
}

void BindButton(CQvButton& button, HWND dialog, int id, UINT tipId) {
    button.SubclassDlgItem(id, dialog);
    button.SetTipText(LoadFaxString(tipId).c_str());
}

void OnInitDialog(HWND dialog) {
    InitFaxFolder(dialog);
    g_strHelpFile = GetHelpFileForLanguage();
    auto* controls = new FaxContactsControls;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(controls));
    BindEdit(controls->name, dialog, IDC_NAME_BOX, kNameFilter, kNameLimit, IDS_TIP_NAME);
    BindEdit(controls->faxNumber, dialog, IDC_FAX_NUMBER_BOX, kNumberFilter, kFaxNumberLimit, IDS_TIP_FAX_NUMBER);
    BindEdit(controls->search, dialog, IDC_SEARCH_BOX, kSearchFilter, 0, IDS_TIP_SEARCH);
    BindButton(controls->fromRecipients, dialog, IDC_FROM_RECIPIENTS, IDS_TIP_FROM_RECIPIENTS);
    BindButton(controls->toRecipients, dialog, IDC_TO_RECIPIENTS, IDS_TIP_TO_RECIPIENTS);
    BindButton(controls->read, dialog, IDC_READ_PHONEBOOK, IDS_TIP_READ);
    BindButton(controls->write, dialog, IDC_WRITE_PHONEBOOK, IDS_TIP_WRITE);
    EnableWindow(GetDlgItem(dialog, IDC_USE_COVER), g_renderCoverFile ? TRUE : FALSE);
}

void OnSend(HWND dialog) {
    FaxTrace(u"发送传真", kTraceEnter);
    HandOverChoice choice;
    WCHAR number[kFaxNumberLimit + 1] = {};
    GetDlgItemTextW(dialog, IDC_FAX_NUMBER_BOX, number, kFaxNumberLimit + 1);
    choice.numberBoxText = number;
    choice.useCover = IsDlgButtonChecked(dialog, IDC_USE_COVER) == BST_CHECKED;
    WriteInfoFileToUI(dialog, choice, g_renderCoverFile);
    FaxTrace(u"发送传真", kTraceLeave);
}

} // namespace

void OnCancel(HWND dialog) {
    FaxTrace(u"OnCancel：2");
    WriteNullFileToUI();
    EndDialog(dialog, IDCANCEL);
}

INT_PTR FaxContactsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (CQvEdit::ReflectNotification(wParam, lParam))
            return TRUE;
        switch (LOWORD(wParam)) {
        case IDC_SEND:
            OnSend(dialog);
            return TRUE;
        case IDCANCEL:
        case IDC_CANCEL_SEND:
            OnCancel(dialog);
            return TRUE;
        case IDC_HELP_BUTTON:
            ShowHelpContext(dialog, kHelpMainWindow);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_HELP: {
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        ShowHelpContext(dialog, HelpContextForControl(info ? info->iCtrlId : 0, kHelpMainWindow));
        return TRUE;
    }
    case WM_DESTROY:
        if (FaxContactsControls* controls = ControlsOf(dialog)) {
            for (CQvButton* c : std::initializer_list<CQvButton*>{&controls->name, &controls->faxNumber,
                                                                  &controls->search, &controls->fromRecipients,
                                                                  &controls->toRecipients, &controls->read,
                                                                  &controls->write})
                if (HWND tip = c->GetTipWindow())
                    DestroyWindow(tip);
            delete controls;
            SetWindowLongPtrW(dialog, DWLP_USER, 0);
        }
        return FALSE;
    default:
        return FALSE;
    }
}
