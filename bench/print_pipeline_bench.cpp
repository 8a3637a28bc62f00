// A whole A4 600 dpi page through CompressAndSend, without and with a text
// watermark drawn first, beside JBIG-KIT's bare encode of the same halftoned
// page (the watermarked one with the watermark); goal: at most 1.3x the bare
// encode with the watermark. And
// Rotate90_8BPP on a 32 MB page beside memcpy of the same bytes; goal:
// within 3x. The page is allocated once; the rotation keeps its scratch
// block between turns, as between a document's pages.
#include "printer/halftone.h"
#include "printer/job_stream_format.h"
#include "printer/page_pipeline.h"
#include "printer/watermark.h"

#include "core/page_buffers.h"
#include "devdata/fill_devdata.h"
#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "platform/ddi_engine.h"
#include "platform/spooler.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include <jbig.h>
}

namespace {

constexpr char16_t kQueue[] = u"ZE-RUV Printer";

// Lines of glyph-sized dark marks on white.
std::vector<BYTE> TextPage(LONG w, LONG h)
{
    std::vector<BYTE> page(static_cast<size_t>(w) * h, 255);
    std::mt19937 random(1);
    for (LONG line = 300; line + 60 < h - 300; line += 100)
        for (LONG x = 300; x + 40 < w - 300;) {
            const LONG glyph = 20 + static_cast<LONG>(random() % 30);
            for (LONG y = line; y < line + 60; ++y)
                for (LONG dx = 0; dx < glyph; ++dx)
                    if ((dx + y) % 7 < 4) page[static_cast<size_t>(y) * w + x + dx] = 0;
            x += glyph + 8;
        }
    return page;
}

// A machine with PrintRender on a queue, a job open on it, and a device
// record for an A4 page whose buffer is that page.
struct PipelineSetup {
    platform_testing::TempMachine machine;
    PDEV* pdev = nullptr;
    HANDLE printer = nullptr;
    HBITMAP bitmap = nullptr;
    std::vector<BYTE> page;
    bool ok = false;

    explicit PipelineSetup(bool watermark)
    {
        const auto bin = platform_testing::BuildBinDir();
        const auto data = machine.root() / "PrintRender.dat";
        std::ofstream(data) << "data";
        platform_testing::DriverAndQueue request;
        request.driverName = kQueue;
        request.driver = {bin / "PrintRender.so", u"PrintRender.dll"};
        request.data = {data, u"PrintRender.dat"};
        request.config = {bin / "PrintRender.so", u"PrintRender.dll"};
        if (platform_testing::InstallDriverAndQueue(request) != 0) return;

        using namespace devmode;
        PrinterDevmode dm;
        Bytes b = dm.bytes();
        Set(b, pub::dmSpecVersion, static_cast<std::int16_t>(kSpecVersion));
        Set(b, pub::dmDriverVersion, static_cast<std::int16_t>(kDriverVersion));
        Set(b, pub::dmSize, static_cast<std::int16_t>(kPublicSize));
        Set(b, pub::dmDriverExtra, static_cast<std::int16_t>(kPrivateSize));
        Set(b, pub::dmOrientation, 1);
        Set(b, pub::dmPaperSize, 9);
        Set(b, pub::dmScale, 100);
        Set(b, pub::dmCopies, 1);
        WriteDefaultPrivatePart(dm.priv(), u"Default", kNoWatermarkName);
        if (watermark) {
            Set(dm.watermark(), wm::Kind, wm::kKindText);
            Set(dm.watermark(), wm::Text, std::u16string(u"CONFIDENTIAL"));
            Set(dm.watermark(), wm::FontFace, std::u16string(u"Arial"));
            Set(dm.watermark(), wm::FontSize, 72);
            Set(dm.watermark(), wm::Angle, 45);
            Set(dm.watermark(), wm::Position, wm::kPositionCentre);
        }
        std::vector<std::uint8_t> bytes(kDevmodeSize);
        dm.WriteTo(bytes);

        pdev = AllocPDEV();
        if (!pdev || !FillDevData(pdev, bytes)) return;
        if (!OpenPrinterW(const_cast<LPWSTR>(kQueue), &printer, nullptr)) return;
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"bench"), nullptr, const_cast<LPWSTR>(u"RAW")};
        if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc))) return;
        pdev->hPrinter = printer;
        const LONG w = pdev->dd.PrintableSurfacePixel[0], h = pdev->dd.PrintableSurfacePixel[1];
        page = TextPage(w, h);
        pdev->imageBytes = static_cast<DWORD>(page.size());
        pdev->pGDIImage = static_cast<BYTE*>(std::malloc(page.size()));
        pdev->pSheet = pdev->pGDIImage;
        std::memcpy(pdev->pGDIImage, page.data(), page.size());
        bitmap = EngCreateBitmap({w, h}, w, BMF_8BPP, BMF_TOPDOWN, pdev->pGDIImage);
        pdev->psoBitmap = bitmap ? EngLockSurface(reinterpret_cast<HSURF>(bitmap)) : nullptr;
        ok = pdev->psoBitmap != nullptr;
    }
    ~PipelineSetup()
    {
        if (printer) {
            EndDocPrinter(printer);
            ClosePrinter(printer);
        }
        if (!pdev) return;
        if (pdev->psoBitmap) EngUnlockSurface(pdev->psoBitmap);
        if (bitmap) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
        std::free(pdev->pGDIImage);
        FreePDEV(pdev);
    }
};

bool Ready(const PipelineSetup& setup, benchmark::State& state)
{
    if (!setup.ok) state.SkipWithError("no PrintRender queue (run from the build's bin folder or set ZERUV_BUILD_BIN)");
    return setup.ok;
}

void BM_CompressAndSend(benchmark::State& state)
{
    const bool watermark = state.range(0) != 0;
    PipelineSetup setup(watermark);
    if (!Ready(setup, state)) return;
    // The document's first watermark opens the printer context the font is
    // measured on and the canvas, both kept for the following pages: the
    // loop times a page of a running document.
    if (watermark) DrawWatermark(setup.pdev);
    for (auto _ : state) {
        if (watermark) {
            state.PauseTiming();
            std::memcpy(setup.pdev->pGDIImage, setup.page.data(), setup.page.size());
            state.ResumeTiming();
            DrawWatermark(setup.pdev);
        }
        if (!CompressAndSend(setup.pdev, FALSE)) {
            state.SkipWithError("CompressAndSend failed");
            return;
        }
    }
    state.SetLabel(watermark ? "text watermark" : "no watermark");
}
BENCHMARK(BM_CompressAndSend)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void CountBytes(unsigned char*, size_t len, void* file) { *static_cast<size_t*>(file) += len; }

// The page CompressAndSend encodes, halftoned: with a watermark, the
// watermarked page, so the ratio shows what the pipeline adds around the
// encoder.
void BM_BareJbigEncode(benchmark::State& state)
{
    const bool watermark = state.range(0) != 0;
    PipelineSetup setup(watermark);
    if (!Ready(setup, state)) return;
    if (watermark) DrawWatermark(setup.pdev);
    const LONG w = setup.pdev->dd.PrintableSurfacePixel[0], h = setup.pdev->dd.PrintableSurfacePixel[1];
    std::vector<BYTE> bits(HalftoneTargetBytes(w, h, 600), 0);
    HalftoneImage(setup.pdev->pGDIImage, w, h, bits.data(), 600);
    for (auto _ : state) {
        size_t out = 0;
        unsigned char* planes[1] = {bits.data()};
        jbg_enc_state s;
        jbg_enc_init(&s, w, h, 1, planes, CountBytes, &out);
        jbg_enc_layers(&s, 0);
        jbg_enc_lrange(&s, 0, -1);
        jbg_enc_options(&s, kJbigOrder, kJbigOptions, kJbigStripeLines, 0, 0);
        jbg_enc_out(&s);
        jbg_enc_free(&s);
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(watermark ? "text watermark" : "no watermark");
}
BENCHMARK(BM_BareJbigEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// An A4 page at 600 dpi: 32 MB.
constexpr LONG kRotateW = 4736, kRotateH = 6784;

void BM_Rotate90(benchmark::State& state)
{
    std::vector<BYTE> image(static_cast<size_t>(kRotateW) * kRotateH);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 31);
    bool clockwise = false;
    LONG w = kRotateW, h = kRotateH;
    for (auto _ : state) {
        Rotate90_8BPP(image.data(), w, h, clockwise ? TRUE : FALSE);
        std::swap(w, h);
        clockwise = !clockwise;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy32MB(benchmark::State& state)
{
    std::vector<BYTE> from(static_cast<size_t>(kRotateW) * kRotateH, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_Memcpy32MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
