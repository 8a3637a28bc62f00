// The text watermark: drawn with GDI in gray on a white canvas the size of
// the page, the font measured on the queue's own printer device context.
// Both are kept by the device record for the document's next pages (a fresh
// printer context and a fresh page-sized canvas cost far more than the
// drawing) and let go with the record's document buffer when the document
// ends, however it ends, or the record goes.
#include "printer/watermark.h"

#include "platform/gdi.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <memory>
#include <new>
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

// A white page-sized canvas on a memory context, kept between pages; only
// the box drawn into is whitened again.
struct Canvas {
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    BYTE* bits = nullptr;
    LONG width = 0;
    LONG height = 0;
    ~Canvas() { Release(); }
    void Release()
    {
        if (memory && oldBitmap) SelectObject(memory, oldBitmap);
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        memory = nullptr;
        bitmap = nullptr;
        oldBitmap = nullptr;
        bits = nullptr;
        width = height = 0;
    }
};

// What the font is made from, as measured on the printer context.
struct FontBasis {
    BYTE charSet = DEFAULT_CHARSET;
    int horzSize = 0;
    int vertSize = 0;
    int vertRes = 0;
};

// The last measurement and what it was measured for: the queue, the device
// mode the context was opened with, the face.
struct MeasuredFont {
    std::u16string printer;
    std::vector<BYTE> devmode;
    std::u16string face;
    FontBasis basis;
    bool valid = false;
};

// What the record keeps between pages, in its document buffer.
struct TextWatermarkState {
    Canvas canvas;
    MeasuredFont measured;
};

TextWatermarkState* StateOf(PDEV* pdev)
{
    if (!pdev->pDocBuffer) pdev->pDocBuffer = new (std::nothrow) TextWatermarkState;
    return static_cast<TextWatermarkState*>(pdev->pDocBuffer);
}

// The font selected into the canvas for one drawing, released on every path.
struct SelectedFont {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    ~SelectedFont()
    {
        if (dc && old) SelectObject(dc, old);
        if (font) DeleteObject(font);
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

namespace {

bool MeasureFontBasis(HDC printerDc, const WCHAR* face, FontBasis& basis)
{
    if (!printerDc || !face) return false;
    basis.charSet = DEFAULT_CHARSET;
    EnumFontFamiliesW(printerDc, face, LastCharSet, reinterpret_cast<LPARAM>(&basis.charSet));
    const int saved = SaveDC(printerDc);
    basis.horzSize = GetDeviceCaps(printerDc, HORZSIZE);
    basis.vertSize = GetDeviceCaps(printerDc, VERTSIZE);
    basis.vertRes = GetDeviceCaps(printerDc, VERTRES);
    if (saved) RestoreDC(printerDc, saved);
    return basis.horzSize > 0 && basis.vertSize > 0 && basis.vertRes > 0;
}

HFONT FontFromBasis(const FontBasis& basis, const WCHAR* face, LONG heightValue, LONG escapement, SHORT style)
{
    // A fresh printer context maps device points onto logical points one to
    // one, so the point needs no further conversion.
    const double resolution = 25.4 * basis.vertRes / basis.vertSize;
    const LONG y = static_cast<LONG>(heightValue * resolution / 72);
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::abs(y) / 10.0 + 0.5);
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfWeight = (style & 1) ? FW_BOLD : FW_DONTCARE;
    lf.lfItalic = (style & 2) ? 1 : 0;
    lf.lfCharSet = basis.charSet;
    std::copy_n(face, TextLength(face, 31), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// The font basis for the record's queue, device mode and face: measured on a
// printer context only when one of them changed since the last page.
bool WatermarkFontBasis(PDEV* pdev, FontBasis& basis)
{
    TextWatermarkState* state = StateOf(pdev);
    if (!state) return false;
    const WCHAR* face = pdev->dd.watermark.fontFace;
    WCHAR name[260] = {};
    if (!GetQueuePrinterName(pdev->hPrinter, name)) return false;
    std::vector<BYTE> devmode;
    if (pdev->dd.devmodeKept) {
        const devmode::ConstBytes whole = pdev->dd.devmode.bytes();
        devmode.assign(whole.begin(), whole.end());
    }
    MeasuredFont& m = state->measured;
    const std::u16string faceText(face, TextLength(face, 31));
    if (!m.valid || m.printer != name || m.devmode != devmode || m.face != faceText) {
        m.valid = false;
        HDC printer = OpenPrinterDc(pdev);
        if (!printer) return false;
        const bool measured = MeasureFontBasis(printer, face, m.basis);
        DeleteDC(printer);
        if (!measured) return false;
        m.printer = name;
        m.devmode = std::move(devmode);
        m.face = faceText;
        m.valid = true;
    }
    basis = m.basis;
    return true;
}

// The page-sized white canvas, made when the size changed.
bool CanvasOfSize(Canvas& c, LONG W, LONG H)
{
    if (c.memory && c.width == W && c.height == H) return true;
    c.Release();
    c.memory = CreateCompatibleDC(nullptr);
    if (!c.memory) return false;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), W, -H, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i) info.colours[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    void* bits = nullptr;
    c.bitmap = CreateDIBSection(c.memory, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!c.bitmap || !bits) {
        c.Release();
        return false;
    }
    c.oldBitmap = SelectObject(c.memory, c.bitmap);
    c.bits = static_cast<BYTE*>(bits);
    c.width = W;
    c.height = H;
    if (!BitBlt(c.memory, 0, 0, W, H, nullptr, 0, 0, WHITENESS)) {
        c.Release();
        return false;
    }
    return true;
}

// A box sure to hold every pixel the text can touch: the text cell turned
// about (x, y), run length and height with slack for rounding, grown by the
// ink margin the engine clips glyphs to; within the canvas.
RECT TextBox(int x, int y, SIZE extent, size_t length, double t, LONG W, LONG H)
{
    const double run = extent.cx + static_cast<double>(length) + 2;
    const double tall = 2.0 * extent.cy + 2;
    const double c = std::cos(t), s = std::sin(t);
    double minX = x, maxX = x, minY = y, maxY = y;
    for (double u : {0.0, run})
        for (double v : {-2.0, tall}) {
            const double px = x + u * c + v * s, py = y - u * s + v * c;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    const double margin = extent.cy + 4.0;
    auto within = [](double v, LONG hi) { return static_cast<LONG>(std::clamp(v, 0.0, static_cast<double>(hi))); };
    return {within(std::floor(minX - margin), W), within(std::floor(minY - margin), H),
            within(std::ceil(maxX + margin) + 1, W), within(std::ceil(maxY + margin) + 1, H)};
}

} // namespace

HFONT CreateWatermarkFont(HDC printerDc, const WCHAR* face, LONG heightValue, LONG escapement, SHORT style)
{
    FontBasis basis;
    if (!MeasureFontBasis(printerDc, face, basis)) return nullptr;
    return FontFromBasis(basis, face, heightValue, escapement, style);
}

void ReleaseWatermarkCanvas(PDEV* pdev)
{
    delete static_cast<TextWatermarkState*>(pdev->pDocBuffer);
    pdev->pDocBuffer = nullptr;
}

namespace {

// The text drawn on the kept W x H canvas; `box` holds every pixel it can
// touch. False when nothing was drawn and the canvas is untouched; `drawn`
// is what the engine reported for the text itself.
bool DrawTextOnCanvas(PDEV* pdev, LONG W, LONG H, RECT& box, BOOL& drawn)
{
    const WATERMARKINFO& wm = pdev->dd.watermark;
    FontBasis basis;
    if (!WatermarkFontBasis(pdev, basis)) return false;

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
    SelectedFont f;
    f.font = FontFromBasis(basis, wm.fontFace, a, e, wm.style);
    if (!f.font) return false;
    TextWatermarkState* state = StateOf(pdev);
    if (!state || !CanvasOfSize(state->canvas, W, H)) return false;
    const Canvas& c = state->canvas;
    f.dc = c.memory;
    f.old = SelectObject(c.memory, f.font);

    const size_t length = TextLength(wm.text, 64);
    SIZE extent{};
    if (!GetTextExtentPoint32W(c.memory, wm.text, static_cast<int>(length), &extent)) return false;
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
    box = TextBox(x, y, extent, length, t, W, H);
    drawn = ExtTextOutW(c.memory, x, y, ETO_CLIPPED, &clip, wm.text, static_cast<UINT>(length), nullptr);
    return true;
}

size_t CanvasStride(LONG W) { return (static_cast<size_t>(W) + 3) / 4 * 4; }

// Whether the 32 bytes at p are all white: most of the box is.
bool White32(const BYTE* p)
{
    std::uint64_t v[4];
    std::memcpy(v, p, sizeof v);
    return (v[0] & v[1] & v[2] & v[3]) == ~std::uint64_t{0};
}

} // namespace

BOOL RenderTextWatermark(PDEV* pdev, WatermarkMask& mask)
{
    const LONG W = mask.width;
    const LONG H = mask.height;
    RECT box{};
    BOOL drawn = FALSE;
    if (!DrawTextOnCanvas(pdev, W, H, box, drawn)) return FALSE;
    const Canvas& c = static_cast<TextWatermarkState*>(pdev->pDocBuffer)->canvas;

    // The mask is the box; the canvas is made white again under it.
    const size_t stride = CanvasStride(W);
    mask.left = box.left;
    mask.top = box.top;
    mask.width = box.right - box.left;
    mask.height = box.bottom - box.top;
    mask.bytes.resize(static_cast<size_t>(mask.width) * mask.height);
    for (LONG row = 0; row < mask.height; ++row) {
        BYTE* line = c.bits + (box.top + row) * stride + box.left;
        std::memcpy(mask.bytes.data() + static_cast<size_t>(row) * mask.width, line, static_cast<size_t>(mask.width));
        std::memset(line, 255, static_cast<size_t>(mask.width));
    }
    return drawn;
}

BOOL BlendTextWatermark(PDEV* pdev, LONG canvasW, LONG canvasH, BYTE* page, LONG pageW, LONG pageH)
{
    RECT box{};
    BOOL drawn = FALSE;
    if (!DrawTextOnCanvas(pdev, canvasW, canvasH, box, drawn)) return FALSE;
    const Canvas& c = static_cast<TextWatermarkState*>(pdev->pDocBuffer)->canvas;
    const size_t stride = CanvasStride(canvasW);
    const LONG boxW = box.right - box.left;
    // The part of the box on the page is blended; the text takes one gray.
    const LONG rows = drawn ? std::max<LONG>(0, std::min<LONG>(box.bottom, pageH) - box.top) : 0;
    const LONG cols = drawn ? std::max<LONG>(0, std::min<LONG>(boxW, pageW - box.left)) : 0;
    const BYTE gray = TextWatermarkGray(pdev->dd.watermark.darkness);
    // One pass over the box: ink is blended into the page and whitened on
    // the canvas as it is found, so the canvas is white again for the next page.
    for (LONG row = 0; row < box.bottom - box.top; ++row) {
        BYTE* line = c.bits + (box.top + row) * stride + box.left;
        if (row >= rows) {
            std::memset(line, 255, static_cast<size_t>(boxW));
            continue;
        }
        BYTE* target = page + static_cast<size_t>(box.top + row) * pageW + box.left;
        LONG i = 0;
        while (i < cols) {
            if (i + 32 <= cols && White32(line + i)) {
                i += 32;
                continue;
            }
            if (line[i] != 255) {
                target[i] = BlendPixel(target[i], gray, kTextWeight, true);
                line[i] = 255;
            }
            ++i;
        }
        if (cols < boxW) std::memset(line + cols, 255, static_cast<size_t>(boxW - cols));
    }
    return drawn;
}
