/*
 * Fills the About page when its dialog starts. It sets the rights text and the support button
 * caption, the driver name (or the printer name when there is no driver name) and the fixed
 * version. The support button opens the support web site and logs a warning if that fails.
 */
#include "about_dialog.h"

#include "faxcomn/fax_resource_ids.h"
#include "platform/controls.h"
#include "sheets_trace.h"
#include "support_site.h"
#include "ui_app.h"

CDevPropSheetAboutMFC::CDevPropSheetAboutMFC(CUIApp* app, HWND parent) : CPropDlg(IDD_FAX_ABOUT, app, parent) {}

const classlib::MessageMap* CDevPropSheetAboutMFC::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(BN_CLICKED, IDC_FAX_SUPPORT_BUTTON, &CDevPropSheetAboutMFC::OnSupport),
    };
    static const classlib::MessageMap map{CPropDlg::ClassMessageMap(), entries};
    return &map;
}

BOOL CDevPropSheetAboutMFC::OnInitDialog() {
    CPropDlg::OnInitDialog();
    // Without a context there is no data to read, so the page keeps the template's texts and the
    // dialog still opens.
    if (app_ == nullptr) {
        FAX_ERROR(kDevBaseSource, u"POINTER ERR!");
        return TRUE;
    }
    SetItemText(IDC_FAX_RIGHTS, IDS_FAX_ABOUT_TEXT, kDevBaseSource);
    SetItemText(IDC_FAX_SUPPORT_BUTTON, IDS_FAX_SUPPORT_SITE, kDevBaseSource);
    // Passing a null printer still builds the data on first use, and Init is called with null.
    CUIData* data = app_->GetUIData(nullptr);
    std::u16string name = data->GetDriverName();
    if (name.empty()) {
        FAX_WARNING(kDevBaseSource, u"GetDriverName failed! use printer name.");
        name = data->GetPrinterName();
    }
    SetDlgItemTextW(m_hWnd, IDC_FAX_DRIVER_NAME, name.c_str());
    SetDlgItemTextW(m_hWnd, IDC_FAX_VERSION, kFaxPropsVersion);
    return TRUE;
}

void CDevPropSheetAboutMFC::OnSupport() {
    if (!OpenSupportSite(kDevBaseSource, kSupportWebSite))
        FAX_WARNING(kDevBaseSource, u"Open Quenlo Web failed!");
}
