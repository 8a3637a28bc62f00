#include "setup_wizard/static_trans.h"

#include "platform/tooltips.h"
#include "subclass.h"

namespace {

constexpr const WCHAR* kStaticTransProperty = u"ZeruvStaticTrans";

CStaticTrans* FromWindow(HWND window) {
    return reinterpret_cast<CStaticTrans*>(GetPropW(window, kStaticTransProperty));
}

} // namespace

CStaticTrans::~CStaticTrans() {
    RestoreControl(hwnd_, kStaticTransProperty, original_);
    if (brush_)
        DeleteObject(brush_);
}

bool CStaticTrans::SubclassDlgItem(UINT id, HWND dialog) {
    hwnd_ = SubclassControl(dialog, id, kStaticTransProperty, this, &CStaticTrans::WindowProc, original_);
    return hwnd_ != nullptr;
}

HBRUSH CStaticTrans::CtlColor(HDC dc) {
    if (brush_) {
        DeleteObject(brush_);
        brush_ = nullptr;
    }
    if (m_crBackground == kNoBackground) {
        SetBkMode(dc, TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    SetBkColor(dc, m_crBackground);
    SetTextColor(dc, m_crText);
    return nullptr;
}

bool CStaticTrans::ReflectCtlColor(HWND control, HDC dc, HBRUSH& brush) {
    CStaticTrans* text = FromWindow(control);
    if (!text)
        return false;
    brush = text->CtlColor(dc);
    return true;
}

LRESULT CStaticTrans::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CStaticTrans* text = FromWindow(window);
    if (!text)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_MOUSEMOVE && text->tooltip_ && IsWindow(text->tooltip_)) {
        MSG relayed{window, message, wParam, lParam, 0, {0, 0}};
        SendMessageW(text->tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    return CallWindowProcW(text->original_, window, message, wParam, lParam);
}
