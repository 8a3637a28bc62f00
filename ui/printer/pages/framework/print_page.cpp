/*
 * Gives every page and dialog its shared message handling. The template procedures pass each
 * message to Route, which hands it to the slot's object. At WM_INITDIALOG, Dispatch binds that
 * object to the window and the UI context, and from then on it answers only that window. Dispatch
 * splits WM_COMMAND and WM_NOTIFY into virtual handlers and leaves every other message to
 * OnMessage. The base handlers commit through ApplyDevmode on PSN_APPLY and disable the controls
 * when the user lacks permission. The helpers tell the sheet whether Apply should be lit, and
 * ReportSettingsChanged is the step that asks the change tracker.
 */
#include "pages/framework/print_page.h"

#include "cfgfile/change_tracker.h"
#include "model/res_string.h"
#include "pages/framework/apply_devmode.h"
#include "pages/basic/basic_page.h"
#include "platform/dialogs.h"
#include "plugin/ui_context.h"

namespace {

// The character limit passed to LoadResText for control texts and window titles.
constexpr int kTextChars = 260;

// EnumChildWindows callback; returning TRUE keeps the enumeration going, so every child it reaches
// is disabled.
BOOL DisableChild(HWND child, LPARAM) {
    EnableWindow(child, FALSE);
    return TRUE;
}

} // namespace

// Null until WM_INITDIALOG binds a context, so callers must check before using it.
SettingsAccess* PrintPage::Settings() const { return context_ != nullptr ? &context_->settings : nullptr; }

HWND PrintPage::Sheet() const { return window_ != nullptr ? GetParent(window_) : nullptr; }

HINSTANCE PrintPage::LanguageLibrary() const { return context_ != nullptr ? context_->languageLibrary : nullptr; }

HINSTANCE PrintPage::BitmapLibrary() const { return context_ != nullptr ? context_->bitmapLibrary : nullptr; }

// FALSE leaves every command to the dialog manager's default handling; pages override this to act
// on their controls.
BOOL PrintPage::OnCommand(int, int, HWND) { return FALSE; }

BOOL PrintPage::OnNotify(NMHDR* header, LRESULT& result) {
    switch (header->code) {
    case PSN_APPLY:
        OnApply();
        // The commit answered the sheet itself.
        result = GetWindowLongPtrW(window_, DWLP_MSGRESULT);
        // Returning TRUE makes Dispatch write `result` back into DWLP_MSGRESULT, so reading the
        // commit's own value first keeps it from being replaced by 0.
        return TRUE;
    case PSN_SETACTIVE:
        // PSN_SETACTIVE arrives each time the page is shown, so the controls are disabled again on
        // every activation; nothing here re-enables them.
        if (context_ != nullptr && context_->noPermission) {
            EnumChildWindows(window_, DisableChild, 0);
        }
        // Zero accepts the activation.
        result = 0;
        return TRUE;
    default:
        // Unhandled notifications make Dispatch return FALSE and leave DWLP_MSGRESULT untouched.
        return FALSE;
    }
}

void PrintPage::OnApply() { ApplyDevmode(window_, context_); }

BOOL PrintPage::OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) { return FALSE; }

// The context's flag is set even when there is no sheet to tell, as when the page has no parent.
void PrintPage::SendChanged() const {
    if (context_ != nullptr) {
        context_->changed = 1;
    }
    if (HWND sheet = Sheet()) {
        SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(window_), 0);
    }
}

// Unlike SendChanged, this leaves context_->changed as it is.
void PrintPage::SendUnchanged() const {
    if (HWND sheet = Sheet()) {
        SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(window_), 0);
    }
}

// Gets its result from CheckSettingsChanged and only maps that answer onto the sheet's Apply
// button. Example: owner page Basic, copies changed, asked for kBasicPage gives 4 and PSM_CHANGED;
// asked again after the copies go back gives 8 and PSM_UNCHANGED.
int PrintPage::ReportSettingsChanged(PageNumber page) const {
    printprops::ChangeWatch* watch = SheetChangeWatch();
    if (watch == nullptr || context_ == nullptr) {
        return -1;
    }
    // With no owner page yet, the question goes through even without a tracker, and the answer is
    // then 0.
    if (watch->ownerPage != kNoPage && !watch->tracker) {
        return -1;
    }
    int answer = printprops::CheckSettingsChanged(*watch, page, context_->settings);
    // Answer 0 (snapshot taken) and any other value leave Apply untouched.
    if (answer == 1 || answer == 4) {
        SendChanged();
    } else if (answer == 2 || answer == 8) {
        SendUnchanged();
    }
    return answer;
}

HWND PrintPage::Item(int id) const { return window_ != nullptr ? GetDlgItem(window_, id) : nullptr; }

// A missing control is skipped silently.
void PrintPage::SetItemText(int id, UINT stringId) const {
    HWND item = Item(id);
    if (item == nullptr) {
        return;
    }
    std::u16string text = LoadResText(LanguageLibrary(), stringId, kTextChars);
    SetWindowTextW(item, text.c_str());
}

void PrintPage::SetTitle(UINT stringId) const {
    if (window_ == nullptr) {
        return;
    }
    std::u16string text = LoadResText(LanguageLibrary(), stringId, kTextChars);
    SetWindowTextW(window_, text.c_str());
}

// Static because the template procedures have no object; when the slot holds no object, every
// message gets FALSE.
INT_PTR PrintPage::Route(PrintPage* page, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         UI_CONTEXT* context) {
    // Without its state object (out of memory) the page stays inert.
    return page != nullptr ? page->Dispatch(window, message, wParam, lParam, context) : FALSE;
}

INT_PTR PrintPage::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UI_CONTEXT* context) {
    // The binding is redone at each WM_INITDIALOG, so one slot object serves the window of each
    // new opening. DWLP_USER lets code that holds only the window handle reach the context.
    if (message == WM_INITDIALOG) {
        window_ = window;
        context_ = context;
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
        return OnInitDialog();
    }
    if (window != window_) {
        return FALSE; // before WM_INITDIALOG, or a stale window
    }
    INT_PTR answer = FALSE;
    switch (message) {
    case WM_COMMAND:
        // LOWORD is the control id, HIWORD the notification code, lParam the control's window.
        answer = OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        LRESULT result = 0;
        // The value is stored only when the notification is handled; a dialog procedure returning
        // TRUE makes the dialog manager answer with DWLP_MSGRESULT.
        if (header != nullptr && OnNotify(header, result)) {
            SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
            answer = TRUE;
        }
        break;
    }
    default:
        // OnMessage may have written `answer` before declining, so the value is reset to keep a
        // stale answer from being returned.
        if (!OnMessage(message, wParam, lParam, answer)) {
            answer = FALSE;
        }
        break;
    }
    // This is checked after the handlers, so a page still sees WM_NCDESTROY while bound; after it,
    // messages for the old handle fail the window check.
    if (message == WM_NCDESTROY) {
        // The object outlives the window and is bound again at the next opening.
        window_ = nullptr;
    }
    return answer;
}
