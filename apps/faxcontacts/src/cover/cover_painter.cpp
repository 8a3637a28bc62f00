#include "cover/cover_painter.h"

#include <cstring>

#include "cover/cover_file.h"
#include "cover/cover_language.h"
#include "hand_over.h"

namespace {

constexpr char16_t kCoverFace[] = u"宋体";
constexpr BYTE kSwissDefaultPitch = 0x20;
constexpr int kThickPen = 3;
constexpr int kTitleWeight = 700; // bold
constexpr int kBodyWeight = 100;  // thin

HFONT MakeCoverFont(int height, int weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = 0;
    lf.lfPitchAndFamily = kSwissDefaultPitch;
    std::char_traits<char16_t>::copy(lf.lfFaceName, kCoverFace, std::char_traits<char16_t>::length(kCoverFace));
    return CreateFontIndirectW(&lf);
}

class GdiCoverSurface : public CoverSurface {
public:
    GdiCoverSurface(HDC dc, const CoverPainter& tools) : m_dc(dc), m_tools(tools) {}

    void SelectFont(CoverFont font) override {
        SelectObject(m_dc, font == CoverFont::Title ? m_tools.m_fontTitle : m_tools.m_fontBody);
        m_cellHeight = font == CoverFont::Title ? m_tools.Metrics().titleFontHeight : m_tools.Metrics().bodyFontHeight;
    }
    void SelectPen(CoverPen pen) override {
        SelectObject(m_dc, pen == CoverPen::Thick  ? m_tools.m_penThick
                           : pen == CoverPen::Thin ? m_tools.m_penThin
                                                   : m_tools.m_penUnderline);
    }
    // The fonts are asked for by cell height, so that is the height of "A"
    // in them; the face's ascent and descent, each rounded up, may measure a
    // pixel more, which would move every line of the page.
    int LineHeight() override { return m_cellHeight; }
    int TextWidth(std::u16string_view text) override {
        SIZE size{};
        GetTextExtentPoint32W(m_dc, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    void Text(int x, int y, std::u16string_view text) override {
        TextOutW(m_dc, x, y, text.data(), static_cast<int>(text.size()));
    }
    void Line(int x0, int y0, int x1, int y1) override {
        MoveToEx(m_dc, x0, y0, nullptr);
        LineTo(m_dc, x1, y1);
    }
    void Square(int x, int y, int side) override {
        HGDIOBJ oldBrush = SelectObject(m_dc, GetStockObject(BLACK_BRUSH));
        HGDIOBJ oldPen = SelectObject(m_dc, m_tools.m_penThin);
        Rectangle(m_dc, x, y, x + side, y + side);
        SelectObject(m_dc, oldPen);
        SelectObject(m_dc, oldBrush);
    }

private:
    HDC m_dc;
    const CoverPainter& m_tools;
    int m_cellHeight = 0;
};

} // namespace

CoverCanvas::CoverCanvas(int width, int height, int language) {
    if (width <= 0 || height <= 0)
        return;
    m_dc = CreateCompatibleDC(nullptr);
    if (!m_dc)
        return;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), width, -height, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i)
        info.colours[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits)
        return;
    m_oldBitmap = SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<std::uint8_t*>(bits);
    m_stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    m_height = height;
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, RGB(0, 0, 0));
    Reset(language);
}

void CoverCanvas::Reset(int language) {
    if (!m_bits)
        return;
    std::memset(m_bits, 255, m_stride * static_cast<std::size_t>(m_height));
    SetLayout(m_dc, IsRightToLeftCover(language) ? LAYOUT_RTL : 0);
}

CoverCanvas::~CoverCanvas() {
    if (m_oldBitmap)
        SelectObject(m_dc, m_oldBitmap);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_dc)
        DeleteDC(m_dc);
}

std::span<const std::uint8_t> CoverCanvas::Pixels() const {
    return m_bits ? std::span<const std::uint8_t>(m_bits, m_stride * static_cast<std::size_t>(m_height))
                  : std::span<const std::uint8_t>();
}

CoverPainter::~CoverPainter() { DeleteDrawingObjects(); }

void CoverPainter::DeleteDrawingObjects() {
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(m_fontTitle), static_cast<HGDIOBJ>(m_fontBody),
                           static_cast<HGDIOBJ>(m_penThick), static_cast<HGDIOBJ>(m_penThin),
                           static_cast<HGDIOBJ>(m_penUnderline)})
        if (object)
            DeleteObject(object);
    m_fontTitle = m_fontBody = nullptr;
    m_penThick = m_penThin = m_penUnderline = nullptr;
}

void CoverPainter::CreateDrawingObjects() {
    DeleteDrawingObjects();
    UpdatePageSize();
    m_fontTitle = MakeCoverFont(Metrics().titleFontHeight, kTitleWeight);
    m_fontBody = MakeCoverFont(Metrics().bodyFontHeight, kBodyWeight);
    m_penThick = CreatePen(PS_SOLID, kThickPen, RGB(0, 0, 0));
    m_penThin = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_penUnderline = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
}

void CoverPainter::DrawPage(CoverCanvas& canvas) {
    if (!canvas.Ok())
        return;
    GdiCoverSurface surface(canvas.Dc(), *this);
    int saved = SaveDC(canvas.Dc());
    DrawCover(surface);
    RestoreDC(canvas.Dc(), saved);
}

bool CoverPainter::RenderCoverFile(const std::u16string& name) { return WriteCover(FaxFolderPath(name)); }

bool CoverPainter::WriteCover(const std::u16string& path) {
    CoverCanvas canvas(m_nPageWidth, m_nPageHeight, m_nLanguage);
    if (!canvas.Ok())
        return false;
    DrawPage(canvas);
    return WriteCoverFile(path, Metrics(), canvas.Pixels(), canvas.Stride());
}

void CoverPainter::PaintPreview(HDC target, SIZE view, SIZE zoom, POINT offset) {
    if (!m_previewPage) {
        m_previewPage = std::make_unique<CoverCanvas>(m_nPageWidth, m_nPageHeight, m_nLanguage);
        // Laid out left to right: the page is mirrored already.
        m_previewScaled = std::make_unique<CoverCanvas>(m_nPageWidth, m_nPageHeight, kCoverEnglish);
    }
    CoverCanvas& page = *m_previewPage;
    CoverCanvas& scaled = *m_previewScaled;
    if (!page.Ok() || !scaled.Ok())
        return;
    page.Reset(m_nLanguage);
    // White beyond the scaled image too: a zoom step back leaves the
    // offsets, so the view may reach past it.
    scaled.Reset(kCoverEnglish);
    DrawPage(page);
    SetStretchBltMode(scaled.Dc(), BLACKONWHITE);
    SetLayout(page.Dc(), 0);
    // A right-to-left cover measures the scaled image and the offsets from
    // the right edge: unzoomed, the view shows where its lines begin.
    const bool fromRight = IsRightToLeftCover(m_nLanguage);
    const int imageX = fromRight ? m_nPageWidth - zoom.cx : 0;
    const int viewX = fromRight ? m_nPageWidth - offset.x - view.cx : offset.x;
    StretchBlt(scaled.Dc(), imageX, 0, zoom.cx, zoom.cy, page.Dc(), 0, 0, m_nPageWidth, m_nPageHeight, SRCCOPY);
    // The page is a picture of the fax: a mirrored window (an Arabic or a
    // Hebrew address book) shows it as it is sent, not turned round.
    const DWORD layout = GetLayout(target);
    if (layout != GDI_ERROR)
        SetLayout(target, layout | LAYOUT_BITMAPORIENTATIONPRESERVED);
    BitBlt(target, 0, 0, view.cx, view.cy, scaled.Dc(), viewX, offset.y, SRCCOPY);
    if (layout != GDI_ERROR)
        SetLayout(target, layout);
}
