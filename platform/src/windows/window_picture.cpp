// Pictures of windows: the pictures of a window tree composed, framed and
// written as PNG through Cairo.
#include "platform/window_picture.h"

#include <algorithm>
#include <cstring>

#include "libraries/drawing_libraries.h"

#include "gdi/gdi_uncleared.h"
#include "platform/icons.h"
#include "platform/text.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

constexpr LONG kFrame = 3;
constexpr LONG kCaption = 18;

// Controls that only frame others: group boxes, and statics with neither
// text nor picture (frames, sunken panels).
bool FramesOthers(HWND window) {
    WCHAR name[16];
    int n = GetClassNameW(window, name, 16);
    if (n <= 0)
        return false;
    std::u16string_view className(name, static_cast<std::size_t>(n));
    auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    if (EqualsNoCase(className, u"Button"))
        return (style & BS_TYPEMASK) == BS_GROUPBOX;
    if (!EqualsNoCase(className, u"Static"))
        return false;
    DWORD type = style & SS_TYPEMASK;
    bool image = type == SS_ICON || type == SS_BITMAP || type == SS_OWNERDRAW;
    bool filled = type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT;
    return !image && !filled && GetWindowTextLengthW(window) == 0;
}

// Copies pixels without their unused top byte. The rows never overlap, and
// eight pixels at a time make one wide step at every optimisation level.
void CopyPixels(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (std::size_t k = 0; k < 8; ++k)
            dst[i + k] = src[i + k] & 0x00FFFFFFu;
    for (; i < n; ++i)
        dst[i] = src[i] & 0x00FFFFFFu;
}

// Whether the window, placed at `at`, copies a picture over the whole of `area`.
bool CoversArea(const Window& w, RECT at, RECT area) {
    RECT both;
    return (w.style & WS_VISIBLE) && w.pictureBits && w.pictureSize.cx >= at.right - at.left &&
           w.pictureSize.cy >= at.bottom - at.top && IntersectRect(&both, &at, &area) &&
           EqualRect(&both, &area);
}

// Copies a window's picture and then its children's at (x, y), clipped to `clip`.
void Compose(HWND window, Picture& out, LONG x, LONG y, RECT clip) {
    auto w = Find(window, false);
    if (!w)
        return;
    std::vector<HWND> children;
    bool rtl;
    LONG width, height;
    {
        std::lock_guard g(TableLock());
        if (!(w->style & WS_VISIBLE))
            return;
        width = w->Width();
        height = w->Height();
        RECT mine{x, y, x + width, y + height};
        RECT visible;
        if (!IntersectRect(&visible, &mine, &clip))
            return;
        clip = visible;
        children = w->children;
        rtl = (w->exStyle & WS_EX_LAYOUTRTL) != 0;
    }
    // Bottom of the z-order first, so that the top child is drawn last.
    // Controls that only frame others go under every sibling: on screen the
    // controls inside a group box or a picture frame show through it.
    std::stable_partition(children.rbegin(), children.rend(), FramesOthers);
    struct Placed {
        HWND handle;
        RECT at;
    };
    std::vector<Placed> order;
    order.reserve(children.size());
    // What lies under a child covering all that shows of this window is
    // never seen: drawing starts from the topmost such child.
    std::size_t first = 0;
    bool ownShows = true;
    {
        std::lock_guard g(TableLock());
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            auto c = Find(*it, false);
            if (!c)
                continue;
            const RECT r = c->rect;
            // In a mirrored window x runs from the right edge.
            const LONG left = rtl ? width - r.right : r.left;
            const RECT at{x + left, y + r.top, x + left + (r.right - r.left), y + r.bottom};
            if (CoversArea(*c, at, clip)) {
                first = order.size();
                ownShows = false;
            }
            order.push_back({*it, at});
        }
        if (ownShows && w->pictureBits) {
            gdi::SettlePicture(w->picture);
            const auto n = static_cast<std::size_t>(clip.right - clip.left);
            for (LONG row = clip.top; row < clip.bottom; ++row)
                CopyPixels(
                    static_cast<const std::uint32_t*>(w->pictureBits) +
                        static_cast<std::size_t>(row - y) * static_cast<std::size_t>(w->pictureSize.cx) +
                        (clip.left - x),
                    out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width) +
                        clip.left,
                    n);
        }
    }
    for (std::size_t i = first; i < order.size(); ++i)
        Compose(order[i].handle, out, order[i].at.left, order[i].at.top, clip);
}

void FillBox(Picture& p, RECT r, COLORREF color) {
    std::uint32_t pixel = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    const LONG left = std::max<LONG>(0, r.left), right = std::min(p.width, r.right);
    if (left >= right)
        return;
    for (LONG y = std::max<LONG>(0, r.top); y < std::min(p.height, r.bottom); ++y)
        std::fill_n(p.pixels.begin() + y * static_cast<std::ptrdiff_t>(p.width) + left, right - left, pixel);
}

enum class CaptionButton { Close, Maximise, Restore, Minimise, Help };

// A raised button of the title bar with its mark drawn in black lines.
void DrawCaptionButton(HDC hdc, RECT box, CaptionButton kind) {
    FillRect(hdc, &box, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(hdc, &box, EDGE_RAISED, BF_RECT);
    HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
    const LONG cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    auto bar = [&](LONG l, LONG t, LONG r, LONG b) {
        RECT line{l, t, r, b};
        FillRect(hdc, &line, ink);
    };
    switch (kind) {
    case CaptionButton::Close:
        for (LONG i = -3; i <= 3; ++i) {
            bar(cx + i - 1, cy + i, cx + i + 1, cy + i + 1);
            bar(cx - i - 1, cy + i, cx - i + 1, cy + i + 1);
        }
        break;
    case CaptionButton::Maximise:
        bar(cx - 4, cy - 4, cx + 5, cy - 2);
        bar(cx - 4, cy + 4, cx + 5, cy + 5);
        bar(cx - 4, cy - 4, cx - 3, cy + 5);
        bar(cx + 4, cy - 4, cx + 5, cy + 5);
        break;
    case CaptionButton::Restore:
        bar(cx - 2, cy - 4, cx + 5, cy - 3);
        bar(cx + 4, cy - 4, cx + 5, cy + 2);
        bar(cx - 4, cy - 1, cx + 3, cy + 1);
        bar(cx - 4, cy + 4, cx + 3, cy + 5);
        bar(cx - 4, cy - 1, cx - 3, cy + 5);
        bar(cx + 2, cy - 1, cx + 3, cy + 5);
        break;
    case CaptionButton::Minimise:
        bar(cx - 4, cy + 2, cx + 3, cy + 4);
        break;
    case CaptionButton::Help:
        bar(cx - 2, cy - 4, cx + 2, cy - 3);
        bar(cx + 2, cy - 3, cx + 3, cy);
        bar(cx, cy, cx + 2, cy + 1);
        bar(cx, cy + 1, cx + 1, cy + 2);
        bar(cx, cy + 3, cx + 1, cy + 5);
        break;
    }
}

// The classic title bar inside a frame `border` wide, drawn with GDI on a picture of its own.
void DrawCaption(HWND window, Picture& p, LONG border) {
    BITMAPINFO bmi{};
    LONG width = p.width - 2 * border;
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -kCaption, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    // A screen's bitmap: the title is smoothed as all text on screen.
    HBITMAP bar = gdi::CreatePictureDibSection(&bmi, &bits);
    if (!bar)
        return;
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, bar);
    RECT r{0, 0, width, kCaption};
    FillRect(hdc, &r, GetSysColorBrush(COLOR_ACTIVECAPTION));
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    std::u16string face = u"Tahoma";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(hdc, font);
    SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
    SetBkMode(hdc, TRANSPARENT);
    std::u16string title = TextOf(window);
    RECT text{4, 0, r.right - 4, kCaption};
    bool rtl = (ExStyleOf(window) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING)) != 0;
    // The small icon (else the big one, scaled) leads the title, on the side it is read from.
    HICON icon = (StyleOf(window) & WS_SYSMENU) ? SmallIconOf(window) : nullptr;
    if (icon) {
        int size = GetSystemMetrics(SM_CXSMICON);
        int left = rtl ? width - 2 - size : 2;
        if (DrawIconSized(hdc, left, (kCaption - size) / 2, icon, size, size)) {
            if (rtl)
                text.right = left - 2;
            else
                text.left = left + size + 2;
        }
    }
    // The caption buttons at the end it is read towards: close, then maximise and minimise.
    const DWORD style = StyleOf(window);
    if (style & WS_SYSMENU) {
        std::vector<CaptionButton> buttons{CaptionButton::Close};
        if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
            buttons.push_back((style & WS_MAXIMIZE) ? CaptionButton::Restore : CaptionButton::Maximise);
            buttons.push_back(CaptionButton::Minimise);
        } else if (ExStyleOf(window) & WS_EX_CONTEXTHELP) {
            buttons.push_back(CaptionButton::Help);
        }
        constexpr LONG kButtonWidth = 16, kButtonHeight = kCaption - 4;
        LONG edge = rtl ? 2 : width - 2;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // The close button stands apart from the others.
            LONG gap = i == 1 ? 2 : 0;
            edge += rtl ? gap : -gap;
            RECT box = rtl ? RECT{edge, 2, edge + kButtonWidth, 2 + kButtonHeight}
                           : RECT{edge - kButtonWidth, 2, edge, 2 + kButtonHeight};
            DrawCaptionButton(hdc, box, buttons[i]);
            edge += rtl ? kButtonWidth : -kButtonWidth;
        }
        if (rtl)
            text.left = std::max(text.left, edge + 2);
        else
            text.right = std::min(text.right, edge - 2);
    }
    // A mirrored window's title reads from the right: its first word stands
    // rightmost, a name in Latin letters after it to the left.
    DrawTextW(hdc, title.c_str(), static_cast<int>(title.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT));
    DeleteDC(hdc);
    DeleteObject(font);
    gdi::SettlePicture(bar);
    for (LONG y = 0; y < kCaption; ++y)
        for (LONG x = 0; x < r.right; ++x)
            p.pixels[static_cast<std::size_t>(y + border) * static_cast<std::size_t>(p.width) +
                     static_cast<std::size_t>(x + border)] =
                static_cast<const std::uint32_t*>(
                    bits)[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.right) +
                          static_cast<std::size_t>(x)] &
                0x00FFFFFFu;
    DeleteObject(bar);
}

} // namespace
} // namespace platform::windows

namespace platform {

using namespace windows;

bool PictureOfWindow(HWND window, Picture& out) {
    auto w = Find(window);
    if (!w)
        return false;
    // A window shown only in a picture is painted as if it were visible.
    bool hidden = !(StyleOf(window) & WS_VISIBLE);
    if (hidden) {
        std::lock_guard g(TableLock());
        w->style |= WS_VISIBLE;
    }
    // What the windows would paint now, parents before their children, so
    // that a child leaving its background alone shows what its parent
    // painted; pictures already current are taken as they are.
    RefreshTree(window);
    bool framed = !(StyleOf(window) & WS_CHILD) && (StyleOf(window) & WS_CAPTION) == WS_CAPTION;
    LONG width, height;
    {
        std::lock_guard g(TableLock());
        width = w->Width();
        height = w->Height();
    }
    // A maximised window has its title bar at the screen's top and no frame.
    bool maximised = (StyleOf(window) & WS_MAXIMIZE) != 0;
    LONG border = framed && !maximised ? kFrame : 0;
    LONG top = !framed ? 0 : maximised ? GetSystemMetrics(SM_CYCAPTION) : kFrame + kCaption;
    out.width = std::max<LONG>(1, width + 2 * border);
    out.height = std::max<LONG>(1, height + top + border);
    // Every pixel is written below: the client area by the window's own
    // picture when it covers it, all else by the frame or black.
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    const RECT client{border, top, border + width, top + height};
    bool covered;
    {
        std::lock_guard g(TableLock());
        covered = width > 0 && height > 0 && CoversArea(*w, client, client);
    }
    const COLORREF background = framed ? GetSysColor(COLOR_BTNFACE) : RGB(0, 0, 0);
    if (!covered) {
        FillBox(out, {0, 0, out.width, out.height}, background);
    } else if (framed) {
        FillBox(out, {0, 0, out.width, client.top}, background);
        FillBox(out, {0, client.bottom, out.width, out.height}, background);
        FillBox(out, {0, client.top, client.left, client.bottom}, background);
        FillBox(out, {client.right, client.top, out.width, client.bottom}, background);
    }
    if (framed && !maximised) {
        FillBox(out, {0, 0, out.width, 1}, GetSysColor(COLOR_3DLIGHT));
        FillBox(out, {0, 0, 1, out.height}, GetSysColor(COLOR_3DLIGHT));
        FillBox(out, {0, out.height - 1, out.width, out.height}, GetSysColor(COLOR_3DDKSHADOW));
        FillBox(out, {out.width - 1, 0, out.width, out.height}, GetSysColor(COLOR_3DDKSHADOW));
    }
    if (framed)
        DrawCaption(window, out, border);
    Compose(window, out, border, top, {border, top, border + width, top + height});
    if (hidden) {
        std::lock_guard g(TableLock());
        w->style &= ~WS_VISIBLE;
    }
    return true;
}

bool SavePicturePng(const Picture& picture, const std::filesystem::path& file) {
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (LONG y = 0; y < picture.height; ++y)
        std::memcpy(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride),
                    picture.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width),
                    static_cast<std::size_t>(picture.width) * 4);
    cairo_surface_mark_dirty(surface);
    bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

bool LoadPicturePng(const std::filesystem::path& file, Picture& out) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    out.width = cairo_image_surface_get_width(surface);
    out.height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    auto* data = cairo_image_surface_get_data(surface);
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (LONG y = 0; y < out.height; ++y)
        for (LONG x = 0; x < out.width; ++x) {
            std::uint32_t v;
            std::memcpy(&v,
                        data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                            static_cast<std::size_t>(x) * 4,
                        4);
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(x)] = v & 0x00FFFFFFu;
        }
    cairo_surface_destroy(surface);
    return true;
}

bool SaveWindowPng(HWND window, const std::filesystem::path& file) {
    Picture picture;
    return PictureOfWindow(window, picture) && SavePicturePng(picture, file);
}

} // namespace platform
