#include "pages/watermark/watermark_preview.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/process_state.h"
#include "pages/framework/page_bitmaps.h"
#include "pages/watermark/watermark_files.h"
#include "pages/watermark/watermark_geometry.h"
#include "platform/bitmap_file.h"
#include "platform/gdi.h"
#include "platform/window.h"

using namespace devmode;

namespace {

#ifndef OUT_TT_ONLY_PRECIS
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
#endif

constexpr COLORREF kOutlineColor = RGB(100, 100, 100);
constexpr POINT kTextOrigin{4, 4};
constexpr int kStyleBold = 1;
constexpr int kStyleItalic = 2;
constexpr int kStyleUnderline = 4;
constexpr int kStyleStrikeOut = 8;

struct FamilyQuery {
    BYTE charset = 0;
    bool found = false;
};

int FirstFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto* query = reinterpret_cast<FamilyQuery*>(param);
    query->charset = font->lfCharSet;
    query->found = true;
    return 0;
}

// The area text and pictures stay inside: from the origin to 3 short of the page's far edges.
RECT DrawingClip(const RECT& page) {
    return {kTextOrigin.x, kTextOrigin.y, page.right - page.left - 3, page.bottom - page.top - 3};
}

RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

HFONT CreateWatermarkFont(HDC dc, std::u16string_view face, int nominalHeight, int style, int escapement) {
    std::u16string name(face.substr(0, LF_FACESIZE - 1));
    FamilyQuery query;
    EnumFontFamiliesW(dc, name.c_str(), FirstFamily, reinterpret_cast<LPARAM>(&query));
    LOGFONTW lf{};
    lf.lfHeight = WatermarkFontHeight(nominalHeight, GetDeviceCaps(dc, LOGPIXELSY));
    lf.lfEscapement = escapement;
    lf.lfWeight = (style & kStyleBold) ? FW_BOLD : 0;
    lf.lfItalic = (style & kStyleItalic) ? 1 : 0;
    lf.lfUnderline = (style & kStyleUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style & kStyleStrikeOut) ? 1 : 0;
    lf.lfCharSet = query.found ? query.charset : 0;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    name.copy(lf.lfFaceName, name.size());
    return CreateFontIndirectW(&lf);
}

void DrawTextWatermark(HDC dc, POINT origin, const RECT& page, WatermarkRecord& record) {
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT);
    const int points = Get(record, wm::FontSize);
    const int nominal = WatermarkNominalHeight(points, GetDeviceCaps(dc, LOGPIXELSX));
    TextWatermarkShape shape;
    shape.escapement = WatermarkEscapement(Get(record, wm::Angle));
    shape.points = points;
    shape.italic = Get(record, wm::Italic) != 0;
    shape.position = Get(record, wm::Position);
    shape.xPercent = Get(record, wm::XPercent);
    shape.yPercent = Get(record, wm::YPercent);
    const int style = (Get(record, wm::Bold) ? kStyleBold : 0) | (shape.italic ? kStyleItalic : 0);
    const int darkness = Get(record, wm::DarknessIndex);
    if (darkness < 0 || darkness > 3)
        Set(record, wm::TextColor, 0u);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, DarknessColor(darkness));

    const std::u16string text = Get(record, wm::Text);
    const int width = page.right - page.left;
    const int height = page.bottom - page.top;
    const RECT clip = Intersect(page, DrawingClip(page));
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    TextPlacement place;
    // The printed page holds the whole text, so the preview shows it whole:
    // where the preview's size for it would run past the page, it is drawn
    // smaller until it fits.
    for (int fitted = nominal, tries = 0;; ++tries) {
        font = CreateWatermarkFont(dc, Get(record, wm::FontFace), fitted, style, shape.escapement);
        HGDIOBJ previous = SelectObject(dc, font);
        if (oldFont == nullptr)
            oldFont = previous;
        else
            DeleteObject(previous);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        place = PlaceTextWatermark(shape, extent, width, height);
        // The box is centred on the page from the origin; what shows is the clip.
        const double centreX = origin.x + width / 2.0, centreY = origin.y + height / 2.0;
        const double roomX = 2 * std::min(centreX - clip.left, clip.right - centreX);
        const double roomY = 2 * std::min(centreY - clip.top, clip.bottom - centreY);
        const double room = std::min(roomX / std::max<LONG>(1, place.box.cx), roomY / std::max<LONG>(1, place.box.cy));
        if (room >= 1 || tries == 4 || fitted <= 1)
            break;
        fitted = std::max(1, std::min(fitted - 1, static_cast<int>(fitted * room)));
    }
    // In the reading order and digits the printed page has, in every language.
    ExtTextOutW(dc, origin.x + place.start.x, origin.y + place.start.y, ETO_CLIPPED, &clip, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);

    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void DrawBitmapWatermark(HDC dc, const RECT& page, const WatermarkRecord& record) {
    if (Get(record, wm::BitmapScale) <= 1)
        return;
    // A path from a device mode is outside input: only a local picture file is opened.
    const std::u16string path = Get(record, wm::BitmapPath);
    if (!IsOpenableWatermarkFile(path))
        return;
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (bitmap == nullptr)
        return;
    // The picture's size is checked before a buffer of its size is made.
    std::shared_ptr<platform::DecodedBitmap> decoded = platform::LookupBitmap(bitmap);
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
    BITMAPINFO info{};
    if (decoded && WatermarkBitsSize(decoded->width, decoded->height) != 0 &&
        ReadBitmapBits(bitmap, width, height, bits, info) && WatermarkBitsSize(width, height) != 0 &&
        bits.size() >= WatermarkBitsSize(width, height)) {
        GrayWatermarkBits(bits.data(), width, height, Get(record, wm::Blend) != 0);
        // Stretched here (as COLORONCOLOR would) and combined 1:1, so only the dark parts show.
        const int pageWidth = page.right - page.left;
        const int pageHeight = page.bottom - page.top;
        std::vector<std::uint8_t> stretched = StretchWatermarkBits(bits.data(), width, height, pageWidth, pageHeight);
        if (!stretched.empty()) {
            info.bmiHeader.biWidth = pageWidth;
            info.bmiHeader.biHeight = pageHeight;
            StretchDIBits(dc, page.left, page.top, pageWidth, pageHeight, 0, 0, pageWidth, pageHeight,
                          stretched.data(), &info, DIB_RGB_COLORS, SRCAND);
        }
    }
    decoded.reset();
    platform::RemoveBitmap(bitmap);
}

void DrawWatermarkPreview(const DRAWITEMSTRUCT& item, int, const WatermarkRecord& source) {
    HDC windowDc = item.hDC;
    if (windowDc == nullptr)
        return;
    // The box lies in a mirrored window in a right-to-left language; the page
    // in it is a picture of the paper, which the copy must not turn round.
    const DWORD oldLayout = GetLayout(windowDc);
    if (IsRightToLeft())
        SetLayout(windowDc, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    const RECT client = item.rcItem;
    const RECT shrunk{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    const int width = shrunk.right - shrunk.left + 2;
    const int height = shrunk.bottom - shrunk.top + 2;
    HDC memory = CreateCompatibleDC(windowDc);
    // Drawn as the driver draws the printed page: left to right.
    SetLayout(memory, 0);
    HBITMAP canvas = CreateCompatibleBitmap(windowDc, width, height);
    HGDIOBJ oldCanvas = SelectObject(memory, canvas);
    // The box's own background around the page, drawn off screen so the box does not flicker.
    const RECT whole{0, 0, width, height};
    FillRect(memory, &whole, GetSysColorBrush(COLOR_3DFACE));

    const RECT page{shrunk.left + 1, shrunk.top + 1, shrunk.right - 1, shrunk.bottom - 1};
    HPEN pen = CreatePen(PS_SOLID, 1, kOutlineColor);
    HGDIOBJ oldPen = SelectObject(memory, pen);
    MoveToEx(memory, page.left, page.top, nullptr);
    LineTo(memory, page.right - 1, page.top);
    LineTo(memory, page.right - 1, page.bottom - 1);
    LineTo(memory, page.left, page.bottom - 1);
    LineTo(memory, page.left, page.top);
    SelectObject(memory, oldPen);
    DeleteObject(pen);
    const RECT inside{page.left + 2, page.top + 2, page.right - 2, page.bottom - 2};
    FillRect(memory, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    WatermarkRecord record = source;
    Set(record, wm::TextColor, static_cast<std::uint32_t>(GrayColor(Get(record, wm::TextColor))));
    switch (Get(record, wm::Kind)) {
    case wm::kKindText:
        DrawTextWatermark(memory, kTextOrigin, page, record);
        break;
    case wm::kKindBitmap:
        DrawBitmapWatermark(memory, page, record);
        break;
    default:
        break;
    }

    BitBlt(windowDc, shrunk.left - 1, shrunk.top - 1, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(memory);
    if (oldLayout != GDI_ERROR)
        SetLayout(windowDc, oldLayout);
    if (item.hwndItem != nullptr)
        ValidateRect(item.hwndItem, nullptr);
}
