// GDI objects behind HDC, HPEN, HBRUSH, HFONT and HBITMAP handles.
//
// A device context draws on one engine surface through a table of hooks
// (DrawHooks). Memory DCs draw on the selected bitmap with the engine's own
// functions; a printer DC will set `surface` to a driver's device surface and
// `hooks` to HooksForSurface(surface), and every drawing call below then
// reaches the driver.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine.h"
#include "platform/gdi.h"
#include "gdi_uncleared.h"

namespace platform::gdi {

struct GdiObject {
    virtual ~GdiObject() = default;
    bool stock = false;
    // The object's first live handle (kept by the table), so that a DC can
    // answer the handle of what it holds without searching every object.
    HGDIOBJ handle = nullptr;
    int handles = 0; // how many handles the table holds it under
};

struct BitmapObject : GdiObject {
    HSURF surface = nullptr;
    HPALETTE palette = nullptr;
    bool selected = false; // in a DC (the stock bitmap may be in many)
    // A window picture (gdi_uncleared.h) may have all its pixels still to
    // be set to one value, written when a call first needs its bits.
    bool deferrable = false;
    std::atomic<bool> fillPending{false};
    ULONG fillPixel = 0; // under fillLock
    std::mutex fillLock;
    ~BitmapObject() override;
    SURFOBJ* so() const { return EngLockSurface(surface); }
};

struct PenObject : GdiObject {
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

struct BrushObject : GdiObject {
    enum Kind { Solid, Hatch, Pattern, Null } kind = Solid;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<BitmapObject> pattern;
};

struct FontObject : GdiObject {
    LOGFONTW lf{};
    FONTOBJ* realized = nullptr; // made on first use
    FONTOBJ* mirrored = nullptr; // the same for mirrored DCs, made on first use
    ~FontObject() override;
    FONTOBJ* Realize();
    // In a mirrored DC text turns the other way, as its place is mirrored,
    // while its letters still read as they do: the escapement is negated.
    FONTOBJ* RealizeMirrored();
};

struct DcState {
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<BitmapObject> bitmap;
    COLORREF textColor = 0, bkColor = 0xFFFFFF;
    int bkMode = OPAQUE, rop2 = R2_COPYPEN, stretchMode = BLACKONWHITE;
    UINT textAlign = 0;
    DWORD layout = 0;
    POINT viewportOrg{0, 0}, windowOrg{0, 0}, brushOrg{0, 0}, current{0, 0};
};

struct PrinterDevice; // the rendering driver and document behind a printer DC

struct DeviceContext : GdiObject {
    SURFOBJ* surface = nullptr;
    HPALETTE palette = nullptr;
    engine::DrawHooks hooks;
    GDIINFO info{};
    DcState state;
    std::vector<DcState> saved;
    std::shared_ptr<PrinterDevice> printer; // null for memory DCs
};

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> obj);
std::shared_ptr<GdiObject> LookupObject(HGDIOBJ h);
bool RemoveObject(HGDIOBJ h);
// The live handle of an object a DC holds, or null.
HGDIOBJ HandleOf(const std::shared_ptr<GdiObject>& obj);
template <class T> std::shared_ptr<T> Lookup(HGDIOBJ h) { return std::dynamic_pointer_cast<T>(LookupObject(h)); }
std::shared_ptr<DeviceContext> LookupDC(HDC hdc); // sets ERROR_INVALID_HANDLE when unknown

// ---- Pictures whose fill waits (gdi_uncleared.h) ----------------------------

// Writes a bitmap's waiting pixels, before anything reads or draws on them.
void SettleFill(BitmapObject* bitmap);
inline void SettleFill(const DeviceContext& dc) { SettleFill(dc.state.bitmap.get()); }
// Runs `draw`, which writes every pixel of `device` on the DC: over a whole
// picture that waits for its fill, the fill is never written (unless the
// call fails); otherwise it is written first.
bool DrawOverWaitingFill(const DeviceContext& dc, const RECTL& device, const std::function<bool()>& draw);
// A solid fill of the DC's whole waiting-capable bitmap with `pixel` that
// only changes the value to come; false when the call must draw.
bool FillLater(const DeviceContext& dc, const RECTL& device, ULONG pixel);

// Points and rectangles from logical to device coordinates.
POINTL ToDevice(const DeviceContext& dc, LONG x, LONG y);
RECTL ToDevice(const DeviceContext& dc, const RECTL& r);
// A pixel of the DC's surface for a colour.
ULONG Pixel(const DeviceContext& dc, COLORREF color);

// Engine objects for one drawing call, released when it ends.
struct CallObjects {
    std::vector<BRUSHOBJ*> brushes;
    std::vector<XLATEOBJ*> xlates;
    std::vector<CLIPOBJ*> clips;
    ~CallObjects();
    BRUSHOBJ* Brush(const DeviceContext& dc, const BrushObject& b);
    BRUSHOBJ* Solid(const DeviceContext& dc, COLORREF color);
    XLATEOBJ* Xlate(ULONG srcFormat, HPALETTE srcPal, const DeviceContext& dc);
    // Trivial when the drawing stays on the surface, else clipped to it.
    CLIPOBJ* Clip(const DeviceContext& dc, const RECTL& bounds, const RECTL* extra = nullptr);
};

// ---- Printer DCs ----------------------------------------------------------------

// Aborts a printer DC's open document and disables its driver (DeleteDC).
void ClosePrinterDC(HDC hdc, DeviceContext& dc);

// A banded printer DC draws each page once per band: while a page is open,
// every drawing call is kept with the DC's state and played at EndPage.
// Drawing calls ask KeepsBands first (cheap) and then hand KeepForBands a
// call that owns copies of everything it points to.
bool KeepsBands(HDC hdc);
void KeepForBands(HDC hdc, std::function<BOOL(HDC)> call);
// StretchDIBits' kept call, owning copies of the header, colours and bits.
void KeepDibForBands(HDC hdc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                     const BITMAPINFO* bmi, UINT usage, DWORD rop);

// A kept copy of a source DC's bitmap and origins, as a memory DC of its own.
struct SourceCopy {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    ~SourceCopy();
};
std::shared_ptr<SourceCopy> CopySource(HDC src);

inline MIX Mix(int rop2) { return static_cast<MIX>(rop2 | (rop2 << 8)); }

} // namespace platform::gdi
