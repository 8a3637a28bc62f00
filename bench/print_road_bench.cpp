// The print road as a user runs it: the print command, a process of its own,
// prints N page images (text pages, or photographs) to a PrintRender queue
// of a temporary machine, with every processor the benchmark may use and
// again held to one, beside JBIG-KIT's bare encode of the same pages divided
// by the processors, all in one run (see interleaved.h).
//
// Goals for 100 pages: at least 5x faster on 8 processors than on one,
// within 1.5x of (bare encode) / (processors), peak memory under 80 MB and
// flat in the number of pages. One page's time is set beside a 600 dpi
// render and encode by other tools, measured outside (README).
//
// On a shared machine the wall clock shows what other work leaves over;
// the processor times tell what the road costs. `cpu_speedup` is the
// one-processor run's processor time over the longer of the drawing
// thread's processor time (the part no other processor can take) and the
// whole run's spread over the processors: the speed-up the road reaches on
// processors of its own. `cpu_ratio` sets that same critical time beside the
// bare encode's processor time divided by the processors.
//
// zeruv-print and PrintRender come from the build's bin folder (or
// ZERUV_BUILD_BIN).
#include "child_process.h"
#include "print_queue.h"

#include "platform/machine.h"
#include "platform/text.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kDistinctPages = 4;

// What one run of the print command cost, and the job it printed.
struct Run {
    bool ok = false;
    double wall = 0, cpu = 0, drawCpu = 0, peakMb = 0;
    DWORD job = 0;
};

// The print command with `args`, on every processor this process may use or
// on the first of them.
Run RunPrintCommand(const std::vector<std::string>& args, bool oneProcessor)
{
    std::vector<std::string> argv{(platform_testing::BuildBinDir() / "zeruv-print").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Its report ("job N: ...") names the job.
    const auto report = std::filesystem::temp_directory_path() / ("zeruv-print-report-" + std::to_string(getpid()));
    const bench::ChildRun child = bench::RunChild(argv, report.string(), oneProcessor);
    Run run{child.ok, child.wall, child.cpu, child.firstThreadCpu, child.peakMb, 0};
    std::ifstream in(report);
    std::string word;
    if (in >> word >> run.job && word != "job") run.job = 0;
    std::filesystem::remove(report);
    return run;
}

// The spool files of finished jobs, which the runs would pile up.
void DropSpoolFiles()
{
    std::error_code ec;
    const auto folder = platform::HostPath(platform::SpoolFilePathOf(1)).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file()) std::filesystem::remove(entry.path(), ec);
}

// kDistinctPages page images of the printable area (placed 1:1), text pages
// as the driver prints them or photographs; their paths, empty on failure.
std::vector<std::string> WritePageImages(const platform_testing::TempMachine& machine, bool photo)
{
    HDC dc = CreateDCW(u"WINSPOOL", bench::kQueue, nullptr, nullptr);
    if (!dc) return {};
    const LONG w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
    std::vector<std::string> paths;
    bench::DecodedJob text;
    if (!photo && (!text.Read(bench::PrintTextJob(kDistinctPages)) || text.pages.size() != kDistinctPages)) return {};
    for (int i = 0; i < kDistinctPages; ++i) {
        const auto path = machine.root() / ((photo ? "photo" : "text") + std::to_string(i) + ".pgm");
        if (photo) {
            bench::WritePhotoPgm(path, w, h, static_cast<unsigned>(i));
        } else {
            const DecodedPage& page = text.pages[static_cast<size_t>(i)];
            if (static_cast<LONG>(page.width) != w || static_cast<LONG>(page.height) != h) return {};
            bench::WriteBitPagePgm(path, page);
        }
        paths.push_back(path.string());
    }
    DropSpoolFiles();
    return paths;
}

void BM_PrintRoad(benchmark::State& state)
{
    const bool photo = state.range(0) != 0;
    const int pages = static_cast<int>(state.range(1));
    platform_testing::TempMachine machine;
    if (!bench::InstallPrintRenderQueue(machine)) {
        state.SkipWithError("no PrintRender queue (run from the build's bin folder or set ZERUV_BUILD_BIN)");
        return;
    }
    const std::vector<std::string> images = WritePageImages(machine, photo);
    if (images.empty()) {
        state.SkipWithError("the page images could not be made");
        return;
    }
    std::vector<std::string> args = {"-p", platform::ToUtf8(bench::kQueue)};
    for (int i = 0; i < pages; ++i) args.push_back(images[static_cast<size_t>(i % kDistinctPages)]);
    // The pages as the road prints them, for the bare encode: the distinct
    // ones, each encoded as often as the job holds it.
    std::vector<std::string> distinct(args.begin(), args.begin() + 2 + std::min(pages, kDistinctPages));
    bench::DecodedJob job;
    const Run first = RunPrintCommand(distinct, false);
    if (!first.ok || !job.Read(first.job)) {
        state.SkipWithError("the print command failed");
        return;
    }
    DropSpoolFiles();
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    const double cores = CPU_COUNT(&allowed);

    Run all, one;
    double floorWall = 0, floorCpu = 0;
    for (auto _ : state) {
        const auto add = [](Run& total, const Run& r) {
            total.ok = r.ok;
            total.wall += r.wall;
            total.cpu += r.cpu;
            total.drawCpu += r.drawCpu;
            total.peakMb = std::max(total.peakMb, r.peakMb);
        };
        add(all, RunPrintCommand(args, false));
        DropSpoolFiles();
        add(one, RunPrintCommand(args, true));
        DropSpoolFiles();
        if (!all.ok || !one.ok) {
            state.SkipWithError("the print command failed");
            return;
        }
        for (size_t i = 0; i < job.pages.size(); ++i) {
            const double times = static_cast<double>((pages - static_cast<int>(i) + kDistinctPages - 1) / kDistinctPages);
            DecodedPage& p = job.pages[i];
            double cpu = 0;
            const double wall = bench::Seconds([&] {
                cpu = bench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID, [&] { bench::BareEncode(p.bits.data(), p.width, p.height); });
            });
            floorWall += times * wall;
            floorCpu += times * cpu;
        }
    }
    const double n = static_cast<double>(state.iterations());
    const double critical = std::max(all.drawCpu, all.cpu / cores);
    state.counters["cores"] = cores;
    state.counters["wall_ms"] = 1000 * all.wall / n;
    state.counters["one_core_wall_ms"] = 1000 * one.wall / n;
    state.counters["speedup"] = all.wall > 0 ? one.wall / all.wall : 0;
    state.counters["cpu_ms"] = 1000 * all.cpu / n;
    // The processors the machine gave the run on average: below the cores
    // while other work takes its share, which caps the wall-clock speed-up.
    state.counters["busy_cores"] = all.wall > 0 ? all.cpu / all.wall : 0;
    state.counters["draw_cpu_ms"] = 1000 * all.drawCpu / n;
    state.counters["one_core_cpu_ms"] = 1000 * one.cpu / n;
    state.counters["cpu_speedup"] = critical > 0 ? one.cpu / critical : 0;
    state.counters["floor_ms"] = 1000 * floorWall / cores / n;
    state.counters["floor_cpu_ms"] = 1000 * floorCpu / cores / n;
    state.counters["ratio"] = floorWall > 0 ? all.wall / (floorWall / cores) : 0;
    state.counters["cpu_ratio"] = floorCpu > 0 ? critical / (floorCpu / cores) : 0;
    state.counters["peak_mb"] = all.peakMb;
    state.counters["one_core_peak_mb"] = one.peakMb;
    state.SetLabel(std::string(photo ? "photo" : "text") +
                   (pages == 100 ? "; goals: cpu_speedup >= 5 (8 cores), cpu_ratio <= 1.5, peak_mb < 80" : ""));
}
BENCHMARK(BM_PrintRoad)
    ->ArgNames({"photo", "pages"})
    ->ArgsProduct({{0, 1}, {1, 20, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
