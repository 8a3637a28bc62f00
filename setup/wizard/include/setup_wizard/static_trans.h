// A static text drawn on whatever lies behind it (no background of its own
// unless one is given), relaying mouse moves to its tooltip.
#pragma once

#include "platform/gdi.h"
#include "platform/window.h"

class CStaticTrans {
public:
    static constexpr COLORREF kNoBackground = 0xFFFFFFFF;

    CStaticTrans() = default;
    ~CStaticTrans();
    CStaticTrans(const CStaticTrans&) = delete;
    CStaticTrans& operator=(const CStaticTrans&) = delete;

    // Takes over the dialog's static control.
    bool SubclassDlgItem(UINT id, HWND dialog);
    HWND GetSafeHwnd() const { return hwnd_; }
    void SetTooltip(HWND tooltip) { tooltip_ = tooltip; }

    // The owner hands its WM_CTLCOLORSTATIC here: true when the control is a
    // transparent text, with the brush to answer in `brush` (the null brush
    // for no background; none, so the default, with a background colour).
    static bool ReflectCtlColor(HWND control, HDC dc, HBRUSH& brush);

    COLORREF m_crText = 0;
    COLORREF m_crBackground = kNoBackground;

private:
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HBRUSH CtlColor(HDC dc);

    HWND hwnd_ = nullptr;
    WNDPROC original_ = nullptr;
    HBRUSH brush_ = nullptr;
    HWND tooltip_ = nullptr;
};
