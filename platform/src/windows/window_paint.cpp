// Painting: update regions (kept as rectangles), WM_PAINT and the DCs onto
// each window's picture, system colours and the user-side drawing helpers
// (text: draw_text.cpp).
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "gdi/gdi_uncleared.h"
#include "platform/sync.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

struct PaintDCs {
    std::mutex lock;
    std::unordered_map<HDC, HWND> windowOf;
};

PaintDCs& P() {
    static PaintDCs* p = new PaintDCs;
    return *p;
}

// The plain classic look.
constexpr COLORREF kSysColors[] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204), // 25 unused; 26 the colour of links
};
constexpr int kSysColorCount = static_cast<int>(sizeof kSysColors / sizeof kSysColors[0]);

// The window's picture at its size: kept while the size holds, else made
// anew, black, or left unset when the caller overwrites all of it at once.
// Black is written only once something needs it: a window that paints all
// of itself, as most do, never has it written.
bool EnsurePicture(Window& w, bool cleared = true) {
    LONG width = std::max<LONG>(1, w.Width()), height = std::max<LONG>(1, w.Height());
    if (w.picture && w.pictureSize.cx == width && w.pictureSize.cy == height)
        return true;
    if (w.picture)
        DeleteObject(w.picture);
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    w.picture = gdi::CreatePictureDibSection(&bmi, &w.pictureBits);
    if (w.picture && cleared)
        gdi::FillPictureLater(w.picture, 0);
    w.pictureSize = {width, height};
    return w.picture != nullptr;
}

} // namespace

HDC PictureDC(Window& w) {
    HBITMAP picture;
    {
        std::lock_guard g(TableLock());
        if (!EnsurePicture(w))
            return nullptr;
        picture = w.picture;
    }
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, picture);
    // A mirrored window draws from its right edge.
    if (w.exStyle & WS_EX_LAYOUTRTL)
        SetLayout(hdc, LAYOUT_RTL);
    SelectObject(hdc, ControlFont(w.handle));
    std::lock_guard g(P().lock);
    P().windowOf[hdc] = w.handle;
    return hdc;
}

void ReleasePictureDC(HDC hdc) {
    {
        std::lock_guard g(P().lock);
        if (!P().windowOf.erase(hdc))
            return;
    }
    DeleteDC(hdc);
}

void FreePicture(Window& w) {
    std::lock_guard g(TableLock());
    if (w.picture)
        DeleteObject(w.picture);
    w.picture = nullptr;
    w.pictureBits = nullptr;
}

void InvalidateAll(HWND window, bool erase) { InvalidateRect(window, nullptr, erase ? TRUE : FALSE); }

namespace {

// A child about to paint starts from what its parent painted under it, as on
// a screen: a control that leaves its background alone (a transparent text
// with the null brush) shows the parent's picture through it.
void ShowParentThrough(Window& parent, HWND child) {
    auto c = Find(child, false);
    if (!c)
        return;
    std::lock_guard g(TableLock());
    if (!c->updatePending || !parent.pictureBits)
        return;
    const RECT r = c->rect;
    const LONG left = (parent.exStyle & WS_EX_LAYOUTRTL) ? parent.pictureSize.cx - r.right : r.left;
    // A child lying wholly over its parent's picture takes every pixel from it.
    const bool inside = left >= 0 && r.top >= 0 && left + std::max<LONG>(1, c->Width()) <= parent.pictureSize.cx &&
                        r.top + std::max<LONG>(1, c->Height()) <= parent.pictureSize.cy;
    if (!EnsurePicture(*c, !inside) || !c->pictureBits)
        return;
    // Over a parent still of one colour the child is of that colour too,
    // written only if the child does not paint all of itself.
    if (inside)
        if (auto pixel = gdi::WaitingFill(parent.picture)) {
            gdi::FillPictureLater(c->picture, *pixel);
            return;
        }
    gdi::SettlePicture(parent.picture);
    // The columns of the child that lie over the parent's picture.
    const LONG first = std::max<LONG>(0, -left), last = std::min(c->pictureSize.cx, parent.pictureSize.cx - left);
    if (inside)
        gdi::ForgetWaitingFill(c->picture);
    else
        gdi::SettlePicture(c->picture); // its own pixels show where it sticks out
    if (first >= last)
        return;
    for (LONG row = 0; row < c->pictureSize.cy; ++row) {
        const LONG y = r.top + row;
        if (y < 0 || y >= parent.pictureSize.cy)
            continue;
        auto* dst = static_cast<std::uint32_t*>(c->pictureBits) + static_cast<std::size_t>(row) * c->pictureSize.cx;
        const auto* src = static_cast<const std::uint32_t*>(parent.pictureBits) +
                          static_cast<std::size_t>(y) * parent.pictureSize.cx;
        std::copy(src + left + first, src + left + last, dst + first);
    }
}

unsigned long long g_paintCount = 0; // under the table lock

} // namespace

void BeforePaint(HWND window) {
    auto w = Find(window, false);
    if (!w)
        return;
    HWND parent;
    {
        std::lock_guard g(TableLock());
        parent = (w->style & WS_CHILD) ? w->parent : nullptr;
    }
    if (parent)
        if (auto p = Find(parent, false))
            ShowParentThrough(*p, window);
    std::lock_guard g(TableLock());
    w->paintedAt = ++g_paintCount;
    w->paintedRect = w->rect;
}

void PaintTree(HWND window) {
    if (!IsWindowVisible(window))
        return;
    UpdateWindow(window);
    std::vector<HWND> children;
    if (auto w = Find(window, false)) {
        std::lock_guard g(TableLock());
        children = w->children;
    }
    for (HWND child : children)
        PaintTree(child);
}

void RefreshTree(HWND window) {
    if (!IsWindowVisible(window))
        return;
    auto w = Find(window, false);
    if (!w)
        return;
    bool stale;
    std::vector<HWND> children;
    {
        std::lock_guard g(TableLock());
        auto p = (w->style & WS_CHILD) && w->parent ? Find(w->parent, false) : nullptr;
        stale = w->updatePending || !w->paintedAt || !w->pictureBits || !EqualRect(&w->rect, &w->paintedRect) ||
                w->pictureSize.cx != std::max<LONG>(1, w->Width()) ||
                w->pictureSize.cy != std::max<LONG>(1, w->Height()) || (p && p->paintedAt > w->paintedAt);
        children = w->children;
    }
    // Whatever paints is erased first and whole, as a window newly shown.
    if (stale)
        InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    for (HWND child : children)
        RefreshTree(child);
}

} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        for (auto& w : WindowsOfThread(GetCurrentThreadId()))
            InvalidateRect(w->handle, nullptr, erase);
        return TRUE;
    }
    auto w = Find(window);
    if (!w)
        return FALSE;
    std::lock_guard g(TableLock());
    RECT all{0, 0, w->Width(), w->Height()};
    RECT r = all;
    if (rect && !IntersectRect(&r, rect, &all))
        return TRUE;
    if (w->updatePending)
        UnionRect(&w->update, &w->update, &r);
    else
        w->update = r;
    w->updatePending = true;
    w->eraseNeeded = w->eraseNeeded || erase;
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
    auto w = Find(window);
    if (!w)
        return FALSE;
    std::lock_guard g(TableLock());
    w->updatePending = false;
    w->eraseNeeded = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
    auto w = Find(window);
    if (!w)
        return FALSE;
    std::lock_guard g(TableLock());
    if (rect)
        *rect = w->updatePending ? w->update : RECT{};
    return w->updatePending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    auto w = Find(window);
    if (!w)
        return FALSE;
    bool pending;
    {
        std::lock_guard g(TableLock());
        pending = w->updatePending;
    }
    if (pending && IsWindowVisible(window)) {
        BeforePaint(window);
        SendMessageW(window, WM_PAINT, 0, 0);
        ValidateRect(window, nullptr);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
    if (flags & RDW_INVALIDATE) {
        InvalidateRect(window, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
        if (flags & RDW_ALLCHILDREN)
            EnumChildWindows(
                window, [](HWND child, LPARAM erase) { return InvalidateRect(child, nullptr, static_cast<BOOL>(erase)); },
                (flags & RDW_ERASE) ? TRUE : FALSE);
    }
    if (flags & RDW_UPDATENOW)
        PaintTree(window);
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    auto w = Find(window);
    if (!w || !paint)
        return nullptr;
    *paint = {};
    HDC hdc = PictureDC(*w);
    if (!hdc)
        return nullptr;
    bool erase;
    UINT eraseMessage = WM_ERASEBKGND;
    {
        std::lock_guard g(TableLock());
        paint->rcPaint = w->updatePending ? w->update : RECT{0, 0, w->Width(), w->Height()};
        erase = w->eraseNeeded;
        w->updatePending = false;
        w->eraseNeeded = false;
        // A minimised window of a class with an icon has its icon's background erased instead.
        if ((w->style & WS_MINIMIZE) && w->cls->icon)
            eraseMessage = WM_ICONERASEBKGND;
    }
    paint->hdc = hdc;
    paint->fErase = erase ? !SendMessageW(window, eraseMessage, reinterpret_cast<WPARAM>(hdc), 0) : FALSE;
    return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc)
        ReleasePictureDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    if (!window) {
        // The screen's DC. Nothing here shows the screen, so it is a DC of
        // the screen's capabilities, for fonts and measures; ReleaseDC
        // lets it go.
        HDC screen = CreateCompatibleDC(nullptr);
        std::lock_guard g(P().lock);
        P().windowOf[screen] = nullptr;
        return screen;
    }
    auto w = Find(window);
    return w ? PictureDC(*w) : nullptr;
}

int ReleaseDC(HWND, HDC hdc) {
    ReleasePictureDC(hdc);
    return 1;
}

HWND WindowFromDC(HDC hdc) {
    std::lock_guard g(P().lock);
    auto it = P().windowOf.find(hdc);
    return it == P().windowOf.end() ? nullptr : it->second;
}

DWORD GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
    static std::mutex lock;
    static HBRUSH brushes[kSysColorCount] = {};
    if (index < 0 || index >= kSysColorCount)
        return nullptr;
    std::lock_guard g(lock);
    if (!brushes[index])
        brushes[index] = CreateSolidBrush(kSysColors[index]); // kept for the process, as system brushes are
    return brushes[index];
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!rect)
        return 0;
    RECT r = *rect;
    RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (auto& e : edges)
        FillRect(hdc, &e, brush);
    return 1;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
    if (!rect)
        return FALSE;
    auto line = [&](RECT r, int color, UINT sides) {
        HBRUSH b = GetSysColorBrush(color);
        if ((sides & BF_TOP) && (flags & BF_TOP)) {
            RECT e{r.left, r.top, r.right, r.top + 1};
            FillRect(hdc, &e, b);
        }
        if ((sides & BF_LEFT) && (flags & BF_LEFT)) {
            RECT e{r.left, r.top, r.left + 1, r.bottom};
            FillRect(hdc, &e, b);
        }
        if ((sides & BF_BOTTOM) && (flags & BF_BOTTOM)) {
            RECT e{r.left, r.bottom - 1, r.right, r.bottom};
            FillRect(hdc, &e, b);
        }
        if ((sides & BF_RIGHT) && (flags & BF_RIGHT)) {
            RECT e{r.right - 1, r.top, r.right, r.bottom};
            FillRect(hdc, &e, b);
        }
    };
    RECT r = *rect;
    // Outer ring, then inner: light on the top-left of raised edges, dark for sunken.
    UINT outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER), inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
    if (outer) {
        bool raised = outer == BDR_RAISEDOUTER;
        line(r, raised ? COLOR_3DLIGHT : COLOR_3DSHADOW, BF_TOP | BF_LEFT);
        line(r, raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT, BF_BOTTOM | BF_RIGHT);
        InflateRect(&r, -1, -1);
    }
    if (inner) {
        bool raised = inner == BDR_RAISEDINNER;
        line(r, raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW, BF_TOP | BF_LEFT);
        line(r, raised ? COLOR_3DSHADOW : COLOR_3DLIGHT, BF_BOTTOM | BF_RIGHT);
    }
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    if (!rect)
        return FALSE;
    // Every other pixel of the frame inverted, as Windows draws it: dotted
    // on any background, and gone when drawn again.
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dots = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dots)
        return FALSE;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < 64; ++i)
        pixels[i] = (i / 8 + i % 8) % 2 ? 0 : 0xFFFFFF;
    HBRUSH brush = CreatePatternBrush(dots);
    HGDIOBJ old = SelectObject(hdc, brush);
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    PatBlt(hdc, rect->left, rect->top, width, 1, PATINVERT);
    if (height > 1)
        PatBlt(hdc, rect->left, rect->bottom - 1, width, 1, PATINVERT);
    if (height > 2) {
        PatBlt(hdc, rect->left, rect->top + 1, 1, height - 2, PATINVERT);
        if (width > 1)
            PatBlt(hdc, rect->right - 1, rect->top + 1, 1, height - 2, PATINVERT);
    }
    SelectObject(hdc, old);
    DeleteObject(brush);
    DeleteObject(dots);
    return TRUE;
}
