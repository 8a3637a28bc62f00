// The Layout page: orientation, pages per sheet, their order and borders,
// zoom, the advanced options, and a preview of the sheet.
#pragma once

#include <string>

#include "pages/framework/control_wrappers.h"
#include "pages/framework/print_page.h"

// A PrintPage that overrides its four dialog hooks for initialization, commands, notifications and
// other messages. Its private members hold wrappers for the zoom field, the three lists and the
// orientation radios, plus the zoom tip window and its text.
class LayoutPage : public PrintPage {
public:
    // The picture the sheet preview shows now (0: none).
    int PreviewBitmapId() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) override;

private:
    short Private(const char* name, short fallback) const;
    short Zoom() const;
    void SetZoom(short zoom) const;
    void MarkUntitled() const;
    void Repaint(int id) const;
    void FillOrderList(int multipleUp) const;
    void SelectByData(const CCtlWnd& list, int data) const;
    void EnableZoomField(bool on);
    void ApplyControlState(int multipleUp);
    void Refresh();
    void ShowLayoutWarning(UINT textId) const;
    void OnLandscape();
    void OnPortrait();
    void OnOrientation(int orientation);
    void OnPagesPerSheet();
    void OnOrder();
    void OnBorder();
    void OnZoomChange();
    void OnZoomLeave();
    bool OnLeave();
    void OnAdvanced();
    void OnDefaults();
    void DrawPreview(const DRAWITEMSTRUCT& item) const;

    CIntEdit zoomField_;
    CCtlWnd pagesList_;
    CCtlWnd orderList_;
    CCtlWnd borderList_;
    CRadioGroup orientationGroup_;
    CRadioCtl landscape_;
    CRadioCtl portrait_;
    // Stays null until a tip window is stored here.
    HWND zoomTip_ = nullptr;
    std::u16string tipText_;
};

// The dialog procedure for this page, instantiated from PrintPage::PageProc for LayoutPage in the
// Layout slot.
inline constexpr DLGPROC LayoutPageProc = PrintPage::PageProc<LayoutPage, PageSlot::Layout>;
