#include "cover/cover_preview.h"

#include <algorithm>

#include "cover/cover_language.h"

const classlib::MessageMap* CPreviewStatic::ClassMessageMap() {
    using T = CPreviewStatic;
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_PAINT, &T::OnPaint),
        classlib::Message(WM_ERASEBKGND, &T::OnEraseBkgnd),
        classlib::Message(WM_MOUSEWHEEL, &T::OnMouseWheel),
        classlib::Message(WM_SETCURSOR, &T::OnSetCursor),
        classlib::Message(WM_LBUTTONDOWN, &T::OnLButtonDown),
        classlib::Message(WM_LBUTTONUP, &T::OnLButtonUp),
        classlib::Message(WM_MOUSEMOVE, &T::OnMouseMove),
    };
    static const classlib::MessageMap map{CWnd::ClassMessageMap(), entries};
    return &map;
}

BOOL CPreviewStatic::Create(HWND parent) {
    HWND window = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 0, 0, 0, parent,
                                  reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kPreviewControlId)), nullptr,
                                  nullptr);
    if (!window || !SubclassWindow(window))
        return FALSE;
    // Above the frame it lies in, which was made first.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CreateDrawingObjects();
    return TRUE;
}

void CPreviewStatic::SetView(int width, int height) {
    m_nViewWidth = m_nZoomWidth = width;
    m_nViewHeight = m_nZoomHeight = height;
    m_nOffsetX = m_nOffsetY = 0;
}

LRESULT CPreviewStatic::OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT ps{};
    if (HDC dc = BeginPaint(m_hWnd, &ps))
        PaintPreview(dc, {m_nViewWidth, m_nViewHeight}, {m_nZoomWidth, m_nZoomHeight}, {m_nOffsetX, m_nOffsetY});
    EndPaint(m_hWnd, &ps);
    return 0;
}

// The paint covers the whole control: erasing first would only flicker.
LRESULT CPreviewStatic::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CPreviewStatic::OnMouseWheel(WPARAM wParam, LPARAM) {
    const auto delta = static_cast<short>(HIWORD(wParam));
    if (delta < 0 && m_nZoomWidth > m_nViewWidth) {
        m_nZoomWidth -= kZoomStep;
        m_nZoomHeight -= kZoomStep;
        InvalidateRect(m_hWnd, nullptr, TRUE);
    } else if (delta >= 0 && m_nZoomWidth < m_nPageWidth) {
        m_nZoomWidth += kZoomStep;
        m_nZoomHeight += kZoomStep;
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    ShowCursorForZoom();
    return Default();
}

void CPreviewStatic::ShowCursorForZoom() {
    SetCursor(LoadCursorW(nullptr, m_nZoomWidth == m_nViewWidth ? IDC_ARROW : IDC_HAND));
}

LRESULT CPreviewStatic::OnSetCursor(WPARAM, LPARAM) {
    ShowCursorForZoom();
    return TRUE;
}

LRESULT CPreviewStatic::OnLButtonDown(WPARAM, LPARAM lParam) {
    m_bDragging = 1;
    m_ptLast = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    SetFocus(m_hWnd); // so that the wheel reaches the control
    return 0;
}

LRESULT CPreviewStatic::OnLButtonUp(WPARAM, LPARAM) {
    if (m_bDragging)
        InvalidateRect(m_hWnd, nullptr, TRUE);
    m_bDragging = 0;
    return 0;
}

LRESULT CPreviewStatic::OnMouseMove(WPARAM, LPARAM lParam) {
    if (!m_bDragging)
        return Default();
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The picture follows the mouse. The offset counts from the edge the
    // cover's lines begin at, the mouse from the window's leading edge: when
    // only one of them is the right one, a move counts the other way.
    const bool mirroredWindow = (GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    const int moved = m_ptLast.x - at.x;
    m_nOffsetX = std::max(0, m_nOffsetX + (IsRightToLeftCover(m_nLanguage) != mirroredWindow ? -moved : moved));
    m_nOffsetY = std::max(0, m_nOffsetY + m_ptLast.y - at.y);
    // The zoomed image's far edges never come inside the control.
    if (m_nViewWidth + m_nOffsetX > m_nZoomWidth)
        m_nOffsetX = m_nZoomWidth - m_nViewWidth;
    if (m_nViewHeight + m_nOffsetY > m_nZoomHeight)
        m_nOffsetY = m_nZoomHeight - m_nViewHeight;
    m_ptLast = at;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}
