// The text watermark: drawn with GDI in gray on a white canvas, the font
// measured on the queue's own printer device context. What the text inks is
// kept by the device record, row by row, for the document's next pages (a
// fresh printer context and drawing every page cost far more than the
// blend), with the measurement, and let go with the record's document buffer
// when the document ends, however it ends, or the record goes. The canvas is
// only as large as the box the text can touch, and only while it is drawn.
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

// What the font is made from, as measured on the printer context.
struct FontBasis {
    BYTE charSet = DEFAULT_CHARSET;
    int horzSize = 0;
    int vertSize = 0;
    int vertRes = 0;
    bool operator==(const FontBasis&) const = default;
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

// What the text is drawn from: the same again draws the same pixels.
struct InkKey {
    LONG W = 0, H = 0; // the canvas
    double zoom = 0;
    FontBasis basis;
    std::u16string text, face;
    SHORT fontSize = 0, style = 0, angle = 0;
    DWORD notCentred = 0, xPercent = 0, yPercent = 0;
    bool operator==(const InkKey&) const = default;
};

// The pixels the text inked on the canvas: runs along its rows, each with
// the pixels' values, within the box the text can touch.
struct TextInk {
    struct Run {
        LONG row, left, length;
        DWORD at; // of its values
    };
    InkKey key;
    bool valid = false;
    RECT box{};
    BOOL drawn = FALSE; // what the engine reported for the text
    std::vector<Run> runs;
    std::vector<BYTE> values;
};

// What the record keeps between pages, in its document buffer.
struct TextWatermarkState {
    MeasuredFont measured;
    TextInk ink;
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

// A white top-down 8-bit canvas of w x h on a memory context, for one drawing.
struct Canvas {
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    BYTE* bits = nullptr;
    ~Canvas()
    {
        if (memory && oldBitmap) SelectObject(memory, oldBitmap);
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
    }
    bool Make(LONG w, LONG h)
    {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } info{};
        info.header = {sizeof(BITMAPINFOHEADER), w, -h, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
        for (int i = 0; i < 256; ++i) info.colours[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        void* pixels = nullptr;
        bitmap = CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!bitmap || !pixels) return false;
        oldBitmap = SelectObject(memory, bitmap);
        bits = static_cast<BYTE*>(pixels);
        return BitBlt(memory, 0, 0, w, h, nullptr, 0, 0, WHITENESS) != FALSE;
    }
};

size_t CanvasStride(LONG W) { return (static_cast<size_t>(W) + 3) / 4 * 4; }

// Whether the 32 bytes at p are all white: most of the box is.
bool White32(const BYTE* p)
{
    std::uint64_t v[4];
    std::memcpy(v, p, sizeof v);
    return (v[0] & v[1] & v[2] & v[3]) == ~std::uint64_t{0};
}

// The runs of pixels other than white in the w x h canvas laid at the box.
void CollectInk(const BYTE* bits, LONG w, LONG h, const RECT& box, TextInk& ink)
{
    const size_t stride = CanvasStride(w);
    for (LONG row = 0; row < h; ++row) {
        const BYTE* line = bits + static_cast<size_t>(row) * stride;
        for (LONG i = 0; i < w;) {
            if (i + 32 <= w && White32(line + i)) {
                i += 32;
                continue;
            }
            if (line[i] == 255) {
                ++i;
                continue;
            }
            const LONG start = i;
            while (i < w && line[i] != 255) ++i;
            ink.runs.push_back({box.top + row, box.left + start, i - start, static_cast<DWORD>(ink.values.size())});
            ink.values.insert(ink.values.end(), line + start, line + i);
        }
    }
}

// The text as it inks a W x H canvas, drawn when something it is drawn from
// changed since the last page; null when it cannot be drawn.
const TextInk* InkOf(PDEV* pdev, LONG W, LONG H)
{
    const WATERMARKINFO& wm = pdev->dd.watermark;
    TextWatermarkState* state = StateOf(pdev);
    FontBasis basis;
    if (!state || !WatermarkFontBasis(pdev, basis)) return nullptr;
    const InkKey key{W,        H,        pdev->dd.zoom, basis,         std::u16string(wm.text, TextLength(wm.text, 64)),
                     std::u16string(wm.fontFace, TextLength(wm.fontFace, 31)), wm.fontSize, wm.style, wm.angle,
                     wm.notCentred, wm.xPercent, wm.yPercent};
    TextInk& ink = state->ink;
    if (ink.valid && ink.key == key) return &ink;
    ink = TextInk{};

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
    Canvas c;
    c.memory = CreateCompatibleDC(nullptr);
    if (!c.memory) return nullptr;
    SelectedFont f;
    f.font = FontFromBasis(basis, wm.fontFace, a, e, wm.style);
    if (!f.font) return nullptr;
    f.dc = c.memory;
    f.old = SelectObject(c.memory, f.font);

    const size_t length = TextLength(wm.text, 64);
    SIZE extent{};
    if (!GetTextExtentPoint32W(c.memory, wm.text, static_cast<int>(length), &extent)) return nullptr;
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
    // The canvas is the box, the W x H canvas's part the text can touch: the
    // text and the clip are laid as much further up and left.
    const RECT box = TextBox(x, y, extent, length, t, W, H);
    const LONG bw = std::max<LONG>(box.right - box.left, 1), bh = std::max<LONG>(box.bottom - box.top, 1);
    if (!c.Make(bw, bh)) return nullptr;
    SetTextColor(c.memory, kTextColour);
    SetBkMode(c.memory, TRANSPARENT);
    SetTextAlign(c.memory, TA_LEFT);
    const RECT clip{-box.left, -box.top, W - box.left, H - box.top};
    ink.drawn = ExtTextOutW(c.memory, x - box.left, y - box.top, ETO_CLIPPED, &clip, wm.text,
                            static_cast<UINT>(length), nullptr);
    ink.box = box;
    CollectInk(c.bits, box.right - box.left, box.bottom - box.top, box, ink);
    ink.key = key;
    ink.valid = true;
    return &ink;
}

} // namespace

BOOL RenderTextWatermark(PDEV* pdev, WatermarkMask& mask)
{
    const TextInk* ink = InkOf(pdev, mask.width, mask.height);
    if (!ink) return FALSE;
    // The mask is the box.
    mask.left = ink->box.left;
    mask.top = ink->box.top;
    mask.width = ink->box.right - ink->box.left;
    mask.height = ink->box.bottom - ink->box.top;
    mask.bytes.assign(static_cast<size_t>(mask.width) * mask.height, 255);
    for (const TextInk::Run& r : ink->runs)
        std::memcpy(mask.bytes.data() + static_cast<size_t>(r.row - mask.top) * mask.width + (r.left - mask.left),
                    ink->values.data() + r.at, static_cast<size_t>(r.length));
    return ink->drawn;
}

BOOL BlendTextWatermark(PDEV* pdev, LONG canvasW, LONG canvasH, BYTE* page, LONG pageW, LONG pageH)
{
    const TextInk* ink = InkOf(pdev, canvasW, canvasH);
    if (!ink) return FALSE;
    if (!ink->drawn) return FALSE;
    // The part on the page is blended; the text takes one gray.
    const BYTE gray = TextWatermarkGray(pdev->dd.watermark.darkness);
    for (const TextInk::Run& r : ink->runs) {
        if (r.row >= pageH || r.left >= pageW) continue;
        BYTE* target = page + static_cast<size_t>(r.row) * pageW + r.left;
        const LONG n = std::min(r.length, pageW - r.left);
        for (LONG i = 0; i < n; ++i) target[i] = BlendPixel(target[i], gray, kTextWeight, true);
    }
    return TRUE;
}
