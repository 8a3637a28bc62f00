// Text on a device context: placement by alignment and escapement, extents,
// metrics and font families.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "gdi_internal.h"
#include "platform/text.h"
#include "platform/win_errors.h"

using namespace platform::gdi;
using namespace platform::engine;

namespace {

FONTOBJ* CurrentFont(DeviceContext& dc) {
    if (!dc.state.font) dc.state.font = Lookup<FontObject>(GetStockObject(SYSTEM_FONT));
    return dc.state.font ? dc.state.font->Realize() : nullptr;
}

// The font as drawn: turned the other way in a mirrored DC.
FONTOBJ* DrawingFont(DeviceContext& dc) {
    if (!(dc.state.layout & LAYOUT_RTL)) return CurrentFont(dc);
    return CurrentFont(dc) ? dc.state.font->RealizeMirrored() : nullptr;
}

} // namespace

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCWSTR text, UINT count, const INT* dx) {
    if ((text || !count) && count <= 0x100000 && KeepsBands(hdc)) {
        std::u16string t(text ? text : u"", count);
        std::vector<INT> advances = dx ? std::vector<INT>(dx, dx + count) : std::vector<INT>();
        std::optional<RECT> r = rc ? std::optional<RECT>(*rc) : std::nullopt;
        KeepForBands(hdc, [=](HDC d) {
            return ExtTextOutW(d, x, y, options, r ? &*r : nullptr, t.data(), count,
                               advances.empty() ? nullptr : advances.data());
        });
    }
    auto dc = LookupDC(hdc);
    if (!dc || !dc->surface) return FALSE;
    if ((!text && count) || count > 0x100000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FONTOBJ* font = DrawingFont(*dc);
    FontMetrics m{};
    if (!font || !GetFontMetrics(font, m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DcState& s = dc->state;
    // Right-to-left reading is asked for by the call or the alignment; a
    // mirrored layout reverses what "reading order" means, as it does left
    // and right.
    const bool rtlReading =
        ((options & ETO_RTLREADING) || (s.textAlign & TA_RTLREADING)) != ((s.layout & LAYOUT_RTL) != 0);
    UINT align = s.textAlign;
    if (s.layout & LAYOUT_RTL) align ^= (align & TA_CENTER) == TA_CENTER ? 0 : TA_RIGHT;
    // The text's length matters only when it is placed from its end or
    // centre, or moves the current position.
    SIZE ext{};
    if (align & (TA_RIGHT | TA_CENTER | TA_UPDATECP)) {
        if (dx) {
            for (UINT i = 0; i < count; ++i) ext.cx += dx[i];
        } else {
            TextExtent(font, text, count, ext);
        }
    }
    POINTL p = (align & TA_UPDATECP) ? ToDevice(*dc, s.current.x, s.current.y) : ToDevice(*dc, x, y);
    // Offsets along the baseline and down from it, turned by the escapement.
    double along = (align & TA_CENTER) == TA_CENTER ? -ext.cx / 2.0 : (align & TA_RIGHT) ? -ext.cx : 0;
    double down = (align & TA_BASELINE) == TA_BASELINE ? 0 : (align & TA_BOTTOM) ? -m.descent : m.ascent;
    double a = (s.font ? s.font->lf.lfEscapement % 3600 : 0) / 10.0 * M_PI / 180.0;
    if (s.layout & LAYOUT_RTL) a = -a;
    POINTL origin{static_cast<LONG>(std::lround(p.x + along * std::cos(a) + down * std::sin(a))),
                  static_cast<LONG>(std::lround(p.y - along * std::sin(a) + down * std::cos(a)))};
    if (align & TA_UPDATECP) s.current.x += (align & TA_RIGHT) ? -ext.cx : ext.cx;

    STROBJ* str = CreateStrObj(font, text, count, origin, dx, rtlReading);
    if (!str) return FALSE;
    CallObjects objs;
    RECTL opaque{}, clipRect{};
    RECTL* prclOpaque = nullptr;
    if ((options & ETO_OPAQUE) && rc) {
        opaque = ToDevice(*dc, *rc);
        prclOpaque = &opaque;
    } else if (s.bkMode == OPAQUE) {
        opaque = str->rclBkGround;
        prclOpaque = &opaque;
    }
    if ((options & ETO_CLIPPED) && rc) clipRect = ToDevice(*dc, *rc);
    RECTL bounds = str->rclBkGround;
    if (prclOpaque)
        bounds = {std::min(bounds.left, opaque.left), std::min(bounds.top, opaque.top),
                  std::max(bounds.right, opaque.right), std::max(bounds.bottom, opaque.bottom)};
    // Glyph ink may stray a little past the cell.
    bounds = {bounds.left - m.height, bounds.top - m.height, bounds.right + m.height, bounds.bottom + m.height};
    CLIPOBJ* clip = objs.Clip(*dc, bounds, (options & ETO_CLIPPED) && rc ? &clipRect : nullptr);
    POINTL org{s.brushOrg.x, s.brushOrg.y};
    SettleFill(*dc);
    BOOL ok = dc->hooks.textOut(dc->surface, str, font, clip, nullptr, prclOpaque, objs.Solid(*dc, s.textColor),
                                objs.Solid(*dc, s.bkColor), &org, Mix(R2_COPYPEN));
    DeleteStrObj(str);
    return ok;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!size || count < 0 || (!text && count)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FONTOBJ* font = CurrentFont(*dc);
    return font && TextExtent(font, text, static_cast<ULONG>(count), *size) ? TRUE : FALSE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    FONTOBJ* font = CurrentFont(*dc);
    FontMetrics m{};
    if (!tm || !font || !GetFontMetrics(font, m)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *tm = TEXTMETRICW{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmAveCharWidth = m.avgCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = dc->state.font->lf.lfWeight ? dc->state.font->lf.lfWeight : FW_NORMAL;
    tm->tmItalic = dc->state.font->lf.lfItalic;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmPitchAndFamily = VARIABLE_PITCH | 0x04; // TrueType
    tm->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam) {
    if (!LookupDC(hdc) || !proc) return 0;
    std::vector<std::u16string> names;
    if (family && *family) {
        std::u16string want(family, platform::WideLength(family, LF_FACESIZE));
        // A face name the configuration maps to an installed family is listed under its own name.
        if (!ResolveFontFamily(want).empty()) names.push_back(want);
    } else {
        names = InstalledFontFamilies();
        // Every Windows has its three core faces; the machine has them as the
        // families its configuration binds to their names (metric aliases).
        for (std::u16string core : {u"Arial", u"Courier New", u"Times New Roman"})
            if (std::find(names.begin(), names.end(), core) == names.end() && !ResolveFontFamily(core).empty())
                names.push_back(core);
        std::sort(names.begin(), names.end());
    }
    int result = 1;
    for (const auto& name : names) {
        ENUMLOGFONTW elf{};
        name.copy(elf.elfLogFont.lfFaceName, std::min<size_t>(name.size(), LF_FACESIZE - 1));
        name.copy(elf.elfFullName, std::min<size_t>(name.size(), 63));
        elf.elfLogFont.lfHeight = 16;
        elf.elfLogFont.lfWeight = FW_NORMAL;
        elf.elfLogFont.lfCharSet = ANSI_CHARSET;
        elf.elfLogFont.lfPitchAndFamily = VARIABLE_PITCH;
        std::u16string style = u"Regular";
        style.copy(elf.elfStyle, style.size());
        TEXTMETRICW tm{};
        tm.tmHeight = 16;
        tm.tmWeight = FW_NORMAL;
        result = proc(&elf.elfLogFont, &tm, TRUETYPE_FONTTYPE, lParam);
        if (!result) break;
    }
    return result;
}
