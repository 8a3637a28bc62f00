// The engine's page-sized transfers against a plain memcpy of the same bytes:
// a 600 dpi A4 page (4736 x 6784) in 8-bit gray.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "interleaved.h"
#include "platform/engine.h"

namespace {

constexpr LONG kWidth = 4736, kHeight = 6784;
constexpr size_t kPageBytes = static_cast<size_t>(kWidth) * kHeight;

struct Surface {
    HSURF h;
    SURFOBJ* so;
    explicit Surface(ULONG format) {
        h = reinterpret_cast<HSURF>(EngCreateBitmap({kWidth, kHeight}, 0, format, BMF_TOPDOWN, nullptr));
        so = EngLockSurface(h);
        auto* p = static_cast<unsigned char*>(so->pvBits);
        for (size_t i = 0; i < so->cjBits; ++i) p[i] = static_cast<unsigned char>(i * 31);
    }
    ~Surface() { EngDeleteSurface(h); }
};

HPALETTE GrayPalette() {
    ULONG gray[256];
    for (ULONG i = 0; i < 256; ++i) gray[i] = i * 0x010101u;
    return EngCreatePalette(PAL_INDEXED, 256, gray, 0, 0, 0);
}

// memcpy of the 8-bit page (the size EngBitBlt moves) and of the 24-bit page
// (the size EngCopyBits 24 to 8 reads).
void BM_Memcpy(benchmark::State& state) {
    size_t bytes = kPageBytes * static_cast<size_t>(state.range(0));
    std::vector<unsigned char> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_EngBitBltSourceCopy(benchmark::State& state) {
    Surface src(BMF_8BPP), dst(BMF_8BPP);
    RECTL rc{0, 0, kWidth, kHeight};
    POINTL at{0, 0};
    for (auto _ : state) benchmark::DoNotOptimize(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &rc, &at,
                                                            nullptr, nullptr, nullptr, 0xCCCC));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPageBytes));
}

// Bytes counted are the 24-bit source page's, so the rate compares with memcpy/3.
void BM_EngCopyBits24To8(benchmark::State& state) {
    Surface src(BMF_24BPP), dst(BMF_8BPP);
    HPALETTE gray = GrayPalette();
    XLATEOBJ* xlo = platform::engine::CreateXlate(BMF_24BPP, nullptr, BMF_8BPP, gray);
    RECTL rc{0, 0, kWidth, kHeight};
    POINTL at{0, 0};
    for (auto _ : state) benchmark::DoNotOptimize(EngCopyBits(dst.so, src.so, nullptr, xlo, &rc, &at));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPageBytes * 3));
    platform::engine::DeleteXlate(xlo);
    EngDeletePalette(gray);
}

// EngStretchBlt of the 8-bit page in HALFTONE mode to a per cent of its
// size, each iteration beside a memcpy of the page: 1:1 (goal: ratio <= 2),
// enlarged 2:1 and by a fraction, and reduced (area averaging) just under the
// page as a fax page onto its printable width (98), two pages per sheet
// (70), four (50) and an image many times the page (21). A reduction is
// also set beside the pixel-by-pixel average of each destination pixel's
// run of source pixels (what a mask that lets every pixel through still
// takes), in the same iterations; goal: ratio <= 6 for every factor, one
// pass over the source and a few operations a pixel.
void BM_EngStretchBltVsMemcpy(benchmark::State& state) {
    const LONG scale = state.range(0); // destination size in per cent of the source
    Surface src(BMF_8BPP), dst(BMF_8BPP), all(BMF_1BPP);
    std::memset(all.so->pvBits, 0xFF, all.so->cjBits);
    std::vector<unsigned char> from(kPageBytes, 1), to(kPageBytes);
    RECTL srcRc{0, 0, kWidth * 100 / std::max<LONG>(scale, 100), kHeight * 100 / std::max<LONG>(scale, 100)};
    RECTL dstRc{0, 0, srcRc.right * scale / 100, srcRc.bottom * scale / 100};
    POINTL maskOrigin{0, 0};
    bench::Interleaved t;
    double pixelByPixel = 0;
    const auto stretch = [&](SURFOBJ* mask) {
        return bench::Seconds([&] {
            benchmark::DoNotOptimize(EngStretchBlt(dst.so, src.so, mask, nullptr, nullptr, nullptr, nullptr, &dstRc,
                                                   &srcRc, mask ? &maskOrigin : nullptr, HALFTONE));
        });
    };
    for (auto _ : state) {
        t.work += stretch(nullptr);
        t.floor += bench::Seconds([&] {
            std::memcpy(to.data(), from.data(), kPageBytes);
            benchmark::DoNotOptimize(to.data());
        });
        if (scale < 100) pixelByPixel += stretch(all.so);
    }
    t.Report(state, scale == 100 ? "1:1; goal: ratio <= 2" : scale > 100 ? "enlarged" : "reduced; goal: ratio <= 6");
    if (scale >= 100) return;
    state.counters["pixel_by_pixel_ms"] = 1000 * pixelByPixel / static_cast<double>(state.iterations());
    state.counters["speedup"] = t.work > 0 ? pixelByPixel / t.work : 0;
}

// A dialog's line of text measured, laid out and drawn: the path every label
// and button takes. Latin (0), which the face has, must not pay for the
// characters it lacks; Chinese (1) comes from a linked face.
void BM_TextLineMeasureAndDraw(benchmark::State& state) {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    FONTOBJ* font = platform::engine::CreateFontObj(lf);
    HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap({600, 40}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr));
    SURFOBJ* so = EngLockSurface(h);
    BRUSHOBJ* black = platform::engine::CreateSolidBrushObj(0);
    const std::u16string line = state.range(0) == 0
                                    ? u"Choose the printer to install and the port it is connected to."
                                    : u"\u9009\u62e9\u8981\u5b89\u88c5\u7684\u6253\u5370\u673a\u4ee5\u53ca\u5b83\u6240"
                                      u"\u8fde\u63a5\u7684\u7aef\u53e3\u3002";
    const ULONG count = static_cast<ULONG>(line.size());
    for (auto _ : state) {
        SIZE extent{};
        platform::engine::TextExtent(font, line.data(), count, extent);
        STROBJ* str = platform::engine::CreateStrObj(font, line.data(), count, {2, 20}, nullptr);
        EngTextOut(so, str, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D);
        platform::engine::DeleteStrObj(str);
        benchmark::DoNotOptimize(extent);
    }
    platform::engine::DeleteBrushObj(black);
    EngDeleteSurface(h);
    platform::engine::DeleteFontObj(font);
}

BENCHMARK(BM_Memcpy)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngStretchBltVsMemcpy)->Arg(100)->Arg(200)->Arg(137)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngStretchBltVsMemcpy)->Arg(98)->Arg(70)->Arg(50)->Arg(21)->Iterations(3)->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EngBitBltSourceCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngCopyBits24To8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLineMeasureAndDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
