// A report list whose cells can be links: a click on a link cell opens its
// address through the shell and shows the cell as visited from then on.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"

struct CLinkProperties {
    BOOL underline = 1;
    COLORREF colour = 0xFF0000;
    COLORREF visitedColour = 0x800080;
    HCURSOR cursor = nullptr;
};

struct CLinkItem {
    BOOL visited = FALSE;
    std::u16string address;
    const CLinkProperties* style = nullptr; // one of the list's two, not owned
};

class CListCtrlLink {
public:
    CListCtrlLink();
    ~CListCtrlLink();
    CListCtrlLink(const CListCtrlLink&) = delete;
    CListCtrlLink& operator=(const CListCtrlLink&) = delete;

    // Takes over the dialog's list control.
    bool SubclassDlgItem(UINT id, HWND dialog);
    HWND GetSafeHwnd() const { return hwnd_; }

    // One-click activation, full-row select, check boxes; row 0 selected and
    // focused; the normal style plain black; the link and normal fonts.
    void SetupLinks();
    // A new row with a plain cell item in column 0; its index, or -1.
    int InsertLinkItem(int row, const std::u16string& text);
    // Sets a cell's text and gives it a new item: a link with a non-empty
    // address, else plain. The result of setting the text.
    BOOL SetLinkItemText(int row, int column, LPCWSTR text, LPCWSTR address);
    CLinkItem* GetCellItem(int row, int column) const;
    // The list owns the item from now on; the one it replaces is freed.
    void SetCellItem(int row, int column, std::unique_ptr<CLinkItem> item);
    // How the owner's custom draw shows a cell: its colour and font. False
    // for a cell without an item.
    bool CellLook(int row, int column, COLORREF& colour, HFONT& font) const;

    // The owner hands its WM_NOTIFY here; true when the notification was the
    // list's item activation, which it handled.
    static bool ReflectNotify(LPARAM notify);

    const CLinkProperties& LinkStyle() const { return linkStyle_; }
    const CLinkProperties& NormalStyle() const { return normalStyle_; }

private:
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnItemActivate(const NMITEMACTIVATE& activation);
    // Rows from `row` on move by `by` (an insertion or a deletion before them).
    void MoveRows(int row, int by);
    void DeleteFonts();

    HWND hwnd_ = nullptr;
    WNDPROC original_ = nullptr;
    CLinkProperties linkStyle_;
    CLinkProperties normalStyle_;
    // Cell items by (row, column); the list owns them.
    std::map<std::pair<int, int>, std::unique_ptr<CLinkItem>> cells_;
    HFONT linkFont_ = nullptr;
    HFONT normalFont_ = nullptr;
    HCURSOR arrow_ = nullptr;
    LONG firstRowX_ = 0;
};
