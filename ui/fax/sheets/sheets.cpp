/*
 * Builds the document and device sheets from page objects and routes the frame windows' messages
 * to them. AddPages makes one page object through NewPage, lets it register its entry, and copies
 * that entry into the sheet's pages_; every such entry uses the page frame template. When the
 * common UI creates a frame, PageProc stores the application pointer in the window and asks the
 * sheet to build the page's dialog inside it. Help and Apply notifications later rely on that
 * stored pointer.
 */
#include "sheets.h"

#include "about_dialog.h"
#include "faxcomn/fax_resource_ids.h"
#include "fax_settings_dialog.h"
#include "sheets_trace.h"
#include "ui_app.h"
#include "user_interface.h"

namespace {

// What tells the two page frames apart.
struct PageKind {
    const char* source;
    const char16_t* createFailed;
    // helpKey is passed to ShowHelp as a control id, so the help map's record for this id chooses
    // the topic, or its first record when none matches.
    int helpKey;
    BOOL helpAnswer;
    // Only the document page saves on PSN_APPLY; the About page has nothing to save.
    bool applies;
};

constexpr PageKind kDocPage{kDocPropSheetSource, u"CreateDocMFC failed!", IDD_FAX_SETTINGS, TRUE, true};
constexpr PageKind kDevPage{kDevPropSheetSource, u"CreateDevMFC failed!", IDD_FAX_ABOUT, FALSE, false};

CPropSheet::dialogpage Entry(WORD titleId, DLGPROC proc) {
    CPropSheet::dialogpage entry;
    entry.titleId = titleId;
    entry.templateId = IDD_FAX_PAGE_FRAME;
    entry.dialogProc = proc;
    return entry;
}

// A page object's dialog, made once, shown inside the page's frame window.
template <class Dialog>
BOOL CreateDialogInPage(std::unique_ptr<Dialog>& dialog, CUIApp* app, HWND page, UINT templateId,
                        HMODULE resources, const char* source, const char16_t* noParent) {
    // A missing frame is only logged; the dialog is still created.
    if (page == nullptr)
        FAX_WARNING(source, noParent);
    // Each page object builds its dialog once; later calls keep the existing dialog and report
    // success.
    if (dialog)
        return TRUE;
    dialog = std::make_unique<Dialog>(app, page);
    dialog->Create(templateId, page, resources); // shown whatever became of it
    ShowWindow(dialog->GetSafeHwnd(), SW_SHOW);
    return TRUE;
}

CUIApp* AppOf(HWND page) { return reinterpret_cast<CUIApp*>(GetWindowLongPtrW(page, DWLP_USER)); }

INT_PTR PageProc(const PageKind& kind, HWND page, UINT message, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto* descriptor = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        auto* app = descriptor != nullptr ? reinterpret_cast<CUIApp*>(descriptor->lParam) : nullptr;
        // The application pointer from the descriptor's lParam, set in DoDisplay, is stored in the
        // window so WM_NOTIFY, which carries no descriptor, can find it through AppOf.
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(app));
        if (app == nullptr)
            FAX_ERROR(kind.source, u"POINTER ERR!");
        CPropSheet* sheet = app != nullptr ? app->GetUserInterface()->GetSheet() : nullptr;
        if (sheet == nullptr || !sheet->CreatePageDialog(page, descriptor))
            FAX_ERROR(kind.source, kind.createFailed);
        return FALSE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        CUIApp* app = AppOf(page);
        if (header == nullptr)
            return FALSE;
        if (header->code == PSN_HELP) {
            if (app != nullptr && app->GetUserInterface()->GetSheet() != nullptr)
                app->GetUserInterface()->GetSheet()->ShowHelp(page, kind.helpKey);
            return kind.helpAnswer;
        }
        if (header->code == PSN_APPLY) {
            // The sheet closes whatever Apply decided: no notification result is set.
            if (kind.applies && app != nullptr)
                app->GetUserInterface()->Apply();
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace

INT_PTR DocPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) { return PageProc(kDocPage, page, message, lParam); }

INT_PTR DevPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) { return PageProc(kDevPage, page, message, lParam); }

CPagesSheet::~CPagesSheet() = default;

BOOL CPagesSheet::SavePages() {
    // Stops at the first page object that fails to save, and later ones are not saved.
    for (auto& child : children_)
        if (!child->SavePages())
            return FALSE;
    return TRUE;
}

BOOL CPagesSheet::CreatePageDialog(HWND page, const PROPSHEETPAGEW* descriptor) {
    // pszTemplate holds the integer id made by MAKEINTRESOURCEW, so it is compared as a number; a
    // null descriptor gives 0, which matches no entry made by Entry, and the call returns TRUE
    // without building anything.
    auto templateId = descriptor != nullptr ? reinterpret_cast<ULONG_PTR>(descriptor->pszTemplate) : 0;
    for (auto& child : children_) {
        if (child->Pages().empty() || child->Pages().front().templateId != templateId)
            continue;
        if (!child->CreatePageDialog(page, descriptor))
            return FALSE;
    }
    return TRUE;
}

void CPagesSheet::AddPages() {
    children_.push_back(NewPage());
    // Each child registers its entries first; only its first entry is copied into the sheet's
    // pages_, which DoDisplay walks.
    for (auto& child : children_) {
        child->AddPages();
        pages_.push_back(child->Pages().front());
    }
}

std::unique_ptr<CPropSheet> CDocPropSheet::NewPage() { return std::make_unique<CDocPropSheetBase>(app_); }

std::unique_ptr<CPropSheet> CDevPropSheet::NewPage() { return std::make_unique<CDevPropSheetAbout>(app_); }

CDocPropSheetBase::~CDocPropSheetBase() = default;

// A page whose dialog was never created has nothing to save and counts as saved.
BOOL CDocPropSheetBase::SavePages() { return dialog_ ? dialog_->SaveToFeatures() : TRUE; }

void CDocPropSheetBase::AddPages() { pages_.push_back(Entry(IDS_FAX_DOCUMENT_PAGE, DocPageProc)); }

BOOL CDocPropSheetBase::CreatePageDialog(HWND page, const PROPSHEETPAGEW*) {
    return CreateDialogInPage(dialog_, app_, page, IDD_FAX_SETTINGS, app_->GetUIData(nullptr)->GetResourceModule(),
                              kDocPropSheetSource, u"CreateDocMFC pParent is NULL");
}

CDevPropSheetAbout::~CDevPropSheetAbout() = default;

void CDevPropSheetAbout::AddPages() { pages_.push_back(Entry(IDS_FAX_ABOUT_PAGE, DevPageProc)); }

BOOL CDevPropSheetAbout::CreatePageDialog(HWND page, const PROPSHEETPAGEW*) {
    // The About dialog always comes from the plug-in's own resources.
    return CreateDialogInPage(dialog_, app_, page, IDD_FAX_ABOUT, nullptr, kDevPropSheetSource,
                              u"CreateDevMFC pParent is NULL");
}
