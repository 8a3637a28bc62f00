// The cover preview control of the cover settings dialog: the page drawn and
// scaled into the control, zoomed by the mouse wheel in steps of 100 pixels
// and dragged with the left button. The same object writes the cover file.
#pragma once

#include "classlib/wnd.h"
#include "cover/cover_painter.h"

inline constexpr int kPreviewControlId = 0xFFFF;
inline constexpr int kZoomStep = 100;

class CPreviewStatic : public CWnd, public CoverPainter {
public:
    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    // A visible child static of `parent`, empty, with the notify style and
    // id 0xFFFF; then the page size, metrics, fonts and pens. FALSE when the
    // window could not be made.
    BOOL Create(HWND parent);
    // The view and zoom sizes and offsets, as the dialog places the control.
    void SetView(int width, int height);

    int m_nViewWidth = 0, m_nViewHeight = 0;
    int m_nOffsetX = 0, m_nOffsetY = 0;
    int m_nZoomWidth = 0, m_nZoomHeight = 0;
    int m_bDragging = 0;
    POINT m_ptLast{0, 0};

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM lParam);
    void ShowCursorForZoom();
};
