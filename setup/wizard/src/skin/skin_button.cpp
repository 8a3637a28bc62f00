#include "setup_wizard/skin_button.h"

#include <cstdint>
#include <span>

#include "platform/bitmap_file.h"
#include "platform/bytes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "setup_engine/lang_string.h"
#include "setup_wizard/page_pictures.h"
#include "subclass.h"

namespace {

constexpr const WCHAR* kSkinProperty = u"ZeruvSkinButton";
constexpr UINT kNormalBitmap = 149, kDownBitmap = 150, kOverBitmap = 151, kDisabledBitmap = 152;

CxSkinButton* FromWindow(HWND window) { return reinterpret_cast<CxSkinButton*>(GetPropW(window, kSkinProperty)); }

} // namespace

CxSkinButton::~CxSkinButton() {
    RestoreControl(hwnd_, kSkinProperty, original_);
    DeleteBitmaps();
}

bool CxSkinButton::SubclassDlgItem(UINT id, HWND dialog) {
    HWND button = SubclassControl(dialog, id, kSkinProperty, this, &CxSkinButton::WindowProc, original_);
    if (!button)
        return false;
    hwnd_ = button;
    const LONG style = GetWindowLongW(button, GWL_STYLE);
    switch (style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX: type_ = Check; break;
    case BS_AUTORADIOBUTTON: type_ = Radio; break;
    default: type_ = Push; break;
    }
    SetWindowLongW(button, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    return true;
}

void CxSkinButton::DeleteBitmaps() {
    for (HBITMAP* bitmap : {&normal_, &down_, &disabled_, &over_}) {
        if (*bitmap)
            DeleteObject(*bitmap);
        *bitmap = nullptr;
    }
}

void CxSkinButton::SetSkin(UINT, UINT, UINT) {
    DeleteBitmaps();
    HMODULE module = LangResourceModule();
    normal_ = LoadBitmapW(module, MAKEINTRESOURCEW(kNormalBitmap));
    down_ = LoadBitmapW(module, MAKEINTRESOURCEW(kDownBitmap));
    over_ = LoadBitmapW(module, MAKEINTRESOURCEW(kOverBitmap));
    disabled_ = LoadBitmapW(module, MAKEINTRESOURCEW(kDisabledBitmap));
    bitmapSize_ = BitmapResourceSize(module, kNormalBitmap);
    if (hwnd_)
        InvalidateRect(hwnd_, nullptr, TRUE);
}

bool CxSkinButton::ReflectDrawItem(LPARAM drawItem) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(drawItem);
    if (!item || item->CtlType != ODT_BUTTON)
        return false;
    CxSkinButton* button = FromWindow(item->hwndItem);
    if (!button)
        return false;
    button->DrawItem(*item);
    return true;
}

bool CxSkinButton::PointerOver(LPARAM at) const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    return PtInRect(&client, POINT{static_cast<SHORT>(LOWORD(at)), static_cast<SHORT>(HIWORD(at))}) != FALSE;
}

LRESULT CxSkinButton::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CxSkinButton* self = FromWindow(window);
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

// Asks (or, with TME_CANCEL, stops asking) to hear when the mouse leaves.
void CxSkinButton::TrackLeave(DWORD extra) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | extra, hwnd_, HOVER_DEFAULT};
    TrackMouseEvent(&track);
}

LRESULT CxSkinButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The mouse alone works a skinned button.
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDBLCLK:
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_LBUTTONDOWN:
        if (hover_)
            TrackLeave(TME_CANCEL);
        hover_ = false;
        pressing_ = true;
        break;
    case WM_MOUSEMOVE:
        if (!pressing_ && !hover_) {
            TrackLeave(0);
            hover_ = true;
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        hover_ = false;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP:
        if (pressing_ && PointerOver(lParam)) {
            if (type_ == Check)
                SendMessageW(hwnd_, BM_SETCHECK, checked_ ? BST_UNCHECKED : BST_CHECKED, 0);
            else if (type_ == Radio)
                SendMessageW(hwnd_, BM_SETCHECK, BST_CHECKED, 0);
        }
        pressing_ = false;
        break;
    case WM_KILLFOCUS:
        if (GetCapture() == hwnd_)
            ReleaseCapture();
        pressing_ = false;
        break;
    case BM_SETCHECK:
        checked_ = type_ != Push && wParam != 0;
        if (checked_ && type_ == Radio) {
            HWND dialog = GetParent(hwnd_);
            for (HWND other = GetNextDlgGroupItem(dialog, hwnd_, FALSE); other && other != hwnd_;
                 other = GetNextDlgGroupItem(dialog, other, FALSE))
                PostMessageW(other, WM_SKIN_UNCHECK, 0, 0);
        }
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case BM_GETCHECK:
        return checked_ ? BST_CHECKED : BST_UNCHECKED;
    case WM_SKIN_UNCHECK:
        if (checked_)
            SendMessageW(hwnd_, BM_SETCHECK, BST_UNCHECKED, 0);
        return 0;
    default:
        break;
    }
    return CallWindowProcW(original_, hwnd_, message, wParam, lParam);
}

void CxSkinButton::DrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    RECT textRect = rect;
    InflateRect(&textRect, -2, 0);
    SetBkMode(dc, TRANSPARENT);
    WCHAR text[256] = {};
    GetWindowTextW(hwnd_, text, 256);

    HBITMAP bitmap = nullptr;
    if (item.itemState & ODS_DISABLED) {
        bitmap = disabled_;
        lastBitmap_ = bitmap ? kDisabledBitmap : 0;
    } else if (normal_) {
        bitmap = hover_ && over_ ? over_ : normal_;
        lastBitmap_ = bitmap == over_ ? kOverBitmap : kNormalBitmap;
    } else {
        lastBitmap_ = 0;
    }
    if (bitmap)
        StretchBitmap(dc, bitmap, bitmapSize_, rect);
    else
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));

    constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (item.itemState & ODS_DISABLED) {
        // Embossed: highlight, then grey one pixel up and left.
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextW(dc, text, -1, &textRect, kCentred);
        OffsetRect(&textRect, -1, -1);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(dc, text, -1, &textRect, kCentred);
    } else {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, text, -1, &textRect, kCentred);
    }
}
