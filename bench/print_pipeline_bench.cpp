// The printer pipeline against its floors, each timed interleaved with its
// floor in one run (see interleaved.h):
// - one A4 600 dpi page through CompressAndSend, without and with a text
//   watermark, beside JBIG-KIT's bare encode of the same halftoned page;
//   goal: at most 1.3x;
// - a 100-page A4 text job through GDI and PrintRender, with the machine's
//   processors and with one, beside the bare serial encode of its 100 pages;
//   goals: 4x faster than one processor on 8 cores (1.7x on 2), within 1.5x
//   of (bare encode) / (processors), peak memory under 2x one processor's;
//   beside it the bare encode shared by the processors, which shows what
//   the machine gives several busy processors at the time;
// - 20 A4 600 dpi gray image pages through the print command beside the bare
//   serial encode of the same pages; goals: at most 0.6x, under 300 MB;
// - a document without pages (the fixed cost of a job); goal: under 30 ms;
// - Rotate90_8BPP of a 32 MB page beside memcpy of it; goal: within 3x.
// The machine's PrintRender comes from the build's bin folder (or
// ZERUV_BUILD_BIN).
#include "printer/halftone.h"
#include "printer/job_stream_format.h"
#include "printer/page_pipeline.h"
#include "printer/watermark.h"

#include "core/page_buffers.h"
#include "core/page_output.h"
#include "devdata/fill_devdata.h"
#include "devmode/devmode_rules.h"
#include "platform/ddi_engine.h"
#include "platform/spooler.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"
#include "platform/gdi.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "print_command.h"
#include "printer/stream_walker.h"

#include "bench_devmode.h"
#include "interleaved.h"
#include "print_queue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace {

using bench::kQueue;
using bench::BareEncode;
using bench::DecodedJob;
using bench::PrintTextJob;
using bench::WritePhotoPgm;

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
        if (!bench::InstallPrintRenderQueue(machine)) return;

        using namespace devmode;
        PrinterDevmode dm = testdm::Make(9, 600);
        if (watermark) bench::AddTextWatermark(dm, u"CONFIDENTIAL", 72);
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

// The page CompressAndSend encodes, halftoned: with a watermark, the
// watermarked page, so the ratio shows what the pipeline adds around the
// encoder.
void BM_CompressAndSendVsBareEncode(benchmark::State& state)
{
    const bool watermark = state.range(0) != 0;
    PipelineSetup setup(watermark);
    if (!Ready(setup, state)) return;
    // The document's first watermark opens the printer context the font is
    // measured on and the canvas, both kept for the following pages: the
    // loop times a page of a running document.
    const LONG w = setup.pdev->dd.PrintableSurfacePixel[0], h = setup.pdev->dd.PrintableSurfacePixel[1];
    if (watermark) DrawWatermark(setup.pdev);
    std::vector<BYTE> bits(HalftoneTargetBytes(w, h, 600), 0);
    HalftoneImage(setup.pdev->pGDIImage, w, h, bits.data(), 600);
    bench::Interleaved t;
    for (auto _ : state) {
        std::memcpy(setup.pdev->pGDIImage, setup.page.data(), setup.page.size());
        bool ok = true;
        t.work += bench::Seconds([&] {
            if (watermark) DrawWatermark(setup.pdev);
            ok = CompressAndSend(setup.pdev, FALSE) && FinishPageOutput(setup.pdev);
        });
        if (!ok) {
            state.SkipWithError("CompressAndSend failed");
            return;
        }
        t.floor += bench::Seconds([&] { BareEncode(bits.data(), static_cast<DWORD>(w), static_cast<DWORD>(h)); });
    }
    t.Report(state, watermark ? "text watermark; goal ratio <= 1.3" : "no watermark; goal ratio <= 1.3");
}
BENCHMARK(BM_CompressAndSendVsBareEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

void UseProcessors(DWORD n)
{
    auto s = platform::GetMachineSettings();
    s.processors = n;
    platform::SetMachineSettings(s);
}

void BM_TextJob100Pages(benchmark::State& state)
{
    constexpr int kPages = 100;
    PipelineSetup setup(false);
    if (!Ready(setup, state)) return;
    UseProcessors(0);
    const DWORD cores = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    DecodedJob job;
    if (!job.Read(PrintTextJob(kPages)) || job.pages.size() != kPages) {
        state.SkipWithError("the text job did not print");
        return;
    }
    bench::Interleaved t;
    double single = 0, peak = 0, singlePeak = 0, workCpu = 0, singleCpu = 0, floorCpu = 0, shared = 0, sharedCpu = 0;
    for (auto _ : state) {
        UseProcessors(0);
        const auto print = [&](double& seconds) { seconds += bench::Seconds([] { PrintTextJob(kPages); }); };
        peak = std::max(peak, bench::PeakMemoryMb([&] {
            workCpu += bench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID, [&] { print(t.work); });
        }));
        UseProcessors(1);
        singlePeak = std::max(singlePeak, bench::PeakMemoryMb([&] {
            singleCpu += bench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID, [&] { print(single); });
        }));
        const auto encodeAll = [&] { floorCpu += bench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID, [&] { job.EncodeAll(); }); };
        t.floor += bench::Seconds(encodeAll) / cores;
        const auto encodeShared = [&] {
            sharedCpu += bench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID, [&] { job.EncodeAllOn(cores); });
        };
        shared += bench::Seconds(encodeShared);
    }
    UseProcessors(0);
    t.Report(state, "goals: speedup >= 4 (8 cores) or 1.7 (2 cores); ratio to bare/cores <= 1.5; memory < 2x");
    const double n = static_cast<double>(state.iterations());
    state.counters["cores"] = cores;
    state.counters["one_core_ms"] = 1000 * single / n;
    state.counters["speedup"] = t.work > 0 ? single / t.work : 0;
    state.counters["pages_per_s"] = t.work > 0 ? kPages * n / t.work : 0;
    // Processor time of the job with the machine's processors and with one,
    // and the processors the first kept busy on average: below the cores
    // while other work on the machine takes its share of them.
    state.counters["work_cpu_ms"] = 1000 * workCpu / n;
    state.counters["one_core_cpu_ms"] = 1000 * singleCpu / n;
    state.counters["busy_cores"] = t.work > 0 ? workCpu / t.work : 0;
    // The ratio the job reaches when its processors are all its own: its
    // processor time against the bare encode's.
    state.counters["floor_cpu_ms"] = 1000 * floorCpu / n;
    state.counters["cpu_ratio"] = floorCpu > 0 ? workCpu / floorCpu : 0;
    // The bare encode spread over the same processors: on a machine that
    // gives each processor less while several are busy (other guests of a
    // shared host), its processor time grows as the job's does.
    // shared_cpu_ratio near 1 with a high cpu_ratio puts the extra time on
    // the machine; the job's own overhead is work_cpu_ms against
    // shared_floor_cpu_ms.
    state.counters["shared_floor_ms"] = 1000 * shared / n;
    state.counters["shared_floor_cpu_ms"] = 1000 * sharedCpu / n;
    state.counters["shared_cpu_ratio"] = sharedCpu > 0 ? workCpu / sharedCpu : 0;
    state.counters["shared_ratio"] = shared > 0 ? t.work / shared : 0;
    // Above what the benchmark itself holds (the decoded pages).
    state.counters["peak_mb"] = peak;
    state.counters["one_core_peak_mb"] = singlePeak;
}
BENCHMARK(BM_TextJob100Pages)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ImageJob20Pages(benchmark::State& state)
{
    constexpr int kPages = 20;
    PipelineSetup setup(false);
    if (!Ready(setup, state)) return;
    UseProcessors(0);
    // Images the size of the printable area: placed 1:1.
    const LONG w = setup.pdev->dd.PrintableSurfacePixel[0], h = setup.pdev->dd.PrintableSurfacePixel[1];
    std::vector<std::string> args = {"-p", platform::ToUtf8(kQueue)};
    for (int i = 0; i < 4; ++i) WritePhotoPgm(setup.machine.root() / ("photo" + std::to_string(i) + ".pgm"), w, h, i);
    for (int i = 0; i < kPages; ++i) args.push_back((setup.machine.root() / ("photo" + std::to_string(i % 4) + ".pgm")).string());
    DWORD id = 0;
    auto print = [&] {
        std::ostringstream out, err;
        return zeruv_print::RunPrintCommand(args, out, err, &id) == 0;
    };
    DecodedJob job;
    if (!print() || !job.Read(id) || job.pages.size() != kPages) {
        state.SkipWithError("the image job did not print");
        return;
    }
    bench::Interleaved t;
    double peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, bench::PeakMemoryMb([&] { t.work += bench::Seconds(print); }));
        t.floor += bench::Seconds([&] { job.EncodeAll(); });
    }
    t.Report(state, "goals: ratio <= 0.6, peak < 300 MB");
    state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_ImageJob20Pages)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The fixed cost of a job: a device context, a document without pages.
void BM_EmptyJob(benchmark::State& state)
{
    PipelineSetup setup(false);
    if (!Ready(setup, state)) return;
    UseProcessors(0);
    for (auto _ : state) {
        HDC dc = CreateDCW(u"WINSPOOL", kQueue, nullptr, nullptr);
        DOCINFOW doc{sizeof(DOCINFOW), u"empty", nullptr, nullptr, 0};
        const bool ok = dc && StartDocW(dc, &doc) > 0 && EndDoc(dc) > 0;
        if (dc) DeleteDC(dc);
        if (!ok) {
            state.SkipWithError("the empty job failed");
            return;
        }
    }
    state.SetLabel("goal: under 30 ms");
}
BENCHMARK(BM_EmptyJob)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

// An A4 page at 600 dpi: 32 MB.
constexpr LONG kRotateW = 4736, kRotateH = 6784;

void BM_Rotate90VsMemcpy(benchmark::State& state)
{
    std::vector<BYTE> image(static_cast<size_t>(kRotateW) * kRotateH), to(image.size());
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 31);
    bool clockwise = false;
    LONG w = kRotateW, h = kRotateH;
    bench::Interleaved t;
    for (auto _ : state) {
        t.work += bench::Seconds([&] { Rotate90_8BPP(image.data(), w, h, clockwise ? TRUE : FALSE); });
        std::swap(w, h);
        clockwise = !clockwise;
        t.floor += bench::Seconds([&] {
            std::memcpy(to.data(), image.data(), image.size());
            benchmark::DoNotOptimize(to.data());
        });
    }
    t.Report(state, "goal: ratio <= 3");
}
BENCHMARK(BM_Rotate90VsMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
