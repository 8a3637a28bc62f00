// The text watermark: drawn with GDI in gray on a white canvas the size of
// the page, the font measured on the queue's own printer device context.
#include "printer/watermark.h"

#include "platform/gdi.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159;
// Sizes the device-mode rules allow; anything else in the 16-bit field is
// brought into this range before a font is made from it.
constexpr SHORT kMinPoints = 6;
constexpr SHORT kMaxPoints = 600;
constexpr COLORREF kTextColour = RGB(100, 100, 100);

int LastCharSet(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data)
{
    *reinterpret_cast<BYTE*>(data) = lf->lfCharSet;
    return 1;
}

size_t TextLength(const WCHAR* text, size_t max)
{
    size_t n = 0;
    while (n < max && text[n] != 0) ++n;
    return n;
}

// The record's device mode as GDI takes it: the public record followed by
// the private part.
struct WholeDevmode {
    DEVMODEW pub;
    BYTE priv[devmode::kPrivateSize];
};

// Everything made for one rendering, released on every path.
struct TextCanvas {
    HDC memory = nullptr;
    HDC printer = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldFont = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    ~TextCanvas()
    {
        if (memory && oldBitmap) SelectObject(memory, oldBitmap);
        if (memory && oldFont) SelectObject(memory, oldFont);
        if (bitmap) DeleteObject(bitmap);
        if (font) DeleteObject(font);
        if (printer) DeleteDC(printer);
        if (memory) DeleteDC(memory);
    }
};

HDC OpenPrinterDc(const PDEV* pdev)
{
    WCHAR name[260] = {};
    if (!GetQueuePrinterName(pdev->hPrinter, name)) return nullptr;
    if (!pdev->dd.devmodeKept) return CreateDCW(u"WINSPOOL", name, nullptr, nullptr);
    auto whole = std::make_unique<WholeDevmode>();
    whole->pub = pdev->dd.devmode.Public();
    const devmode::ConstBytes priv = pdev->dd.devmode.priv();
    std::copy(priv.begin(), priv.end(), whole->priv);
    return CreateDCW(u"WINSPOOL", name, nullptr, &whole->pub);
}

} // namespace

BOOL GetQueuePrinterName(HANDLE hPrinter, WCHAR (&name)[260])
{
    name[0] = 0;
    DWORD needed = 0;
    GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return FALSE;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(hPrinter, 2, buffer.data(), needed, &needed)) return FALSE;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    if (!info->pPrinterName) return FALSE;
    const size_t n = TextLength(info->pPrinterName, 259);
    std::copy_n(info->pPrinterName, n, name);
    name[n] = 0;
    return n > 0;
}

HFONT CreateWatermarkFont(HDC printerDc, const WCHAR* face, LONG heightValue, LONG escapement, SHORT style)
{
    if (!printerDc || !face) return nullptr;
    BYTE charSet = DEFAULT_CHARSET;
    EnumFontFamiliesW(printerDc, face, LastCharSet, reinterpret_cast<LPARAM>(&charSet));
    const int saved = SaveDC(printerDc);
    const int horzSize = GetDeviceCaps(printerDc, HORZSIZE);
    const int vertSize = GetDeviceCaps(printerDc, VERTSIZE);
    const int vertRes = GetDeviceCaps(printerDc, VERTRES);
    if (saved) RestoreDC(printerDc, saved);
    if (horzSize <= 0 || vertSize <= 0 || vertRes <= 0) return nullptr;
    // A fresh printer context maps device points onto logical points one to
    // one, so the point needs no further conversion.
    const double resolution = 25.4 * vertRes / vertSize;
    const LONG y = static_cast<LONG>(heightValue * resolution / 72);
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::abs(y) / 10.0 + 0.5);
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfWeight = (style & 1) ? FW_BOLD : FW_DONTCARE;
    lf.lfItalic = (style & 2) ? 1 : 0;
    lf.lfCharSet = charSet;
    std::copy_n(face, TextLength(face, 31), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

BOOL RenderTextWatermark(PDEV* pdev, WatermarkMask& mask)
{
    const WATERMARKINFO& wm = pdev->dd.watermark;
    const LONG W = mask.width;
    const LONG H = mask.height;
    TextCanvas c;
    c.memory = CreateCompatibleDC(nullptr);
    if (!c.memory) return FALSE;
    c.printer = OpenPrinterDc(pdev);
    if (!c.printer) return FALSE;

    const double zoom = pdev->dd.zoom;
    const SHORT points = std::clamp(wm.fontSize, kMinPoints, kMaxPoints);
    LONG a = static_cast<LONG>(points * 9.6);
    const LONG e = (static_cast<LONG>(wm.angle) * 10) % 3600;
    long long placeW = W, placeH = H;
    if (zoom > 100) {
        a = static_cast<LONG>(a * zoom / 100);
        placeW = static_cast<long long>(W * zoom / 100);
        placeH = static_cast<long long>(H * zoom / 100);
    } else if (zoom >= 25 && zoom < 100) {
        a = static_cast<LONG>(a * zoom / 100);
    }
    c.font = CreateWatermarkFont(c.printer, wm.fontFace, a, e, wm.style);
    if (!c.font) return FALSE;

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), W, -H, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i) info.colours[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    void* bits = nullptr;
    c.bitmap = CreateDIBSection(c.memory, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!c.bitmap || !bits) return FALSE;
    c.oldFont = SelectObject(c.memory, c.font);
    c.oldBitmap = SelectObject(c.memory, c.bitmap);
    if (!BitBlt(c.memory, 0, 0, W, H, nullptr, 0, 0, WHITENESS)) return FALSE;

    const size_t length = TextLength(wm.text, 64);
    SIZE extent{};
    if (!GetTextExtentPoint32W(c.memory, wm.text, static_cast<int>(length), &extent)) return FALSE;
    const double t = e * kPi / 1800;
    long long X, Y;
    if (!wm.notCentred) {
        X = placeW / 2;
        Y = placeH / 2;
    } else {
        X = placeW * 100 * static_cast<long long>(wm.xPercent) / 10000;
        Y = placeH * 100 * static_cast<long long>(wm.yPercent) / 10000;
    }
    const int x = static_cast<int>(X - (extent.cx * std::cos(t) + extent.cy * std::sin(t)) / 2);
    const int y = static_cast<int>(Y + (extent.cx * std::sin(t) - extent.cy * std::cos(t)) / 2);
    SetTextColor(c.memory, kTextColour);
    SetBkMode(c.memory, TRANSPARENT);
    SetTextAlign(c.memory, TA_LEFT);
    const RECT clip{0, 0, W, H};
    if (!ExtTextOutW(c.memory, x, y, ETO_CLIPPED, &clip, wm.text, static_cast<UINT>(length), nullptr)) return FALSE;

    const size_t stride = (static_cast<size_t>(W) + 3) / 4 * 4;
    mask.bytes.resize(static_cast<size_t>(W) * H);
    const BYTE* canvas = static_cast<const BYTE*>(bits);
    for (LONG row = 0; row < H; ++row)
        std::memcpy(mask.bytes.data() + static_cast<size_t>(row) * W, canvas + row * stride, static_cast<size_t>(W));
    return TRUE;
}
