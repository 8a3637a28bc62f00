// Combo boxes: a selection field (or an edit) over a list. The program's
// messages (CB_SETCURSEL, CB_SELECTSTRING...) tell nobody; what the user
// does tells the parent through CBN_* notifications.
#include <algorithm>

#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

// Per-combo state, reached through EnsureControl or ControlOf. selected is -1 when nothing is
// chosen, and it is shifted as items are inserted or removed before it so that it keeps naming the
// same item.
struct ComboData : ControlData {
    ItemList list;
    int selected = -1;
    bool dropped = false;
    bool focused = false;
    // Maximum edit text length. CB_LIMITTEXT with 0 restores this default, and EditTyped refuses
    // any character that would make the text longer than this.
    UINT limit = 0x7FFFFFFE;
    // Edit selection as character offsets. The two may come in either order; EditTyped takes their
    // minimum and maximum.
    int editStart = 0;
    int editEnd = 0;
    // For combos that are not owner-drawn, FitField sets both heights to the font height plus 2.
    // Owner-drawn combos take them from WM_MEASUREITEM or CB_SETITEMHEIGHT.
    UINT itemHeight = 16;
    UINT fieldHeight = 16;
    // 0 makes CB_GETDROPPEDWIDTH report the client width instead.
    int droppedWidth = 0;
};

// The low two style bits pick the kind: CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST.
UINT Kind(HWND combo) { return StyleOf(combo) & 0x3; }
bool HasEdit(HWND combo) { return Kind(combo) != CBS_DROPDOWNLIST; }
bool OwnerDrawn(HWND combo) { return (StyleOf(combo) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// Items keep text unless the combo is owner-drawn without CBS_HASSTRINGS. In that case the add or
// insert lParam is stored as the item's data.
bool KeepsStrings(HWND combo) { return !OwnerDrawn(combo) || (StyleOf(combo) & CBS_HASSTRINGS); }

// Reads the lParam of CB_ADDSTRING or CB_INSERTSTRING as a string when the combo keeps strings,
// and otherwise keeps the raw value as item data.
ListItem ItemFrom(HWND combo, LPARAM lParam) {
    ListItem item;
    if (KeepsStrings(combo))
        item.text = WideFrom(reinterpret_cast<LPCWSTR>(lParam));
    else
        item.data = static_cast<ULONG_PTR>(lParam);
    return item;
}

// The selection shows in the field (or the edit) as the item's text.
void Select(HWND combo, ComboData& data, int index) {
    // Any invalid index, including -1, clears the selection.
    data.selected = data.list.Valid(index) ? index : -1;
    // When the selection is cleared, a combo with an edit keeps its typed text, while a drop-down
    // list's field is emptied.
    if (data.selected >= 0 || !HasEdit(combo))
        SetTextOf(combo, data.selected >= 0 ? data.list.items[static_cast<std::size_t>(data.selected)].text : u"");
    // Afterwards the whole shown text is selected; for example, choosing "Apple" sets the edit
    // selection to 0..5.
    data.editStart = 0;
    data.editEnd = static_cast<int>(TextOf(combo).size());
    InvalidateRect(combo, nullptr, TRUE);
}

// A simple combo always shows its list, so nothing happens for it. Asking for the state the list
// is already in also does nothing and sends nothing.
void Drop(HWND combo, ComboData& data, bool down) {
    if (Kind(combo) == CBS_SIMPLE || data.dropped == down)
        return;
    // CBN_DROPDOWN goes out before dropped becomes true, and CBN_CLOSEUP after it becomes false,
    // so the parent sees the list closed during both notifications.
    if (down)
        NotifyCommand(combo, CBN_DROPDOWN);
    data.dropped = down;
    if (!down)
        NotifyCommand(combo, CBN_CLOSEUP);
    InvalidateRect(combo, nullptr, TRUE);
}

// The user chose an item from the list (or moved to it with the keys).
void UserSelect(HWND combo, ComboData& data, int index, bool closeList) {
    // An invalid index is ignored and no notification is sent.
    if (!data.list.Valid(index))
        return;
    // changed must be taken before Select overwrites selected.
    bool changed = index != data.selected;
    Select(combo, data, index);
    if (changed)
        NotifyCommand(combo, CBN_SELCHANGE);
    // CBN_SELENDOK is sent before Drop, so it reaches the parent ahead of CBN_CLOSEUP.
    if (closeList && data.dropped) {
        NotifyCommand(combo, CBN_SELENDOK);
        Drop(combo, data, false);
    }
}

// Applies one typed character to the edit text. It replaces the selection, or deletes on
// backspace, and then leaves the caret collapsed.
void EditTyped(HWND combo, ComboData& data, WCHAR c) {
    std::u16string text = TextOf(combo);
    // The offsets are clamped because they can lie past the end of text that was changed through
    // WM_SETTEXT or Select.
    int a = std::clamp(std::min(data.editStart, data.editEnd), 0, static_cast<int>(text.size()));
    int b = std::clamp(std::max(data.editStart, data.editEnd), 0, static_cast<int>(text.size()));
    // With an empty selection, backspace deletes the character before the caret: "abc" with the
    // caret at 2 becomes "ac" with the caret at 1. At caret 0 nothing changes and nothing is
    // notified.
    if (c == 0x08) {
        if (a == b && a == 0)
            return;
        if (a == b)
            --a;
        text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    } else {
        // Other control characters are dropped without notification.
        if (c < 0x20)
            return;
        // Checks the length after replacement. With limit 3 and text "abc" and nothing selected,
        // 3-0+1=4>3, so the key beeps and is rejected. With "b" selected, 3-1+1=3 is allowed.
        if (text.size() - static_cast<std::size_t>(b - a) + 1 > data.limit) {
            MessageBeep(0);
            return;
        }
        DWORD style = StyleOf(combo);
        // The case styles convert only ASCII letters.
        if ((style & CBS_UPPERCASE) && c >= u'a' && c <= u'z')
            c = static_cast<WCHAR>(c - u'a' + u'A');
        if ((style & CBS_LOWERCASE) && c >= u'A' && c <= u'Z')
            c = static_cast<WCHAR>(c - u'A' + u'a');
        text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), 1, c);
        ++a;
    }
    // CBN_EDITUPDATE is sent before the text is stored, and CBN_EDITCHANGE after.
    NotifyCommand(combo, CBN_EDITUPDATE);
    SetTextOf(combo, text);
    // The caret lands after an inserted character, or at the start of the removed range.
    data.editStart = data.editEnd = a;
    InvalidateRect(combo, nullptr, TRUE);
    NotifyCommand(combo, CBN_EDITCHANGE);
}

// A drop-down combo box is as high as its field; the height its creator
// gave is the list's.
void FitField(HWND combo, ComboData& data) {
    // Owner-drawn combos keep the heights they were given; all other combos are measured from the
    // current font.
    if (!OwnerDrawn(combo)) {
        HDC hdc = CreateCompatibleDC(nullptr);
        SelectObject(hdc, ControlFont(combo));
        TEXTMETRICW tm{};
        GetTextMetricsW(hdc, &tm);
        DeleteDC(hdc);
        // For example, a 13-pixel font gives fieldHeight 15 and a window height of 21.
        data.fieldHeight = data.itemHeight = static_cast<UINT>(tm.tmHeight + 2);
    }
    // A simple combo keeps its creation size, because its list lies inside the window.
    if (Kind(combo) == CBS_SIMPLE)
        return;
    RECT r = ClientRectOf(combo);
    // Only the height changes: the field plus the same 6 pixels that Paint allows around it. The
    // width stays as it is.
    SetWindowPos(combo, nullptr, 0, 0, r.right, static_cast<int>(data.fieldHeight) + 6,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(HWND combo, HDC hdc, const ComboData& data) {
    RECT client = ClientRectOf(combo);
    // The field is capped at the client height, and the rest of the client area is filled with the
    // static brush.
    RECT field{0, 0, client.right, std::min<LONG>(client.bottom, static_cast<LONG>(data.fieldHeight) + 6)};
    FillRect(hdc, &client, ControlBrush(combo, hdc, WM_CTLCOLORSTATIC));
    HBRUSH back = ControlBrush(combo, hdc, WM_CTLCOLOREDIT);
    FillRect(hdc, &field, back);
    Draw3dFrame(hdc, field, true);
    RECT text{field.left + 3, field.top + 2, field.right - 3, field.bottom - 2};
    if (Kind(combo) != CBS_SIMPLE) {
        // The drop-down button.
        int arrow = GetSystemMetrics(SM_CXVSCROLL);
        // The button is as wide as a vertical scroll bar and is drawn sunken while the list is
        // dropped.
        RECT button{field.right - 2 - arrow, field.top + 2, field.right - 2, field.bottom - 2};
        FillRect(hdc, &button, GetSysColorBrush(COLOR_BTNFACE));
        Draw3dFrame(hdc, button, data.dropped);
        int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
        // A downward triangle 8 pixels wide and 4 high, centred in the button.
        POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
        SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        Polygon(hdc, tri, 3);
        text.right = button.left - 1;
    }
    // Owner-drawn drop-down lists let the parent draw the selected item into the field. With no
    // selection, the index -1 is passed cast to UINT and the item data is 0.
    if (OwnerDrawn(combo) && !HasEdit(combo)) {
        UINT state = ODS_COMBOBOXEDIT | (data.focused ? ODS_SELECTED | ODS_FOCUS : 0) |
                     (IsWindowEnabled(combo) ? 0 : ODS_DISABLED);
        ULONG_PTR itemData = data.selected >= 0 ? data.list.items[static_cast<std::size_t>(data.selected)].data : 0;
        SendDrawItem(combo, hdc, ODT_COMBOBOX, static_cast<UINT>(data.selected), ODA_DRAWENTIRE, state, text,
                     itemData);
        return;
    }
    // Only a focused drop-down list is highlighted; combos with an edit draw plain text.
    if (data.focused && !HasEdit(combo)) {
        FillRect(hdc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    DrawControlText(combo, hdc, TextOf(combo), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

} // namespace

// Acts as if the user clicked an item. Returns false without change if the control is missing or
// disabled or the index is invalid. For drop-down kinds the parent receives CBN_DROPDOWN (if the
// list was closed), CBN_SELCHANGE (if the item differs), CBN_SELENDOK and CBN_CLOSEUP, in that
// order. A simple combo gets only CBN_SELCHANGE.
bool ComboUserPick(HWND combo, int index) {
    auto data = ControlOf<ComboData>(combo);
    if (!data || !IsWindowEnabled(combo) || !data->list.Valid(index))
        return false;
    if (GetFocus() != combo)
        SetFocus(combo);
    if (Kind(combo) != CBS_SIMPLE && !data->dropped)
        Drop(combo, *data, true);
    UserSelect(combo, *data, index, true);
    return true;
}

LRESULT ComboBoxProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without state, every message returns 0 and gets no default handling.
    auto data = EnsureControl<ComboData>(combo);
    if (!data)
        return 0;
    auto& list = data->list;
    switch (message) {
    case WM_CREATE:
        if (OwnerDrawn(combo)) {
            // Fixed owner-drawn combos measure the field (-1) and the items once.
            data->fieldHeight = SendMeasureItem(combo, ODT_COMBOBOX, static_cast<UINT>(-1), data->fieldHeight, 0);
            data->itemHeight = SendMeasureItem(combo, ODT_COMBOBOX, 0, data->itemHeight, 0);
        }
        // For owner-drawn combos this only resizes the window from the measured field height.
        // Otherwise it replaces both heights with font-based ones.
        FitField(combo, *data);
        return 0;
    case WM_SETFONT:
        // Default handling takes the font first, and then the field is refitted to it.
        DefWindowProcW(combo, message, wParam, lParam);
        FitField(combo, *data);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | (HasEdit(combo) ? DLGC_HASSETSEL : 0);
    case CB_ADDSTRING: {
        ListItem item = ItemFrom(combo, lParam);
        int at = (StyleOf(combo) & CBS_SORT) ? list.AddSorted(std::move(item)) : list.Insert(-1, std::move(item));
        // An item inserted at or before the selection pushes it down by one. For example, selected
        // 2 and an insert at 1 gives selected 3.
        if (at <= data->selected && data->selected >= 0 && at >= 0)
            ++data->selected;
        InvalidateRect(combo, nullptr, TRUE);
        return at;
    }
    case CB_INSERTSTRING: {
        // wParam -1 appends; any other out-of-range index returns CB_ERR and leaves the list
        // unchanged.
        int at = list.Insert(static_cast<int>(wParam), ItemFrom(combo, lParam));
        if (at < 0)
            return CB_ERR;
        if (at <= data->selected && data->selected >= 0)
            ++data->selected;
        return at;
    }
    case CB_DELETESTRING: {
        int index = static_cast<int>(wParam);
        if (!list.Remove(index))
            return CB_ERR;
        // Removing the selected item clears the selection. Removing an earlier item shifts it up.
        // The call returns the remaining count.
        if (index == data->selected)
            Select(combo, *data, -1);
        else if (index < data->selected)
            --data->selected;
        return list.Count();
    }
    case CB_RESETCONTENT:
        // Items go first, so Select(-1) sees an empty list. Combos with an edit keep their text.
        list.items.clear();
        Select(combo, *data, -1);
        return CB_OKAY;
    case CB_GETCOUNT:
        return list.Count();
    case CB_GETCURSEL:
        return data->selected;
    case CB_SETCURSEL: {
        int index = static_cast<int>(wParam);
        Select(combo, *data, index);
        // Program selection sends no CBN_* notification. An invalid index such as -1 clears the
        // selection and also returns CB_ERR.
        return list.Valid(index) ? index : CB_ERR;
    }
    case CB_GETLBTEXT: {
        int index = static_cast<int>(wParam);
        if (!list.Valid(index) || !lParam)
            return CB_ERR;
        auto& item = list.items[static_cast<std::size_t>(index)];
        // Without strings, lParam is taken as the place to write the item's data value, and the
        // call returns its size.
        if (!KeepsStrings(combo)) {
            *reinterpret_cast<ULONG_PTR*>(lParam) = item.data;
            return sizeof(ULONG_PTR);
        }
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        // No buffer size is passed, so the caller's buffer must hold CB_GETLBTEXTLEN characters
        // plus the terminator.
        std::copy(item.text.begin(), item.text.end(), out);
        out[item.text.size()] = 0;
        return static_cast<LRESULT>(item.text.size());
    }
    case CB_GETLBTEXTLEN: {
        int index = static_cast<int>(wParam);
        if (!list.Valid(index))
            return CB_ERR;
        return KeepsStrings(combo) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].text.size())
                                   : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        // The search starts after the wParam item and wraps around, comparing folded case: a
        // prefix match for CB_FINDSTRING, the whole text for CB_FINDSTRINGEXACT.
        return list.Find(static_cast<int>(wParam), WideFrom(reinterpret_cast<LPCWSTR>(lParam)),
                         message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        // Matches by prefix the way CB_FINDSTRING does, then selects without notifying.
        int found = list.Find(static_cast<int>(wParam), WideFrom(reinterpret_cast<LPCWSTR>(lParam)), false);
        if (found < 0)
            return CB_ERR;
        Select(combo, *data, found);
        return found;
    }
    case CB_GETITEMDATA: {
        int index = static_cast<int>(wParam);
        return list.Valid(index) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].data) : CB_ERR;
    }
    case CB_SETITEMDATA: {
        int index = static_cast<int>(wParam);
        if (!list.Valid(index))
            return CB_ERR;
        list.items[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    }
    case CB_LIMITTEXT:
        data->limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
        return TRUE;
    case CB_GETEDITSEL:
        if (!HasEdit(combo))
            return CB_ERR;
        // Each out-pointer is filled only when it is non-null. The result packs the start in the
        // low word and the end in the high word.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(data->editStart);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(data->editEnd);
        return MAKELRESULT(data->editStart, data->editEnd);
    case CB_SETEDITSEL: {
        if (!HasEdit(combo))
            return CB_ERR;
        int length = static_cast<int>(TextOf(combo).size());
        // Offsets are signed 16-bit. A negative start takes the previous end, because editStart is
        // set before editEnd changes. An end of -1 or past the text means the end: (0,-1) on
        // "hello" selects 0..5.
        int a = static_cast<SHORT>(LOWORD(lParam)), b = static_cast<SHORT>(HIWORD(lParam));
        data->editStart = a < 0 ? data->editEnd : std::min(a, length);
        data->editEnd = (b < 0 || b > length) ? length : b;
        return TRUE;
    }
    case CB_SHOWDROPDOWN:
        Drop(combo, *data, wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return data->dropped ? TRUE : FALSE;
    case CB_SETITEMHEIGHT:
        // -1 addresses the field; any other wParam sets the one height shared by all items.
        if (static_cast<int>(wParam) == -1)
            data->fieldHeight = static_cast<UINT>(lParam);
        else
            data->itemHeight = static_cast<UINT>(lParam);
        InvalidateRect(combo, nullptr, TRUE);
        return 0;
    case CB_GETITEMHEIGHT:
        return static_cast<int>(wParam) == -1 ? data->fieldHeight : data->itemHeight;
    case CB_SETDROPPEDWIDTH:
        data->droppedWidth = static_cast<int>(wParam);
        return data->droppedWidth;
    case CB_GETDROPPEDWIDTH:
        return data->droppedWidth ? data->droppedWidth : ClientRectOf(combo).right;
    case WM_SETTEXT: {
        // A drop-down list accepts only text that matches an item exactly, ignoring case. That
        // item becomes the selection without CBN_* notifications. With no match the call returns
        // CB_ERR and nothing changes.
        if (!HasEdit(combo)) {
            // A drop-down list shows only its items.
            int found = list.Find(-1, WideFrom(reinterpret_cast<LPCWSTR>(lParam)), true);
            if (found < 0)
                return CB_ERR;
            Select(combo, *data, found);
            return TRUE;
        }
        // A combo with an edit stores the text as given and puts the caret at 0. The list
        // selection is not touched.
        DefWindowProcW(combo, message, wParam, lParam);
        data->editStart = data->editEnd = 0;
        return TRUE;
    }
    case WM_CHAR: {
        WCHAR c = static_cast<WCHAR>(wParam);
        if (HasEdit(combo)) {
            EditTyped(combo, *data, c);
            return 0;
        }
        // In a drop-down list a letter moves to the next item starting with it.
        if (c >= 0x20) {
            // The search starts after the current item and wraps, so repeated presses of one
            // letter cycle through the items that start with it. With nothing selected it starts
            // at item 0.
            int found = list.Find(data->selected, std::u16string(1, c), false);
            if (found >= 0)
                UserSelect(combo, *data, found, false);
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_F4:
            Drop(combo, *data, !data->dropped);
            return 0;
        // Return confirms and Escape cancels, and each acts only while the list is dropped.
        case VK_RETURN:
            if (data->dropped) {
                NotifyCommand(combo, CBN_SELENDOK);
                Drop(combo, *data, false);
            }
            return 0;
        case VK_ESCAPE:
            if (data->dropped) {
                NotifyCommand(combo, CBN_SELENDCANCEL);
                Drop(combo, *data, false);
            }
            return 0;
        case VK_DOWN:
        case VK_UP: {
            // For example, selected 3 plus Up gives 2. With nothing selected both keys go to item
            // 0. At either end the clamp keeps the same item, which UserSelect does not report as
            // a change.
            int next = data->selected + (wParam == VK_DOWN ? 1 : -1);
            if (data->selected < 0)
                next = 0;
            UserSelect(combo, *data, std::clamp(next, 0, list.Count() - 1), false);
            return 0;
        }
        default:
            return 0;
        }
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled(combo))
            return 0;
        SetFocus(combo);
        // A click toggles the list. Closing it this way sends CBN_SELENDCANCEL before CBN_CLOSEUP.
        if (data->dropped)
            NotifyCommand(combo, CBN_SELENDCANCEL);
        Drop(combo, *data, !data->dropped);
        return 0;
    case WM_SETFOCUS:
        data->focused = true;
        InvalidateRect(combo, nullptr, TRUE);
        NotifyCommand(combo, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Losing focus cancels an open list before CBN_KILLFOCUS is sent.
        if (data->dropped) {
            NotifyCommand(combo, CBN_SELENDCANCEL);
            Drop(combo, *data, false);
        }
        data->focused = false;
        InvalidateRect(combo, nullptr, TRUE);
        NotifyCommand(combo, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(combo, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(combo, &ps))
            Paint(combo, hdc, *data);
        EndPaint(combo, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing is skipped.
        return 1;
    default:
        return DefWindowProcW(combo, message, wParam, lParam);
    }
}

} // namespace platform::windows
