// The base of the plug-in's property pages and dialogs. Each page or dialog
// is a state object in its slot of the page state table (one per sheet
// thread) and a dialog procedure over a template of the language library;
// the procedure finds the thread's object, binds it to the window and the UI
// context at WM_INITDIALOG and hands it the messages.
//
// A page derives from PrintPage, overrides what it handles and names its
// procedure PrintPage::PageProc<ItsClass, ItsSlot> (a sheet page: the
// context is the page record's lParam) or PrintPage::DialogProc<...> (a
// modal dialog: the context is the dialog's parameter).
#pragma once

#include "model/private_field_table.h"
#include "pages/framework/page_state_table.h"
#include "platform/property_sheets.h"
#include "platform/window.h"

struct UI_CONTEXT;

// The owner page numbers of the change watch and the context's snapshot page.
enum PageNumber : int { kNoPage = 0, kBasicPage = 1, kPaperPage = 2, kLayoutPage = 3, kWatermarkPage = 4 };

class PrintPage : public PageState {
public:
    HWND Window() const { return window_; }
    UI_CONTEXT* Context() const { return context_; }
    // The settings of the context's working device mode; null without a context.
    SettingsAccess* Settings() const;
    // A page's property sheet (its parent); a dialog's owner.
    HWND Sheet() const;
    HINSTANCE LanguageLibrary() const;
    HINSTANCE BitmapLibrary() const;

    template <class T, PageSlot S> static INT_PTR PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        UI_CONTEXT* context = nullptr;
        if (message == WM_INITDIALOG && lParam != 0) {
            context = reinterpret_cast<UI_CONTEXT*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
        }
        return Route(GetPageStateOf<T>(S), window, message, wParam, lParam, context);
    }

    template <class T, PageSlot S>
    static INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        UI_CONTEXT* context = message == WM_INITDIALOG ? reinterpret_cast<UI_CONTEXT*>(lParam) : nullptr;
        return Route(GetPageStateOf<T>(S), window, message, wParam, lParam, context);
    }

protected:
    // After the window and context are bound. TRUE lets the dialog manager set the focus.
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual BOOL OnCommand(int id, int code, HWND control);
    // WM_NOTIFY; when handled, `result` goes to DWLP_MSGRESULT. The base
    // commits on PSN_APPLY (OnApply) and shows a page with its controls
    // disabled when the user may not change the printer's settings.
    virtual BOOL OnNotify(NMHDR* header, LRESULT& result);
    virtual void OnApply();
    // Any other message; TRUE when handled, with the procedure's answer.
    virtual BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer);

    // Lights the sheet's Apply button for this page and notes the change.
    void SendChanged() const;
    void SendUnchanged() const;
    // Asks the change tracker whether the settings differ from its snapshot
    // for `page` and lights or clears Apply accordingly; returns the
    // tracker's answer (0 snapshot taken, 1/2 other page changed/unchanged,
    // 4/8 owner page changed/unchanged; -1 when the sheet has no tracker).
    int ReportSettingsChanged(PageNumber page) const;

    // A control's window, and its text by string id of the language library.
    HWND Item(int id) const;
    void SetItemText(int id, UINT stringId) const;
    void SetTitle(UINT stringId) const;

private:
    static INT_PTR Route(PrintPage* page, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         UI_CONTEXT* context);
    INT_PTR Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UI_CONTEXT* context);

    HWND window_ = nullptr;
    UI_CONTEXT* context_ = nullptr;
};
