// Buttons: push buttons, check boxes (plain, automatic, three-state), radio
// buttons, group boxes, owner-drawn and bitmap buttons.
//
// A plain check box or radio button only tells its parent it was clicked
// (BN_CLICKED); an automatic one changes its own state first. BM_SETCHECK
// changes the state and tells nobody.
#include <algorithm>

#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

// Per-button state: check holds a BST_ value, pushed is the pressed look between press and
// release, and focused draws the focus rectangle. The image handle is never freed here;
// BM_SETIMAGE hands the old one back.
struct ButtonData : ControlData {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    HANDLE image = nullptr;
};

UINT TypeOf(HWND button) { return StyleOf(button) & BS_TYPEMASK; }

// Compares the class procedure under the table lock, so a window with matching style bits that
// isn't a button is kept out of radio groups.
bool IsButton(HWND window) {
    auto w = Find(window, false);
    std::lock_guard g(TableLock());
    return w && w->cls->proc == ButtonProc;
}

bool IsCheckType(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Indeterminate becomes checked on two-state types, so BST_INDETERMINATE sent to an automatic
// check box stores BST_CHECKED. Types without a check ignore the call. The tab stop is adjusted
// before the unchanged-state return, and only a real change repaints.
void SetCheck(HWND button, ButtonData& data, UINT check) {
    UINT type = TypeOf(button);
    if (!IsCheckType(type))
        return;
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
        check = BST_CHECKED;
    // A checked radio button is where Tab enters its group.
    if (IsRadio(type)) {
        DWORD style = StyleOf(button);
        DWORD wanted = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (wanted != style)
            SetWindowLongPtrW(button, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    }
    if (data.check == check)
        return;
    data.check = check;
    InvalidateRect(button, nullptr, TRUE);
}

// The automatic radio buttons of this one's group, itself included.
std::vector<HWND> RadioGroup(HWND button) {
    // The children are copied under the lock, so StyleOf and TypeOf later run on the copy without
    // holding it.
    HWND parent = ParentOf(button);
    std::vector<HWND> siblings;
    if (auto p = Find(parent, false)) {
        std::lock_guard g(TableLock());
        siblings = p->children;
    }
    auto at = std::find(siblings.begin(), siblings.end(), button);
    // A button missing from its parent's children forms a group of its own.
    if (at == siblings.end())
        return {button};
    auto first = at;
    // Walks back to the nearest sibling with WS_GROUP, which is included, or to the first child,
    // and forward to the next WS_GROUP sibling, which is excluded. With children A(WS_GROUP) B C
    // D(WS_GROUP), C's range is A, B, C.
    while (first != siblings.begin() && !(StyleOf(*first) & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != siblings.end() && !(StyleOf(*last) & WS_GROUP))
        ++last;
    std::vector<HWND> group;
    for (auto it = first; it != last; ++it)
        if (TypeOf(*it) == BS_AUTORADIOBUTTON && IsButton(*it))
            group.push_back(*it);
    return group;
}

// The state changes before BN_CLICKED is sent, so the parent reads the new state; other types only
// notify.
void Clicked(HWND button) {
    auto data = ControlOf<ButtonData>(button);
    if (!data)
        return;
    switch (TypeOf(button)) {
    case BS_AUTOCHECKBOX:
        SetCheck(button, *data, data->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Cycles through 0, 1, 2: unchecked, checked, indeterminate, then unchecked again.
        SetCheck(button, *data, (data->check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        // The others are cleared before this one is set, so after a click only this automatic
        // radio button of the group is checked.
        for (HWND other : RadioGroup(button))
            if (other != button)
                if (auto o = ControlOf<ButtonData>(other))
                    SetCheck(other, *o, BST_UNCHECKED);
        SetCheck(button, *data, BST_CHECKED);
        break;
    default:
        break;
    }
    NotifyCommand(button, BN_CLICKED);
}

void PaintCheck(HWND button, HDC hdc, const ButtonData& data, RECT client) {
    UINT type = TypeOf(button);
    DWORD style = StyleOf(button);
    constexpr int kBox = 13;
    bool leftText = (style & BS_LEFTTEXT) != 0;
    int top = (client.bottom - kBox) / 2;
    // The 13-pixel box is centred vertically, at the left edge, or at the right edge with
    // BS_LEFTTEXT.
    RECT box{leftText ? client.right - kBox : 0, top, leftText ? client.right : kBox, top + kBox};
    if (IsRadio(type)) {
        // The circle is white only while enabled and not pressed; otherwise it has the button face
        // colour.
        HBRUSH white = GetSysColorBrush(IsWindowEnabled(button) && !data.pushed ? COLOR_WINDOW : COLOR_BTNFACE);
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        SelectObject(hdc, white);
        Ellipse(hdc, box.left, box.top, box.right, box.bottom);
        if (data.check) {
            SelectObject(hdc, GetStockObject(BLACK_BRUSH));
            // Inset by 4 pixels on each side, the dot is 5 pixels wide inside the 13-pixel circle.
            Ellipse(hdc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
        }
    } else {
        DrawCheckBox(hdc, box, data.check, IsWindowEnabled(button) && !data.pushed);
    }
    RECT text = client;
    if (leftText)
        text.right = box.left - 4;
    else
        text.left = box.right + 4;
    const std::u16string label = TextOf(button);
    DrawControlText(button, hdc, label, text, DT_SINGLELINE | DT_VCENTER | (leftText ? DT_RIGHT : DT_LEFT));
    if (data.focused && !label.empty()) {
        // Around the text itself, as Windows frames it.
        RECT extent = text;
        DrawTextW(hdc, label.c_str(), static_cast<int>(label.size()), &extent, DT_SINGLELINE | DT_CALCRECT);
        // The width is clamped to the text area so a long label's frame stays inside it. The frame
        // sits on the aligned side, is centred vertically, grows by one pixel and is clipped to
        // the client area.
        const LONG width = std::min(extent.right - extent.left, text.right - text.left);
        const LONG height = extent.bottom - extent.top;
        RECT focus{leftText ? text.right - width : text.left, (text.top + text.bottom - height) / 2, 0, 0};
        focus.right = focus.left + width;
        focus.bottom = focus.top + height;
        InflateRect(&focus, 1, 1);
        IntersectRect(&focus, &focus, &client);
        DrawFocusRect(hdc, &focus);
    }
}

void Paint(HWND button, HDC hdc) {
    auto data = ControlOf<ButtonData>(button);
    if (!data)
        return;
    RECT client = ClientRectOf(button);
    UINT type = TypeOf(button);
    DWORD style = StyleOf(button);
    if (type == BS_OWNERDRAW) {
        // After the background is filled, the parent draws everything else from WM_DRAWITEM with
        // these state bits.
        UINT state = (data->pushed ? ODS_SELECTED : 0) | (data->focused ? ODS_FOCUS : 0) |
                     (IsWindowEnabled(button) ? 0 : ODS_DISABLED);
        FillRect(hdc, &client, ControlBrush(button, hdc, WM_CTLCOLORBTN));
        SendDrawItem(button, hdc, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, client, 0);
        return;
    }
    if (IsCheckType(type) || type == BS_GROUPBOX) {
        HBRUSH brush = ControlBrush(button, hdc, WM_CTLCOLORSTATIC);
        if (type == BS_GROUPBOX) {
            // Its own picture shows the parent's face inside the frame (it lies under its siblings).
            FillRect(hdc, &client, brush);
            TEXTMETRICW tm{};
            SelectObject(hdc, ControlFont(button));
            GetTextMetricsW(hdc, &tm);
            // Starting half a text line down puts the frame's top edge through the middle of the
            // label.
            RECT frame{client.left, client.top + tm.tmHeight / 2, client.right, client.bottom};
            std::u16string text = TextOf(button);
            if (text.empty()) {
                DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
                return;
            }
            RECT label{client.left + 8, client.top, client.right - 8, client.top + tm.tmHeight};
            RECT measure = label;
            DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
            // The label area shrinks to the measured text plus 2 pixels, but never past the right
            // edge minus 8.
            label.right = std::min(label.right, measure.right + 2);
            // The frame's top line stops at the label, which may lie on the parent's picture (a null brush).
            DrawEdge(hdc, &frame, EDGE_ETCHED, BF_LEFT | BF_BOTTOM | BF_RIGHT);
            RECT before{frame.left, frame.top, label.left, frame.bottom}, after{label.right, frame.top, frame.right,
                                                                             frame.bottom};
            DrawEdge(hdc, &before, EDGE_ETCHED, BF_TOP);
            DrawEdge(hdc, &after, EDGE_ETCHED, BF_TOP);
            FillRect(hdc, &label, brush);
            DrawControlText(button, hdc, text, label, DT_SINGLELINE | DT_LEFT);
            return;
        }
        FillRect(hdc, &client, brush);
        PaintCheck(button, hdc, *data, client);
        return;
    }
    // Push buttons: a raised face, pressed in while held; the default one framed in black.
    FillRect(hdc, &client, ControlBrush(button, hdc, WM_CTLCOLORBTN));
    RECT face = client;
    if (type == BS_DEFPUSHBUTTON) {
        // The default button gets a one-pixel black frame, and its face shrinks by one pixel to
        // fit inside it.
        FrameRect(hdc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&face, -1, -1);
    }
    Draw3dFrame(hdc, face, data->pushed);
    if ((style & BS_BITMAP) && data->image) {
        SIZE size = BitmapSize(static_cast<HBITMAP>(data->image));
        // Centred like the text, and shifted one pixel down and right while pushed.
        DrawBitmapAt(hdc, static_cast<HBITMAP>(data->image), (client.right - size.cx) / 2 + (data->pushed ? 1 : 0),
                     (client.bottom - size.cy) / 2 + (data->pushed ? 1 : 0));
    } else {
        RECT text = face;
        if (data->pushed)
            OffsetRect(&text, 1, 1);
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        DrawControlText(button, hdc, TextOf(button), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    if (data->focused) {
        RECT focus = face;
        // The focus rectangle lies 3 pixels inside the face.
        InflateRect(&focus, -3, -3);
        DrawFocusRect(hdc, &focus);
    }
}

void SetPushed(HWND button, ButtonData& data, bool pushed) {
    // Only a real change repaints.
    if (data.pushed == pushed)
        return;
    data.pushed = pushed;
    InvalidateRect(button, nullptr, TRUE);
}

} // namespace

LRESULT ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    // If the control data can't be had, every message returns 0 without reaching DefWindowProcW.
    auto data = EnsureControl<ButtonData>(button);
    if (!data)
        return 0;
    UINT type = TypeOf(button);
    switch (message) {
    // These codes tell the dialog manager which buttons are default or non-default push buttons
    // and which are radio buttons.
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    case BM_GETCHECK:
        // Types without a check always report BST_UNCHECKED.
        return IsCheckType(type) ? data->check : BST_UNCHECKED;
    case BM_SETCHECK:
        SetCheck(button, *data, static_cast<UINT>(wParam));
        return 0;
    case BM_GETSTATE:
        // Combines the check value with the pushed and focus bits.
        return data->check | (data->pushed ? BST_PUSHED : 0) | (data->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(button, *data, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // Replaces only the type bits and keeps the rest of the style; the low word of lParam asks
        // for a repaint.
        DWORD style = (StyleOf(button) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLongPtrW(button, GWL_STYLE, style);
        if (LOWORD(lParam))
            InvalidateRect(button, nullptr, TRUE);
        return 0;
    }
    // A press and release at the centre of the client area send the click through the same path as
    // the mouse, with focus and capture. A disabled button does nothing.
    case BM_CLICK: {
        if (!IsWindowEnabled(button))
            return 0;
        RECT r = ClientRectOf(button);
        LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(button, WM_LBUTTONUP, 0, at);
        return 0;
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(data->image);
    case BM_SETIMAGE: {
        HANDLE old = data->image;
        data->image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(button, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_LBUTTONDBLCLK:
        // Radio, owner-drawn and BS_NOTIFY buttons report a double-click; the others treat it as a
        // second press.
        if (IsRadio(type) || type == BS_OWNERDRAW || (StyleOf(button) & BS_NOTIFY)) {
            NotifyCommand(button, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        // Disabled buttons and group boxes ignore presses.
        if (!IsWindowEnabled(button) || type == BS_GROUPBOX)
            return 0;
        SetFocus(button);
        SetCapture(button);
        if (auto d = ControlOf<ButtonData>(button))
            SetPushed(button, *d, true);
        return 0;
    case WM_LBUTTONUP: {
        // Capture is always dropped; a click needs a press first and a release inside the client
        // area, so dragging out before release cancels it.
        if (GetCapture() == button)
            ReleaseCapture();
        if (!data->pushed)
            return 0;
        SetPushed(button, *data, false);
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT r = ClientRectOf(button);
        if (PtInRect(&r, at))
            Clicked(button);
        return 0;
    }
    case WM_KEYDOWN:
        // Space pushes the button, and its release clicks only while it is still pushed; losing
        // focus in between cancels the click.
        if (wParam == VK_SPACE && IsWindowEnabled(button))
            SetPushed(button, *data, true);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && data->pushed) {
            SetPushed(button, *data, false);
            Clicked(button);
        }
        return 0;
    case WM_CHAR:
        // Characters stop here, so the Space that drives the keyboard click goes no further.
        return 0;
    case WM_SETFOCUS:
        data->focused = true;
        InvalidateRect(button, nullptr, TRUE);
        if (StyleOf(button) & BS_NOTIFY)
            NotifyCommand(button, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        data->focused = false;
        // Losing focus cancels a press in progress without a click.
        if (data->pushed)
            SetPushed(button, *data, false);
        InvalidateRect(button, nullptr, TRUE);
        if (StyleOf(button) & BS_NOTIFY)
            NotifyCommand(button, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(button, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(button, &ps);
        if (hdc)
            Paint(button, hdc);
        EndPaint(button, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    default:
        return DefWindowProcW(button, message, wParam, lParam);
    }
}

} // namespace platform::windows
