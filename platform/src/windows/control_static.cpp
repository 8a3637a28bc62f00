// Static controls: text, frames and rectangles, icons and bitmaps, owner-drawn.
#include "platform/icons.h"
#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

// `image` holds the HBITMAP or HICON drawn by SS_BITMAP and SS_ICON. It is loaded at creation or
// replaced by STM_SETIMAGE and STM_SETICON.
struct StaticData : ControlData {
    HANDLE image = nullptr;
};

// The type is a value within the style, compared for equality rather than tested as flags.
UINT TypeOf(HWND control) { return StyleOf(control) & SS_TYPEMASK; }

bool IsImage(UINT type) { return type == SS_ICON || type == SS_BITMAP; }

void Paint(HWND control, HDC hdc, const StaticData& data) {
    RECT client = ClientRectOf(control);
    UINT type = TypeOf(control);
    DWORD style = StyleOf(control);
    auto fill = [&](int color) { FillRect(hdc, &client, GetSysColorBrush(color)); };
    auto frame = [&](int color) { FrameRect(hdc, &client, GetSysColorBrush(color)); };
    // Rectangles, frames, etched lines and owner-drawn statics draw here and return, with no
    // background fill and no text.
    switch (type) {
    case SS_BLACKRECT:
        return fill(COLOR_WINDOWFRAME);
    case SS_GRAYRECT:
        return fill(COLOR_BTNSHADOW);
    case SS_WHITERECT:
        return fill(COLOR_WINDOW);
    case SS_BLACKFRAME:
        return frame(COLOR_WINDOWFRAME);
    case SS_GRAYFRAME:
        return frame(COLOR_BTNSHADOW);
    case SS_WHITEFRAME:
        return frame(COLOR_WINDOW);
    case SS_ETCHEDHORZ:
        DrawEdge(hdc, &client, EDGE_ETCHED, BF_TOP);
        return;
    case SS_ETCHEDVERT:
        DrawEdge(hdc, &client, EDGE_ETCHED, BF_LEFT);
        return;
    case SS_ETCHEDFRAME:
        DrawEdge(hdc, &client, EDGE_ETCHED, BF_RECT);
        return;
    case SS_OWNERDRAW:
        // The whole client goes to SendDrawItem with ODA_DRAWENTIRE, flagged ODS_DISABLED when the
        // window is disabled.
        SendDrawItem(control, hdc, ODT_STATIC, 0, ODA_DRAWENTIRE, IsWindowEnabled(control) ? 0 : ODS_DISABLED,
                     client, 0);
        return;
    default:
        break;
    }
    // Image and text statics share this background, taken from ControlBrush with
    // WM_CTLCOLORSTATIC.
    FillRect(hdc, &client, ControlBrush(control, hdc, WM_CTLCOLORSTATIC));
    if (IsImage(type)) {
        if (type == SS_BITMAP && data.image) {
            SIZE size = BitmapSize(static_cast<HBITMAP>(data.image));
            int x = 0, y = 0;
            // For example, a 40-wide bitmap in a 100-wide client starts at x 30. An image larger
            // than the client gets a negative offset.
            if (style & SS_CENTERIMAGE) {
                x = (client.right - size.cx) / 2;
                y = (client.bottom - size.cy) / 2;
            }
            DrawBitmapAt(hdc, static_cast<HBITMAP>(data.image), x, y);
        } else if (type == SS_ICON && data.image) {
            // At its own size, the control's corner (centred with SS_CENTERIMAGE).
            HICON icon = static_cast<HICON>(data.image);
            SIZE size = IconSizeOf(icon);
            int x = 0, y = 0;
            if (style & SS_CENTERIMAGE) {
                x = (client.right - size.cx) / 2;
                y = (client.bottom - size.cy) / 2;
            }
            DrawIconSized(hdc, x, y, icon, size.cx, size.cy);
        }
        return;
    }
    // SS_CENTER and SS_RIGHT pick their alignment. SS_LEFT, SS_CENTER and SS_RIGHT wrap at words,
    // and any other text type draws one line.
    UINT format = (type == SS_CENTER) ? DT_CENTER : (type == SS_RIGHT) ? DT_RIGHT : DT_LEFT;
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
        format |= DT_WORDBREAK;
    else
        format |= DT_SINGLELINE;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // DrawText centres vertically only single-line text, so SS_CENTERIMAGE has no effect on
    // wrapped text.
    if ((style & SS_CENTERIMAGE) && (format & DT_SINGLELINE))
        format |= DT_VCENTER;
    DrawControlText(control, hdc, TextOf(control), client, format);
}

} // namespace

LRESULT StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    auto data = EnsureControl<StaticData>(control);
    if (!data)
        return 0;
    UINT type = TypeOf(control);
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // An image static names its picture, a resource of the module, in its text.
        if (cs && IsImage(type) && cs->lpszName && (IS_INTRESOURCE(cs->lpszName) || cs->lpszName[0])) {
            if (type == SS_BITMAP)
                data->image = LoadBitmapW(cs->hInstance, cs->lpszName);
            else
                data->image = LoadIconW(cs->hInstance, cs->lpszName);
            // Returning without DefWindowProcW means the resource name is not kept as the window's
            // text.
            return TRUE;
        }
        return DefWindowProcW(control, message, wParam, lParam);
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETIMAGE:
    case STM_SETICON: {
        HANDLE old = data->image;
        // STM_SETICON carries the handle in wParam and STM_SETIMAGE in lParam. The previous handle
        // is returned to the caller and not destroyed here.
        data->image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam);
        InvalidateRect(control, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(data->image);
    case WM_SETTEXT:
        DefWindowProcW(control, message, wParam, lParam);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Clicks notify only with SS_NOTIFY and while enabled. Otherwise they are swallowed.
        if ((StyleOf(control) & SS_NOTIFY) && IsWindowEnabled(control))
            NotifyCommand(control, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        if (StyleOf(control) & SS_NOTIFY)
            NotifyCommand(control, wParam ? STN_ENABLE : STN_DISABLE);
        // The static repaints either way, since owner-drawn and text statics show the disabled
        // state.
        InvalidateRect(control, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(control, &ps))
            Paint(control, hdc, *data);
        EndPaint(control, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(control, message, wParam, lParam);
    }
}

} // namespace platform::windows
