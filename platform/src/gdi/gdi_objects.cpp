// GDI object handles: pens, brushes, fonts, bitmaps and DIB sections.
#include <map>
#include <mutex>

#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "platform/bitmap_file.h"
#include "platform/win_errors.h"

namespace platform::gdi {
namespace {

struct Table {
    std::mutex lock;
    std::map<std::uintptr_t, std::shared_ptr<GdiObject>> objects;
    std::uintptr_t next = 0x40000000;
};

// Handles live as long as the process: a handle never deleted is not torn
// down by static destruction, where its font, surface or driver would reach
// into engine state already gone.
Table& T() {
    static Table& t = *new Table;
    return t;
}

// The formats a DIB section can have, by bit count.
ULONG FormatOf(WORD bits) {
    switch (bits) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
    }
}

// Bitmaps loaded from resources or files (LoadImageW) become GDI bitmaps
// the first time a DC selects them: library handle -> GDI handle.
std::map<std::uintptr_t, HGDIOBJ>& LoadedBitmaps() {
    static auto& loaded = *new std::map<std::uintptr_t, HGDIOBJ>;
    return loaded;
}

} // namespace

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> obj) {
    std::lock_guard g(T().lock);
    auto h = T().next += 4;
    if (!obj->handle) obj->handle = reinterpret_cast<HGDIOBJ>(h);
    ++obj->handles;
    T().objects[h] = std::move(obj);
    return reinterpret_cast<HGDIOBJ>(h);
}

std::shared_ptr<GdiObject> LookupObject(HGDIOBJ h) {
    std::lock_guard g(T().lock);
    auto it = T().objects.find(reinterpret_cast<std::uintptr_t>(h));
    return it == T().objects.end() ? nullptr : it->second;
}

bool RemoveObject(HGDIOBJ h) {
    std::shared_ptr<GdiObject> gone;
    std::lock_guard g(T().lock);
    auto it = T().objects.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == T().objects.end()) return false;
    gone = std::move(it->second);
    T().objects.erase(it);
    if (gone->handle != h) {
        --gone->handles;
        return true;
    }
    gone->handle = nullptr;
    if (--gone->handles == 0) return true;
    // An object held under a second handle (a banded call's copy) answers that one.
    for (auto& [other, p] : T().objects)
        if (p == gone) {
            gone->handle = reinterpret_cast<HGDIOBJ>(other);
            break;
        }
    return true;
}

HGDIOBJ HandleOf(const std::shared_ptr<GdiObject>& obj) {
    if (!obj) return nullptr;
    std::lock_guard g(T().lock);
    return obj->handle;
}

BitmapObject::~BitmapObject() {
    EngDeleteSurface(surface);
    if (palette) EngDeletePalette(palette);
}

FontObject::~FontObject() {
    engine::DeleteFontObj(realized);
    engine::DeleteFontObj(mirrored);
}

FONTOBJ* FontObject::Realize() {
    if (!realized) realized = engine::CreateFontObj(lf);
    return realized;
}

FONTOBJ* FontObject::RealizeMirrored() {
    if (lf.lfEscapement % 3600 == 0) return Realize();
    if (!mirrored) {
        LOGFONTW turned = lf;
        turned.lfEscapement = -(lf.lfEscapement % 3600);
        turned.lfOrientation = -(lf.lfOrientation % 3600);
        mirrored = engine::CreateFontObj(turned);
    }
    return mirrored;
}

namespace {

// A bitmap object over bits described by a DIB header (and its colour table);
// bits of its own start zero-filled when `cleared`.
std::shared_ptr<BitmapObject> MakeDibWith(const BITMAPINFO* bmi, void* bits, bool copyBits, void** outBits,
                                          bool cleared) {
    if (!bmi || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || bmi->bmiHeader.biWidth <= 0 ||
        bmi->bmiHeader.biHeight == 0 || bmi->bmiHeader.biHeight == INT32_MIN || bmi->bmiHeader.biPlanes != 1 ||
        bmi->bmiHeader.biCompression != BI_RGB || !FormatOf(bmi->bmiHeader.biBitCount)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    ULONG format = FormatOf(h.biBitCount);
    bool topDown = h.biHeight < 0;
    SIZEL size{h.biWidth, topDown ? -h.biHeight : h.biHeight};
    auto obj = std::make_shared<BitmapObject>();
    HBITMAP hb = engine::CreateBitmapSurface(size, engine::ScanlineBytes(size.cx, format), format,
                                             topDown ? BMF_TOPDOWN : 0, copyBits ? nullptr : bits, cleared);
    if (!hb) return nullptr;
    obj->surface = reinterpret_cast<HSURF>(hb);
    if (h.biBitCount <= 8) {
        ULONG n = 1u << h.biBitCount;
        if (h.biClrUsed && h.biClrUsed < n) n = h.biClrUsed;
        std::vector<ULONG> colors(n);
        const RGBQUAD* q = bmi->bmiColors;
        for (ULONG i = 0; i < n; ++i) colors[i] = RGB(q[i].rgbRed, q[i].rgbGreen, q[i].rgbBlue);
        obj->palette = EngCreatePalette(PAL_INDEXED, n, colors.data(), 0, 0, 0);
        engine::SetSurfacePalette(obj->surface, obj->palette);
    }
    if (outBits) *outBits = obj->so()->pvBits;
    return obj;
}

} // namespace

std::shared_ptr<BitmapObject> MakeDib(const BITMAPINFO* bmi, void* bits, bool copyBits, void** outBits) {
    return MakeDibWith(bmi, bits, copyBits, outBits, true);
}

HBITMAP CreatePictureDibSection(const BITMAPINFO* bmi, void** bits) {
    if (!bmi || bmi->bmiHeader.biBitCount != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto obj = MakeDibWith(bmi, nullptr, true, bits, false);
    if (!obj) return nullptr;
    obj->deferrable = true;
    platform::engine::MarkScreenSurface(obj->so());
    return static_cast<HBITMAP>(InsertObject(obj));
}

// The GDI bitmap of a loaded bitmap handle, made on first use; null for
// any other handle.
std::shared_ptr<GdiObject> LoadedBitmapObject(HGDIOBJ h) {
    auto decoded = platform::LookupBitmap(static_cast<HBITMAP>(h));
    if (!decoded)
        return nullptr;
    const auto key = reinterpret_cast<std::uintptr_t>(h);
    {
        std::lock_guard g(T().lock);
        if (auto it = LoadedBitmaps().find(key); it != LoadedBitmaps().end()) {
            auto found = T().objects.find(reinterpret_cast<std::uintptr_t>(it->second));
            return found == T().objects.end() ? nullptr : found->second;
        }
    }
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), decoded->width, -decoded->height, 1, decoded->bitsPerPixel, BI_RGB,
                   0, 0, 0, static_cast<DWORD>(std::min<std::size_t>(decoded->palette.size(), 256)), 0};
    for (std::size_t i = 0; i < decoded->palette.size() && i < 256; ++i)
        info.colors[i] = {decoded->palette[i].blue, decoded->palette[i].green, decoded->palette[i].red, 0};
    void* bits = nullptr;
    auto bitmap = MakeDib(reinterpret_cast<const BITMAPINFO*>(&info), nullptr, true, &bits);
    // Both keep rows top first, each a multiple of 4 bytes long.
    if (!bitmap || !bits || bitmap->so()->cjBits < decoded->rows.size())
        return nullptr;
    std::memcpy(bits, decoded->rows.data(), decoded->rows.size());
    HGDIOBJ handle = InsertObject(bitmap);
    std::lock_guard g(T().lock);
    LoadedBitmaps()[key] = handle;
    return bitmap;
}

// Forgets the GDI bitmap of a loaded bitmap handle; false when it is none.
bool DeleteLoadedBitmap(HGDIOBJ h) {
    if (!platform::RemoveBitmap(static_cast<HBITMAP>(h)))
        return false;
    HGDIOBJ made = nullptr;
    {
        std::lock_guard g(T().lock);
        if (auto it = LoadedBitmaps().find(reinterpret_cast<std::uintptr_t>(h)); it != LoadedBitmaps().end()) {
            made = it->second;
            LoadedBitmaps().erase(it);
        }
    }
    if (made)
        RemoveObject(made);
    return true;
}

} // namespace platform::gdi

using namespace platform::gdi;

HGDIOBJ GetStockObject(int index) {
    static std::map<int, HGDIOBJ> stock = [] {
        std::map<int, HGDIOBJ> m;
        auto brush = [&](int i, BrushObject::Kind k, COLORREF c) {
            auto b = std::make_shared<BrushObject>();
            b->stock = true;
            b->kind = k;
            b->color = c;
            m[i] = InsertObject(b);
        };
        brush(WHITE_BRUSH, BrushObject::Solid, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, BrushObject::Solid, RGB(192, 192, 192));
        brush(GRAY_BRUSH, BrushObject::Solid, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, BrushObject::Solid, RGB(64, 64, 64));
        brush(BLACK_BRUSH, BrushObject::Solid, RGB(0, 0, 0));
        brush(NULL_BRUSH, BrushObject::Null, 0);
        auto pen = [&](int i, int style, COLORREF c) {
            auto p = std::make_shared<PenObject>();
            p->stock = true;
            p->style = style;
            p->color = c;
            m[i] = InsertObject(p);
        };
        pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
        pen(BLACK_PEN, PS_SOLID, 0);
        pen(NULL_PEN, PS_NULL, 0);
        for (int i : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
            auto f = std::make_shared<FontObject>();
            f->stock = true;
            f->lf.lfHeight = i == SYSTEM_FONT ? 16 : -11;
            f->lf.lfWeight = i == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
            // Windows' GUI font is its dialog face at 8 points: here the face
            // that stands for it (platform/README.md, "The dialog face").
            std::u16string face = i == SYSTEM_FONT ? u"Arial" : u"DejaVu Sans Condensed";
            face.copy(f->lf.lfFaceName, face.size());
            m[i] = InsertObject(f);
        }
        return m;
    }();
    auto it = stock.find(index);
    return it == stock.end() ? nullptr : it->second;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<PenObject>();
    p->style = style;
    p->width = std::max(width, 0);
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(InsertObject(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<BrushObject>();
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(InsertObject(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_shared<BrushObject>();
    b->kind = BrushObject::Hatch;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(InsertObject(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto bm = Lookup<BitmapObject>(bitmap);
    if (!bm) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto b = std::make_shared<BrushObject>();
    b->kind = BrushObject::Pattern;
    b->pattern = bm;
    return static_cast<HBRUSH>(InsertObject(b));
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_shared<FontObject>();
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(InsertObject(f));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD) {
    if (usage != DIB_RGB_COLORS || section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The engine allocates the bits zero-filled, as Windows does.
    auto obj = MakeDib(bmi, nullptr, true, bits);
    if (!obj) return nullptr;
    return static_cast<HBITMAP>(InsertObject(obj));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    auto dc = LookupDC(hdc);
    if (!dc) return nullptr;
    // Bitmaps compatible with the gray page are 8-bit gray; otherwise 24-bit.
    bool gray = dc->surface && dc->surface->iBitmapFormat == BMF_8BPP;
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } bmi{};
    bmi.h = {sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(gray ? 8 : 24), BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) bmi.colors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    return CreateDIBSection(hdc, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, nullptr, nullptr, 0);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    auto dc = LookupDC(hdc);
    auto o = LookupObject(obj);
    if (!o && dc)
        o = LoadedBitmapObject(obj);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DcState& s = dc->state;
    auto find = [](const std::shared_ptr<GdiObject>& held) { return HandleOf(held); };
    if (auto p = std::dynamic_pointer_cast<PenObject>(o)) {
        HGDIOBJ old = find(s.pen);
        s.pen = p;
        return old;
    }
    if (auto b = std::dynamic_pointer_cast<BrushObject>(o)) {
        HGDIOBJ old = find(s.brush);
        s.brush = b;
        return old;
    }
    if (auto f = std::dynamic_pointer_cast<FontObject>(o)) {
        HGDIOBJ old = find(s.font);
        s.font = f;
        return old;
    }
    if (auto bm = std::dynamic_pointer_cast<BitmapObject>(o)) {
        // Only memory DCs take bitmaps, and a bitmap lives in one DC at a time.
        if (!s.bitmap || (bm->selected && !bm->stock && bm != s.bitmap)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        HGDIOBJ old = find(s.bitmap);
        s.bitmap->selected = false;
        s.bitmap = bm;
        bm->selected = true;
        dc->surface = bm->so();
        dc->palette = bm->palette;
        dc->info.ulHorzRes = static_cast<ULONG>(dc->surface->sizlBitmap.cx);
        dc->info.ulVertRes = static_cast<ULONG>(dc->surface->sizlBitmap.cy);
        dc->info.cBitsPixel = platform::engine::BitsPerPixel(dc->surface->iBitmapFormat);
        return old;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

int GetObjectW(HGDIOBJ obj, int size, LPVOID out) {
    auto font = Lookup<FontObject>(obj);
    if (!font) {
        SetLastError(LookupObject(obj) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    constexpr int kSize = static_cast<int>(sizeof(LOGFONTW));
    if (!out)
        return kSize;
    if (size < kSize)
        return 0;
    *static_cast<LOGFONTW*>(out) = font->lf;
    return kSize;
}

BOOL DeleteObject(HGDIOBJ obj) {
    auto o = LookupObject(obj);
    if (!o && DeleteLoadedBitmap(obj))
        return TRUE;
    if (!o || std::dynamic_pointer_cast<DeviceContext>(o)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock) return TRUE;
    // A selected bitmap stays alive in its DC; Windows refuses to delete it.
    if (auto bm = std::dynamic_pointer_cast<BitmapObject>(o); bm && bm->selected) return FALSE;
    return RemoveObject(obj) ? TRUE : FALSE;
}
