/*
 * Runs the fax settings page, which shows paper, orientation and resolution. OnInitDialog fills
 * both combo boxes from the printer features at their feature indices and sets the radio buttons
 * from the current orientation. Any change sends PSM_CHANGED to the sheet, and nothing is written
 * back until SaveToFeatures copies each valid choice into its feature. The logo control handles
 * its own click and opens the support site.
 */
#include "fax_settings_dialog.h"

#include "faxcomn/fax_resource_ids.h"
#include "platform/controls.h"
#include "platform/property_sheets.h"
#include "printer_features.h"
#include "sheets_trace.h"
#include "support_site.h"
#include "ui_app.h"

CLogoCtrl::CLogoCtrl() : m_link(kSupportWebSite) {}

const classlib::MessageMap* CLogoCtrl::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::ReflectedCommand(STN_CLICKED, &CLogoCtrl::OnClicked),
    };
    // The parent reflects STN_CLICKED back to the control, so the logo handles its own click
    // without the dialog's map.
    static const classlib::MessageMap map{CWnd::ClassMessageMap(), entries};
    return &map;
}

void CLogoCtrl::OnClicked() {
    if (!m_link.empty())
        OpenSupportSite(kDocBaseSource, m_link);
}

CDocPropSheetBaseMFC::CDocPropSheetBaseMFC(CUIApp* app, HWND parent) : CPropDlg(IDD_FAX_SETTINGS, app, parent) {}

const classlib::MessageMap* CDocPropSheetBaseMFC::ClassMessageMap() {
    // The range sends CBN_SELCHANGE from every ID between the paper list and the resolution list,
    // inclusive, to OnSelChange.
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(BN_CLICKED, IDC_FAX_PORTRAIT, &CDocPropSheetBaseMFC::OnPortrait),
        classlib::Command(BN_CLICKED, IDC_FAX_LANDSCAPE, &CDocPropSheetBaseMFC::OnLandscape),
        classlib::CommandRange(CBN_SELCHANGE, IDC_FAX_PAPER_LIST, IDC_FAX_RESOLUTION_LIST,
                               &CDocPropSheetBaseMFC::OnSelChange),
    };
    static const classlib::MessageMap map{CPropDlg::ClassMessageMap(), entries};
    return &map;
}

void CDocPropSheetBaseMFC::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_FAX_PAPER_LIST, m_paperList);
    DDX_Control(dx, IDC_FAX_RESOLUTION_LIST, m_resolutionList);
    DDX_Control(dx, IDC_FAX_LOGO, m_logo);
    // UpdateData(FALSE) checks the button for m_orientation; UpdateData(TRUE) reads the checked
    // button back, giving 0, 1 or -1.
    DDX_Radio(dx, IDC_FAX_PORTRAIT, m_orientation);
}

BOOL CDocPropSheetBaseMFC::OnInitDialog() {
    CPropDlg::OnInitDialog();
    SetItemText(IDC_FAX_PAPER_GROUP, IDS_FAX_PAPER, kDocBaseSource);
    SetItemText(IDC_FAX_QUALITY_GROUP, IDS_FAX_QUALITY, kDocBaseSource);
    SetItemText(IDC_FAX_SIZE_LABEL, IDS_FAX_SIZE, kDocBaseSource);
    SetItemText(IDC_FAX_RESOLUTION_LABEL, IDS_FAX_RESOLUTION, kDocBaseSource);
    SetItemText(IDC_FAX_LANDSCAPE, IDS_FAX_LANDSCAPE, kDocBaseSource);
    SetItemText(IDC_FAX_PORTRAIT, IDS_FAX_PORTRAIT, kDocBaseSource);
    // The lists are filled before UpdateData because they are filled by control ID and do not need
    // the controls bound by DoDataExchange.
    FillPaperList();
    CPrinterFeatures* features = Features();
    COrientation* orientation = features != nullptr ? features->GetOrientation() : nullptr;
    m_orientation = orientation != nullptr ? orientation->current : 0;
    UpdateData(FALSE);
    ShowOrientationPicture(m_orientation);
    FillResolutionList();
    return TRUE;
}

void CDocPropSheetBaseMFC::FillPaperList() {
    CPrinterFeatures* features = Features();
    if (features == nullptr) {
        FAX_WARNING(kDocBaseSource, u"Get paper list falied!");
        return;
    }
    CPaper* paper = features->GetPaper();
    // LoadPaperNames works on a copy, so the feature's own values are never changed by showing the
    // dialog.
    CPaperValue papers;
    if (paper != nullptr)
        papers.CopyFrom(paper->value);
    papers.LoadPaperNames(ResourceModule());
    // Inserted at their positions: a position in the list is an index of the feature.
    for (std::size_t i = 0; i < papers.GetCount(); ++i)
        SendDlgItemMessageW(m_hWnd, IDC_FAX_PAPER_LIST, CB_INSERTSTRING, i,
                            reinterpret_cast<LPARAM>(papers.GetAt(static_cast<int>(i))->name));
    // With no paper feature the first entry is selected.
    SendDlgItemMessageW(m_hWnd, IDC_FAX_PAPER_LIST, CB_SETCURSEL, paper != nullptr ? paper->current : 0, 0);
}

void CDocPropSheetBaseMFC::FillResolutionList() {
    CPrinterFeatures* features = Features();
    if (features == nullptr) {
        FAX_WARNING(kDocBaseSource, u"Get resolution list falied!");
        return;
    }
    CResolution* resolution = features->GetResolution();
    if (resolution != nullptr) {
        std::vector<UINT> names = resolution->value.DisplayStringIds();
        HMODULE module = ResourceModule();
        for (std::size_t i = 0; i < names.size(); ++i) {
            // A string ID of 0 still adds an empty entry, so positions match feature indices. For
            // example, IDs {10, 0, 12} give entries at 0, 1 and 2, with entry 1 blank.
            std::u16string text = names[i] != 0 ? LoadFaxText(module, names[i]) : std::u16string();
            SendDlgItemMessageW(m_hWnd, IDC_FAX_RESOLUTION_LIST, CB_INSERTSTRING, i,
                                reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    SendDlgItemMessageW(m_hWnd, IDC_FAX_RESOLUTION_LIST, CB_SETCURSEL, resolution != nullptr ? resolution->current : 0,
                        0);
}

// Only 0 shows the portrait picture; 1 and -1 both show the landscape one.
void CDocPropSheetBaseMFC::ShowOrientationPicture(int index) {
    ShowWindow(GetDlgItem(IDC_FAX_PORTRAIT_PICTURE), index == 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(IDC_FAX_LANDSCAPE_PICTURE), index == 0 ? SW_HIDE : SW_SHOW);
}

void CDocPropSheetBaseMFC::NotifyChange() {
    // The dialog is a child of the page and the page a child of the sheet, and PSM_CHANGED names
    // the page so the sheet turns on Apply.
    HWND page = GetParent(m_hWnd);
    HWND sheet = page != nullptr ? GetParent(page) : nullptr;
    if (sheet != nullptr)
        SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void CDocPropSheetBaseMFC::OnPortrait() {
    // Only a real change: clicking the button already chosen tells nobody.
    if (m_orientation == 0)
        return;
    ShowOrientationPicture(0);
    NotifyChange();
    // m_orientation still holds the old choice for the test above, and only now takes the newly
    // checked button.
    UpdateData(TRUE);
}

void CDocPropSheetBaseMFC::OnLandscape() {
    if (m_orientation == 1)
        return;
    ShowOrientationPicture(1);
    NotifyChange();
    UpdateData(TRUE);
}

// Only turns on Apply; the selection is read from the combo box in SaveToFeatures.
void CDocPropSheetBaseMFC::OnSelChange(UINT) { NotifyChange(); }

BOOL CDocPropSheetBaseMFC::SaveToFeatures() {
    if (app_ == nullptr) {
        FAX_ERROR(kDocBaseSource, u"POINTER ERR!");
        return FALSE;
    }
    // Refreshes m_orientation, which may be -1 if neither button is checked.
    UpdateData(TRUE);
    CPrinterFeatures* features = Features();
    if (features == nullptr)
        return FALSE;
    // Each accepted choice is stored even when another one is refused.
    auto take = [](CFeatures* feature, int index) {
        if (feature == nullptr || !feature->IsValidIndex(index))
            return false;
        feature->current = index;
        return true;
    };
    // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; IsValidIndex decides whether that
    // index is accepted.
    int paper = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_FAX_PAPER_LIST, CB_GETCURSEL, 0, 0));
    int resolution = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_FAX_RESOLUTION_LIST, CB_GETCURSEL, 0, 0));
    bool paperTaken = take(features->GetPaper(), paper);
    bool orientationTaken = take(features->GetOrientation(), m_orientation);
    bool resolutionTaken = take(features->GetResolution(), resolution);
    // For example, with paper 2 and resolution 1 valid but orientation -1 refused, paper and
    // resolution are stored and FALSE is returned.
    return paperTaken && orientationTaken && resolutionTaken ? TRUE : FALSE;
}
