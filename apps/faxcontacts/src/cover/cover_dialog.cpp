#include "cover/cover_dialog.h"

#include <algorithm>

#include "app_resources.h"
#include "cover/cover_defaults.h"
#include "cover/cover_language.h"
#include "faxcontacts_globals.h"
#include "faxcontacts_resource_ids.h"
#include "help_context.h"
#include "language.h"
#include "windows/message_tip.h"
#include "platform/controls.h"

namespace {

constexpr int kBaseWidth = 840;
constexpr int kBaseHeight = 495;

struct Placement {
    int id;
    int x, y, width, height;
    bool moveX, growWidth, moveY, growHeight;
};

// Pixels at the base size; the flags say which part takes the extra size.
constexpr Placement kPlacements[] = {
    {IDC_COVER_PREVIEW_FRAME, 21, 11, 371, 460, false, true, false, true},
    {IDC_COVER_STYLE_GROUP, 413, 11, 390, 86, true, false, false, false},
    {IDC_COVER_TEXT_GROUP, 413, 114, 390, 328, true, false, false, true},
    {IDC_COVER_STYLE_LABEL, 420, 33, 80, 23, true, false, false, false},
    {IDC_COVER_LANGUAGE_LABEL, 420, 64, 80, 23, true, false, false, false},
    {IDC_COVER_STYLE, 504, 29, 293, 21, true, false, false, false},
    {IDC_COVER_LANGUAGE, 504, 60, 293, 21, true, false, false, false},
    {IDC_COVER_TO_LABEL, 420, 138, 80, 23, true, false, false, false},
    {IDC_COVER_FROM_LABEL, 420, 169, 80, 23, true, false, false, false},
    {IDC_COVER_SUBJECT_LABEL, 420, 200, 80, 23, true, false, false, false},
    {IDC_COVER_DATE_LABEL, 420, 231, 80, 23, true, false, false, false},
    {IDC_COVER_NOTE_LABEL, 420, 262, 80, 23, true, false, false, false},
    {IDC_COVER_TO, 504, 133, 293, 23, true, false, false, false},
    {IDC_COVER_FROM, 504, 164, 293, 23, true, false, false, false},
    {IDC_COVER_SUBJECT, 504, 195, 293, 23, true, false, false, false},
    {IDC_COVER_DATE, 504, 226, 293, 23, true, false, false, false},
    {IDC_COVER_NOTE, 504, 257, 293, 141, true, false, false, true},
    {IDC_COVER_SAVE_DEFAULT, 427, 421, 360, 16, true, false, true, false},
    {IDOK, 607, 449, 85, 25, true, false, true, false},
    {IDCANCEL, 712, 449, 85, 25, true, false, true, false},
};

constexpr int kTextLimit = 128;
constexpr int kNoteLimit = 750;

// Width-to-height and height-to-width of the page, by fax paper index.
struct PaperShape {
    float p, q;
};
constexpr PaperShape kPaperShapes[] = {{0.7070707f, 1.4142857f}, {0.7741935f, 1.2916666f}, {0.6067415f, 1.6481482f}};

int StyleOfEntry(LRESULT entry) { return entry == 1 ? kCoverConcise : entry == 2 ? kCoverBusiness : kCoverStandard; }

int EntryOfStyle(int style) { return style == kCoverConcise ? 1 : style == kCoverBusiness ? 2 : 0; }

} // namespace

CCoverSetDlg::CCoverSetDlg(HWND parent) : CFaxDialog(IDD_COVER_SET, parent, kHelpCoverSettings) {}

const classlib::MessageMap* CCoverSetDlg::ClassMessageMap() {
    using T = CCoverSetDlg;
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(EN_CHANGE, IDC_COVER_TO, &T::OnEditChange),
        classlib::Command(EN_CHANGE, IDC_COVER_FROM, &T::OnEditChange),
        classlib::Command(EN_CHANGE, IDC_COVER_SUBJECT, &T::OnEditChange),
        classlib::Command(EN_CHANGE, IDC_COVER_NOTE, &T::OnEditChange),
        classlib::Notify(DTN_DATETIMECHANGE, IDC_COVER_DATE, &T::OnDateChange),
        classlib::Command(CBN_SELCHANGE, IDC_COVER_STYLE, &T::OnSelChange),
        classlib::Command(CBN_SELCHANGE, IDC_COVER_LANGUAGE, &T::OnSelChange),
        classlib::Message(WM_SIZE, &T::OnSize),
        classlib::Message(WM_GETMINMAXINFO, &T::OnGetMinMaxInfo),
        classlib::Message(WM_LBUTTONDOWN, &T::OnLButtonDown),
        classlib::Message(WM_LBUTTONUP, &T::OnLButtonUp),
        classlib::Message(WM_MOUSEMOVE, &T::OnMouseMove),
    };
    static const classlib::MessageMap map{CFaxDialog::ClassMessageMap(), entries};
    return &map;
}

BOOL CCoverSetDlg::OnInitDialog() {
    CFaxDialog::OnInitDialog();
    m_preview.Create(m_hWnd);

    HWND styles = GetDlgItem(IDC_COVER_STYLE);
    for (UINT id : {IDS_COVER_STANDARD, IDS_COVER_CONCISE, IDS_COVER_BUSINESS})
        SendMessageW(styles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadFaxString(id).c_str()));
    SendMessageW(styles, CB_SETCURSEL, 0, 0);
    HWND languages = GetDlgItem(IDC_COVER_LANGUAGE);
    for (const CoverLanguageEntry& entry : CoverLanguageEntries()) {
        SendMessageW(languages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadFaxString(entry.nameId).c_str()));
        m_astrDateFormats.emplace_back(entry.dateFormat);
    }
    SendMessageW(languages, CB_SETCURSEL, 0, 0);

    LoadCoverSettings();

    BindEdit(m_editTo, IDC_COVER_TO, kNoFilter, kTextLimit, IDS_TIP_COVER_TEXT);
    BindEdit(m_editFrom, IDC_COVER_FROM, kNoFilter, kTextLimit, IDS_TIP_COVER_TEXT);
    BindEdit(m_editSubject, IDC_COVER_SUBJECT, kNoFilter, kTextLimit, IDS_TIP_COVER_TEXT);
    BindEdit(m_editNote, IDC_COVER_NOTE, kNoFilter, kNoteLimit, IDS_TIP_COVER_NOTE);

    if (!m_bRenderOnly) {
        ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
        LayoutControls(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
    }
    return TRUE;
}

int CCoverSetDlg::HelpContextFor(int controlId) const { return HelpContextForControl(controlId, kHelpCoverSettings); }

void CCoverSetDlg::LoadCoverSettings() {
    m_bLoading = 1;
    const int style = g_nCoverStyle != 0 ? g_nCoverStyle : kCoverStandard;
    const int language = g_nCoverLanguage != 0 ? g_nCoverLanguage : CoverLanguageFromWord(g_strLanguage);
    m_preview.m_nStyle = style;
    m_preview.m_nLanguage = language;
    SetDlgItemTextW(m_hWnd, IDC_COVER_TO, g_strCoverTo.c_str());
    SetDlgItemTextW(m_hWnd, IDC_COVER_FROM, g_strCoverFrom.c_str());
    SetDlgItemTextW(m_hWnd, IDC_COVER_SUBJECT, g_strCoverSubject.c_str());
    SetDlgItemTextW(m_hWnd, IDC_COVER_NOTE, g_strCoverNote.c_str());
    SendDlgItemMessageW(m_hWnd, IDC_COVER_STYLE, CB_SETCURSEL, static_cast<WPARAM>(EntryOfStyle(style)), 0);
    SendDlgItemMessageW(m_hWnd, IDC_COVER_LANGUAGE, CB_SETCURSEL,
                        static_cast<WPARAM>(CoverLanguageEntryIndex(language)), 0);
    // The date field shows the system language's format, whatever the cover's.
    m_strDateFormat = m_astrDateFormats.empty()
                          ? std::u16string()
                          : m_astrDateFormats[static_cast<std::size_t>(
                                CoverLanguageEntryIndex(CoverLanguageFromWord(GetSystemLanguageName())))];
    HWND date = GetDlgItem(IDC_COVER_DATE);
    SendMessageW(date, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(m_strDateFormat.c_str()));
    // All zero before the first OK: refused, so the field keeps today.
    SendMessageW(date, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&g_stCoverDate));
    CheckDlgButton(m_hWnd, IDC_COVER_SAVE_DEFAULT, g_nCoverSaveDefault ? BST_CHECKED : BST_UNCHECKED);
    EnableItem(IDC_COVER_NOTE, style != kCoverConcise);
    m_bLoading = 0;
    OnEditChange();
}

void CCoverSetDlg::UpdateCoverDate() {
    SYSTEMTIME date{};
    if (SendDlgItemMessageW(m_hWnd, IDC_COVER_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date)) !=
        GDT_VALID)
        return;
    if (auto text = FormatCoverDate(m_preview.m_nLanguage, date))
        m_preview.m_strDate = *text;
}

void CCoverSetDlg::OnEditChange() {
    if (m_bLoading)
        return;
    m_preview.m_strTo = ItemText(IDC_COVER_TO);
    m_preview.m_strFrom = ItemText(IDC_COVER_FROM);
    m_preview.m_strSubject = ItemText(IDC_COVER_SUBJECT);
    m_preview.m_strNote = ItemText(IDC_COVER_NOTE);
    UpdateCoverDate();
    InvalidateRect(m_preview.m_hWnd, nullptr, FALSE);
}

void CCoverSetDlg::OnDateChange(NMHDR*, LRESULT* result) {
    *result = 0;
    OnEditChange();
}

void CCoverSetDlg::OnSelChange() {
    const int style = StyleOfEntry(SendDlgItemMessageW(m_hWnd, IDC_COVER_STYLE, CB_GETCURSEL, 0, 0));
    const LRESULT entry = SendDlgItemMessageW(m_hWnd, IDC_COVER_LANGUAGE, CB_GETCURSEL, 0, 0);
    auto entries = CoverLanguageEntries();
    if (entry >= 0 && static_cast<std::size_t>(entry) < entries.size())
        m_preview.m_nLanguage = entries[static_cast<std::size_t>(entry)].language;
    m_preview.m_nStyle = style;
    // The note keeps its text while the box is off.
    EnableItem(IDC_COVER_NOTE, style != kCoverConcise);
    UpdateCoverDate();
    InvalidateRect(m_preview.m_hWnd, nullptr, TRUE);
}

void CCoverSetDlg::OnOK() {
    g_nCoverStyle = m_preview.m_nStyle;
    g_nCoverLanguage = m_preview.m_nLanguage;
    g_strCoverTo = m_preview.m_strTo;
    g_strCoverFrom = m_preview.m_strFrom;
    g_strCoverSubject = m_preview.m_strSubject;
    g_strCoverNote = m_preview.m_strNote;
    SendDlgItemMessageW(m_hWnd, IDC_COVER_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&g_stCoverDate));
    g_nCoverSaveDefault = IsDlgButtonChecked(m_hWnd, IDC_COVER_SAVE_DEFAULT) == BST_CHECKED ? 1 : 0;
    // The texts serve this run's covers as typed; only the default keeps its last form.
    if (g_nCoverSaveDefault && !CoverTextsFitTheFile())
        ShowMessageTip(IDS_COVER_NOT_SAVED, IDS_CAPTION_SEND_FAX, FALSE);
    EndDialog(IDOK);
}

void CCoverSetDlg::LayoutControls(int cx, int cy) {
    const int dx = std::max(0, cx - kBaseWidth);
    const int dy = std::max(0, cy - kBaseHeight);
    for (const Placement& p : kPlacements) {
        if (HWND control = GetDlgItem(p.id))
            MoveWindow(control, p.x + (p.moveX ? dx : 0), p.y + (p.moveY ? dy : 0), p.width + (p.growWidth ? dx : 0),
                       p.height + (p.growHeight ? dy : 0), TRUE);
    }
    PlacePreview(cx, cy);
}

void CCoverSetDlg::PlacePreview(int cx, int cy) {
    GetWindowRect(GetDlgItem(IDC_COVER_PREVIEW_FRAME), &m_rcPreviewFrame);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&m_rcPreviewFrame), 2);
    const int frameWidth = m_rcPreviewFrame.right - m_rcPreviewFrame.left;
    const int frameHeight = m_rcPreviewFrame.bottom - m_rcPreviewFrame.top;
    const PaperShape shape = kPaperShapes[m_preview.Metrics().paper];
    int h = frameHeight - 40;
    int w = static_cast<int>(static_cast<float>(h) * shape.p);
    int x = 0, y = 0;
    if (w + 10 <= frameWidth) {
        x = m_rcPreviewFrame.left + (frameWidth - w) / 2;
        y = m_rcPreviewFrame.top + 20;
    } else {
        w = frameWidth - 20;
        h = static_cast<int>(static_cast<float>(w) * shape.q);
        x = m_rcPreviewFrame.left + 10;
        y = m_rcPreviewFrame.top + (frameHeight - h) / 2;
    }
    MoveWindow(m_preview.m_hWnd, x, y, w, h, FALSE);
    m_preview.SetView(w, h);
    InvalidateRect(m_preview.m_hWnd, nullptr, TRUE);
    const RECT strips[] = {{0, 0, cx, y}, {0, y + h, cx, cy}, {0, 0, x, cy}, {x + w, 0, cx, cy}};
    for (const RECT& strip : strips)
        RedrawWindow(m_hWnd, &strip, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT CCoverSetDlg::OnSize(WPARAM, LPARAM lParam) {
    Default();
    if (m_preview.m_hWnd)
        LayoutControls(LOWORD(lParam), HIWORD(lParam));
    return 0;
}

LRESULT CCoverSetDlg::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
    if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam))
        info->ptMinTrackSize = {m_sizeMin.cx, m_sizeMin.cy};
    return 0;
}

// The preview does not capture the mouse: a drag ends here too.
LRESULT CCoverSetDlg::OnLButtonDown(WPARAM, LPARAM lParam) {
    if (PtInRect(&m_rcPreviewFrame, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
        SetFocus(m_preview.m_hWnd);
    m_preview.m_bDragging = 0;
    return Default();
}

LRESULT CCoverSetDlg::OnLButtonUp(WPARAM, LPARAM) {
    m_preview.m_bDragging = 0;
    return Default();
}

LRESULT CCoverSetDlg::OnMouseMove(WPARAM, LPARAM lParam) {
    if (GET_X_LPARAM(lParam) < 2 || GET_Y_LPARAM(lParam) < 2)
        m_preview.m_bDragging = 0;
    return Default();
}

bool RenderCoverWithDialog(const std::u16string& path) {
    CCoverSetDlg dialog(GetActiveWindow());
    dialog.m_bRenderOnly = 1;
    if (!dialog.CreateModeless(GetActiveWindow()))
        return false;
    bool written = dialog.m_preview.WriteCover(path);
    DestroyWindow(dialog.m_hWnd);
    return written;
}
