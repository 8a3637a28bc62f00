// Window pictures whose every pixel waits to be set to one value: a picture
// made black, or filled whole with one colour, is written only when a call
// first needs its bits, and not at all when a later call covers it whole.
#include <cstring>

#include "gdi_internal.h"

namespace platform::gdi {
namespace {

std::shared_ptr<BitmapObject> Picture(HBITMAP picture) {
    auto bm = Lookup<BitmapObject>(picture);
    return bm && bm->deferrable ? bm : nullptr;
}

bool CoversSurface(const DeviceContext& dc, const RECTL& device) {
    const SURFOBJ* so = dc.surface;
    const RECTL r{std::min(device.left, device.right), std::min(device.top, device.bottom),
                  std::max(device.left, device.right), std::max(device.top, device.bottom)};
    return so && r.left <= 0 && r.top <= 0 && r.right >= so->sizlBitmap.cx && r.bottom >= so->sizlBitmap.cy;
}

// The DC's bitmap when it is a window picture drawn on directly.
BitmapObject* DeferrableOf(const DeviceContext& dc) {
    BitmapObject* bm = dc.state.bitmap.get();
    return bm && bm->deferrable && !dc.printer && dc.surface == bm->so() ? bm : nullptr;
}

// Sets every pixel to the waiting value; called with the bitmap's fillLock held.
void WriteFill(BitmapObject& bitmap) {
    // One row set pixel by pixel, the others copied from it in wide steps.
    SURFOBJ* so = bitmap.so();
    auto* bits = static_cast<BYTE*>(so->pvBits);
    const std::size_t row = static_cast<std::size_t>(so->sizlBitmap.cx) * sizeof(ULONG);
    const std::size_t rows = so->cjBits / row;
    std::fill_n(reinterpret_cast<ULONG*>(bits), so->sizlBitmap.cx, bitmap.fillPixel);
    for (std::size_t y = 1; y < rows; ++y)
        std::memcpy(bits + y * row, bits, row);
    bitmap.fillPending.store(false, std::memory_order_release);
}

} // namespace

void SettleFill(BitmapObject* bitmap) {
    if (!bitmap || !bitmap->fillPending.load(std::memory_order_acquire)) return;
    std::lock_guard g(bitmap->fillLock);
    if (bitmap->fillPending.load(std::memory_order_relaxed)) WriteFill(*bitmap);
}

bool DrawOverWaitingFill(const DeviceContext& dc, const RECTL& device, const std::function<bool()>& draw) {
    BitmapObject* bm = DeferrableOf(dc);
    if (!bm || !bm->fillPending.load(std::memory_order_acquire) || !CoversSurface(dc, device)) {
        SettleFill(dc);
        return draw();
    }
    // Held while drawing, so that no other thread writes the fill under it.
    std::lock_guard g(bm->fillLock);
    const bool waiting = bm->fillPending.load(std::memory_order_relaxed);
    const bool drawn = draw();
    if (waiting && drawn)
        bm->fillPending.store(false, std::memory_order_release);
    else if (waiting)
        WriteFill(*bm); // as though the call had not been made
    return drawn;
}

bool FillLater(const DeviceContext& dc, const RECTL& device, ULONG pixel) {
    BitmapObject* bm = DeferrableOf(dc);
    if (!bm || pixel == 0xFFFFFFFF || !CoversSurface(dc, device)) return false;
    std::lock_guard g(bm->fillLock);
    bm->fillPixel = pixel;
    bm->fillPending.store(true, std::memory_order_release);
    return true;
}

void FillPictureLater(HBITMAP picture, ULONG pixel) {
    if (auto bm = Picture(picture)) {
        std::lock_guard g(bm->fillLock);
        bm->fillPixel = pixel;
        bm->fillPending.store(true, std::memory_order_release);
    }
}

std::optional<ULONG> WaitingFill(HBITMAP picture) {
    auto bm = Picture(picture);
    if (!bm || !bm->fillPending.load(std::memory_order_acquire)) return std::nullopt;
    std::lock_guard g(bm->fillLock);
    if (!bm->fillPending.load(std::memory_order_relaxed)) return std::nullopt;
    return bm->fillPixel;
}

void SettlePicture(HBITMAP picture) { SettleFill(Picture(picture).get()); }

void ForgetWaitingFill(HBITMAP picture) {
    if (auto bm = Picture(picture)) {
        std::lock_guard g(bm->fillLock);
        bm->fillPending.store(false, std::memory_order_release);
    }
}

} // namespace platform::gdi
