#include "setup_wizard/list_ctrl_link.h"

#include <climits>
#include <vector>

#include "platform/controls.h"
#include "platform/processes.h"
#include "subclass.h"

namespace {

constexpr const WCHAR* kLinkListProperty = u"ZeruvLinkList";

CListCtrlLink* FromWindow(HWND window) {
    return reinterpret_cast<CListCtrlLink*>(GetPropW(window, kLinkListProperty));
}

// The list's font with the underline flag given; null when the list has none.
HFONT FontWithUnderline(HWND list, BOOL underline) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    if (font == nullptr || GetObjectW(font, sizeof lf, &lf) != static_cast<int>(sizeof lf))
        return nullptr;
    lf.lfUnderline = static_cast<BYTE>(underline);
    return CreateFontIndirectW(&lf);
}

} // namespace

CListCtrlLink::CListCtrlLink() { normalStyle_ = linkStyle_; }

CListCtrlLink::~CListCtrlLink() {
    RestoreControl(hwnd_, kLinkListProperty, original_);
    cells_.clear();
    DeleteFonts();
}

bool CListCtrlLink::SubclassDlgItem(UINT id, HWND dialog) {
    hwnd_ = SubclassControl(dialog, id, kLinkListProperty, this, &CListCtrlLink::WindowProc, original_);
    return hwnd_ != nullptr;
}

void CListCtrlLink::DeleteFonts() {
    for (HFONT* font : {&linkFont_, &normalFont_}) {
        if (*font)
            DeleteObject(*font);
        *font = nullptr;
    }
}

void CListCtrlLink::SetupLinks() {
    RECT first{};
    if (SendMessageW(hwnd_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)))
        firstRowX_ = first.left;
    const DWORD extended = LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES;
    SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    SetFocus(hwnd_);
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(hwnd_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    normalStyle_.underline = 0;
    normalStyle_.colour = 0;
    normalStyle_.visitedColour = 0;
    normalStyle_.cursor = arrow_;
    DeleteFonts();
    linkFont_ = FontWithUnderline(hwnd_, linkStyle_.underline);
    normalFont_ = FontWithUnderline(hwnd_, normalStyle_.underline);
}

int CListCtrlLink::InsertLinkItem(int row, const std::u16string& text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    // The window procedure moves the cells of later rows down.
    const int at = static_cast<int>(SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0)
        return -1;
    auto cell = std::make_unique<CLinkItem>();
    cell->style = &normalStyle_;
    SetCellItem(at, 0, std::move(cell));
    return at;
}

BOOL CListCtrlLink::SetLinkItemText(int row, int column, LPCWSTR text, LPCWSTR address) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text);
    const BOOL set = static_cast<BOOL>(
        SendMessageW(hwnd_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
    auto cell = std::make_unique<CLinkItem>();
    if (address && *address) {
        cell->address = address;
        cell->style = &linkStyle_;
    } else {
        cell->style = &normalStyle_;
    }
    SetCellItem(row, column, std::move(cell));
    return set;
}

CLinkItem* CListCtrlLink::GetCellItem(int row, int column) const {
    auto found = cells_.find({row, column});
    return found == cells_.end() ? nullptr : found->second.get();
}

void CListCtrlLink::SetCellItem(int row, int column, std::unique_ptr<CLinkItem> item) {
    if (item)
        cells_[{row, column}] = std::move(item);
    else
        cells_.erase({row, column});
}

bool CListCtrlLink::CellLook(int row, int column, COLORREF& colour, HFONT& font) const {
    const CLinkItem* item = GetCellItem(row, column);
    if (!item || !item->style)
        return false;
    colour = item->visited ? item->style->visitedColour : item->style->colour;
    font = item->style->underline ? linkFont_ : normalFont_;
    return true;
}

void CListCtrlLink::MoveRows(int row, int by) {
    std::vector<std::pair<std::pair<int, int>, std::unique_ptr<CLinkItem>>> moved;
    for (auto it = cells_.lower_bound({row, INT_MIN}); it != cells_.end();) {
        moved.emplace_back(std::make_pair(it->first.first + by, it->first.second), std::move(it->second));
        it = cells_.erase(it);
    }
    for (auto& [key, item] : moved)
        cells_[key] = std::move(item);
}

void CListCtrlLink::OnItemActivate(const NMITEMACTIVATE& activation) {
    if (activation.uChanged & LVIF_STATE)
        return;
    const int count = static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
    int row = static_cast<int>(SendMessageW(hwnd_, LVM_GETTOPINDEX, 0, 0));
    for (; row < count; ++row) {
        RECT bounds{};
        bounds.left = LVIR_BOUNDS;
        if (SendMessageW(hwnd_, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds)) &&
            activation.ptAction.y >= bounds.top && activation.ptAction.y < bounds.bottom)
            break;
    }
    if (row >= count)
        return;
    CLinkItem* item = GetCellItem(row, activation.iSubItem);
    if (!item || item->address.empty())
        return;
    ShellExecuteW(nullptr, nullptr, item->address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    item->visited = TRUE;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

bool CListCtrlLink::ReflectNotify(LPARAM notify) {
    const auto* header = reinterpret_cast<const NMHDR*>(notify);
    if (!header || header->code != LVN_ITEMACTIVATE)
        return false;
    CListCtrlLink* list = FromWindow(header->hwndFrom);
    if (!list)
        return false;
    list->OnItemActivate(*reinterpret_cast<const NMITEMACTIVATE*>(notify));
    return true;
}

LRESULT CListCtrlLink::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CListCtrlLink* list = FromWindow(window);
    return list ? list->OnMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CListCtrlLink::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(original_, hwnd_, message, wParam, lParam);
    // Cell items follow their rows: an insertion moves the later ones down,
    // a deletion frees the row's items and moves the later ones up.
    switch (message) {
    case LVM_INSERTITEMW:
        if (result >= 0)
            MoveRows(static_cast<int>(result), 1);
        break;
    case LVM_DELETEITEM:
        if (result) {
            const int row = static_cast<int>(wParam);
            cells_.erase(cells_.lower_bound({row, INT_MIN}), cells_.lower_bound({row + 1, INT_MIN}));
            MoveRows(row + 1, -1);
        }
        break;
    case LVM_DELETEALLITEMS:
        if (result)
            cells_.clear();
        break;
    case WM_NCDESTROY:
        cells_.clear();
        break;
    default:
        break;
    }
    return result;
}
