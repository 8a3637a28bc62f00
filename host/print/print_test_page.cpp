#include "print_test_page.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zeruv_print {
namespace {

HFONT MakeFont(int height, int escapement, int weight = 400) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    lf.lfWeight = weight;
    std::u16string face = u"Liberation Sans";
    face.copy(lf.lfFaceName, face.size());
    return CreateFontIndirectW(&lf);
}

bool Text(HDC hdc, int x, int y, int height, int escapement, const std::u16string& text, int weight = 400) {
    HFONT font = MakeFont(std::max(height, 1), escapement, weight);
    HGDIOBJ old = SelectObject(hdc, font);
    bool ok = TextOutW(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
    SelectObject(hdc, old);
    DeleteObject(font);
    return ok;
}

bool Shape(HDC hdc, HBRUSH brush, HPEN pen, auto draw) {
    HGDIOBJ oldBrush = SelectObject(hdc, brush), oldPen = SelectObject(hdc, pen);
    bool ok = draw();
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    return ok;
}

} // namespace

bool DrawTestPage(HDC hdc) {
    int w = GetDeviceCaps(hdc, HORZRES), h = GetDeviceCaps(hdc, VERTRES);
    if (w < 20 || h < 20) return false;
    int u = std::max(w / 100, 1); // one hundredth of the page width
    bool ok = true;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));

    // A frame around the printable area.
    ok &= Shape(hdc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), CreatePen(PS_SOLID, 0, RGB(0, 0, 0)),
                [&] { return Rectangle(hdc, 0, 0, w, h); });

    // The title in white on a black band, a mark one can find on any
    // picture of the page.
    RECT band{2 * u, 2 * u, w - 2 * u, 10 * u};
    ok &= FillRect(hdc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) != 0;
    SetTextColor(hdc, RGB(255, 255, 255));
    ok &= Text(hdc, 4 * u, 3 * u, 6 * u, 0, u"ZE-RUV test page", 700);
    SetTextColor(hdc, RGB(0, 0, 0));

    // Text in several sizes and at three angles.
    int y = 11 * u;
    for (int size : {2, 3, 4, 5}) {
        ok &= Text(hdc, 4 * u, y, size * u, 0, u"Size " + std::u16string(1, char16_t(u'0' + size)) + u" AaBbGg 0123");
        y += size * u + u;
    }
    ok &= Text(hdc, 70 * u, 30 * u, 4 * u, 450, u"45 degrees");
    ok &= Text(hdc, 92 * u, 45 * u, 4 * u, 900, u"90 degrees");

    // A fan of lines and dashed lines.
    int cx = 20 * u, cy = h * 45 / 100;
    HPEN thin = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(hdc, thin);
    for (int i = 0; i <= 8; ++i) {
        ok &= MoveToEx(hdc, cx, cy, nullptr) != FALSE;
        ok &= LineTo(hdc, cx + 15 * u, cy - 15 * u + i * 30 * u / 8) != FALSE;
    }
    SelectObject(hdc, oldPen);
    DeleteObject(thin);
    for (int style : {PS_DASH, PS_DOT, PS_DASHDOT}) {
        ok &= Shape(hdc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), CreatePen(style, 0, RGB(0, 0, 0)), [&] {
            int ly = cy + 18 * u + style * 2 * u;
            POINT line[2] = {{4 * u, ly}, {40 * u, ly}};
            return Polyline(hdc, line, 2) != FALSE;
        });
    }
    ok &= Shape(hdc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), CreatePen(PS_SOLID, u, RGB(0, 0, 0)),
                [&] { return MoveToEx(hdc, 4 * u, cy + 28 * u, nullptr) && LineTo(hdc, 40 * u, cy + 28 * u); });

    // Filled and hatched shapes.
    int sy = h * 35 / 100;
    ok &= Shape(hdc, CreateSolidBrush(RGB(128, 128, 128)), CreatePen(PS_SOLID, 0, RGB(0, 0, 0)),
                [&] { return Rectangle(hdc, 45 * u, sy, 65 * u, sy + 12 * u); });
    ok &= Shape(hdc, CreateSolidBrush(RGB(0, 0, 0)), CreatePen(PS_NULL, 0, 0),
                [&] { return Ellipse(hdc, 70 * u, sy, 95 * u, sy + 12 * u); });
    ok &= Shape(hdc, CreateHatchBrush(HS_CROSS, RGB(0, 0, 0)), CreatePen(PS_SOLID, 0, RGB(0, 0, 0)), [&] {
        POINT tri[3] = {{55 * u, sy + 15 * u}, {45 * u, sy + 30 * u}, {65 * u, sy + 30 * u}};
        return Polygon(hdc, tri, 3);
    });
    ok &= Shape(hdc, CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0)), CreatePen(PS_SOLID, 0, RGB(0, 0, 0)),
                [&] { return Rectangle(hdc, 70 * u, sy + 15 * u, 95 * u, sy + 30 * u); });

    // A gray ramp of 16 steps from black to white.
    int ry = h * 75 / 100, step = 90 * u / 16;
    for (int i = 0; i < 16; ++i) {
        int g = i * 255 / 15;
        HBRUSH b = CreateSolidBrush(RGB(g, g, g));
        RECT r{5 * u + i * step, ry, 5 * u + (i + 1) * step, ry + 6 * u};
        ok &= FillRect(hdc, &r, b) != 0;
        DeleteObject(b);
    }

    // A colour image: red, green and blue running across and down.
    constexpr int kSide = 16;
    struct {
        BITMAPINFOHEADER h;
    } bmi{{sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
    std::vector<BYTE> bits(kSide * kSide * 3);
    for (int iy = 0; iy < kSide; ++iy)
        for (int ix = 0; ix < kSide; ++ix) {
            BYTE* p = &bits[(iy * kSide + ix) * 3];
            p[0] = static_cast<BYTE>(ix * 255 / (kSide - 1));            // blue
            p[1] = static_cast<BYTE>(iy * 255 / (kSide - 1));            // green
            p[2] = static_cast<BYTE>(255 - ix * 255 / (kSide - 1));      // red
        }
    SetStretchBltMode(hdc, COLORONCOLOR);
    int side = std::min(20 * u, h - ry - 8 * u - u);
    if (side > 0)
        ok &= StretchDIBits(hdc, 40 * u, ry + 8 * u, side, side, 0, 0, kSide, kSide, bits.data(),
                            reinterpret_cast<const BITMAPINFO*>(&bmi), DIB_RGB_COLORS, SRCCOPY) != 0;
    return ok;
}

} // namespace zeruv_print
