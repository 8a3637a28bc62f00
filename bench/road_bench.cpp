// The roads a user takes with the print command, each beside what other
// programs take for the same pages, in one run. Every iteration runs the
// road and its alternative one after the other, the order flipping each
// time, so that the machine's load falls on both alike; the load average is
// reported beside the figures (`load`).
//
// - One text page: the print command beside ghostscript rendering the page's
//   PostScript at 600 dpi and pbmtojbg encoding it as the driver does.
//   Goal: no slower, by the clock and by processor time.
// - 20 and 100 text pages: the same pages (pbmtojbg runs on every
//   processor); goal: peak memory under 80 MB.
// - Two and four pages per sheet with a text watermark, as the installed
//   package leaves the queue: time per sheet beside the plain queue's time
//   per page; goal: within 1.5x, peak memory under 80 MB.
// - 20 and 100 fax pages (fine resolution, A4) through the fax queue beside
//   ghostscript's tiffg4 device on the same PostScript; goal: within its
//   wall and processor time. tiffcp re-encoding the same pages to G4 from an
//   uncompressed TIFF is reported beside it as the bare encode.
//
// The page images the print command reads are ghostscript's renderings of
// that same PostScript (four distinct pages, repeated). ghostscript
// (`gs`), `pbmtojbg` (jbigkit-bin) and `tiffcp` (libtiff-tools) must be on
// the path; zeruv-print, zeruv-fixture and the drivers come from the build's
// bin folder (or ZERUV_BUILD_BIN).
#include "child_process.h"
#include "print_queue.h"

#include "bench_devmode.h"
#include "platform/text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kDistinctPages = 4;
constexpr char16_t kFaxQueue[] = u"ZE-RUV Fax";

// Points of a page the print command fills with an image of `w` x `h`
// pixels at `xdpi` x `ydpi`.
struct PageSize {
    LONG width, height;
    int xdpi, ydpi;
};
// The printer's printable area of A4 at 600 dpi, and a fine A4 fax page.
constexpr PageSize kPrinterPage{4736, 6784, 600, 600};
constexpr PageSize kFaxPage{1728, 2338, 204, 196};

// Lines of text at 10 points, 12 points apart, from a 36-point margin: page
// k of any document is distinct page k mod kDistinctPages.
void WriteTextDocument(const fs::path& path, const PageSize& page, int pages) {
    const double w = page.width * 72.0 / page.xdpi, h = page.height * 72.0 / page.ydpi;
    std::ofstream ps(path);
    ps << "%!PS\n<< /PageSize [" << w << " " << h << "] >> setpagedevice\n/Helvetica findfont 10 scalefont setfont\n";
    const char* words[] = {"printer ", "page ",     "the ",      "of ",    "document ", "speed ",
                           "machine ", "a ",        "JBIG ",     "halftone ", "sheet ",   "and "};
    for (int p = 0; p < pages; ++p) {
        std::mt19937 random(static_cast<unsigned>(p % kDistinctPages) + 1);
        for (double y = h - 36 - 10; y > 36; y -= 12) {
            std::string line;
            while (line.size() < 80) line += words[random() % 12];
            ps << "36 " << y << " moveto (" << line << ") show\n";
        }
        ps << "showpage\n";
    }
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string Ghostscript(const std::string& device, const PageSize& page, const fs::path& in, const fs::path& out) {
    return "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device + " -r" + std::to_string(page.xdpi) + "x" +
           std::to_string(page.ydpi) + " -sOutputFile=" + Quote(out) + " " + Quote(in);
}

unsigned Cores() {
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    return static_cast<unsigned>(CPU_COUNT(&allowed));
}

// The machine with the queues and the documents, made once for every road.
struct Roads {
    platform_testing::TempMachine machine;
    fs::path dir;
    std::vector<std::string> printerImages, faxImages; // kDistinctPages each
    bool ok = false;
    std::string error;

    Roads() {
        dir = machine.root() / "roads";
        fs::create_directories(dir);
        ok = Queues() && Images();
    }

    bool Fail(const std::string& why) {
        error = why;
        return false;
    }

    bool Queues() {
        if (!bench::InstallPrintRenderQueue(machine))
            return Fail("no PrintRender queue (run from the build's bin folder or set ZERUV_BUILD_BIN)");
        for (int perSheet : {2, 4})
            if (!NupQueue(perSheet)) return Fail("the N-up queues cannot be made");
        const std::string fixture = (platform_testing::BuildBinDir() / "zeruv-fixture").string();
        const std::string fax = platform::ToUtf8(kFaxQueue);
        if (!bench::RunChild({fixture, "add-fax-queue", "--queue", fax}).ok ||
            !bench::RunChild({fixture, "set-fax-job", fax, "5551234"}).ok)
            return Fail("the fax queue cannot be made (zeruv-fixture)");
        return true;
    }

    // A PrintRender queue printing `perSheet` pages per sheet with the
    // package's "Confidential" watermark, as the installed package leaves it.
    static bool NupQueue(int perSheet) {
        using namespace devmode;
        platform_testing::DriverAndQueue request;
        const auto bin = platform_testing::BuildBinDir();
        request.driverName = bench::kQueue;
        request.queueName = NupQueueName(perSheet);
        const std::u16string name = request.queueName;
        request.driver = {bin / "PrintRender.so", u"PrintRender.dll"};
        request.data = {bin / "PrintRender.so", u"PrintRender.dat"};
        request.config = {bin / "PrintRender.so", u"PrintRender.dll"};
        if (platform_testing::InstallDriverAndQueue(request) != 0) return false;
        PrinterDevmode dm = testdm::Make(9, 600);
        Set(dm.bytes(), pub::dmDeviceName, name);
        Set(dm.priv(), priv::MultipleUp, static_cast<std::int16_t>(perSheet));
        bench::AddTextWatermark(dm, u"Confidential", 114);
        std::vector<std::uint8_t> bytes(kDevmodeSize);
        dm.WriteTo(bytes);
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
        if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, &access)) return false;
        PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(bytes.data())};
        const bool set = SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0);
        ClosePrinter(printer);
        return set;
    }

    static std::u16string NupQueueName(int perSheet) {
        return u"ZE-RUV " + platform::ToUtf16(std::to_string(perSheet)) + u"-up";
    }

    // ghostscript's renderings of the distinct pages, the print command's input.
    bool Images() {
        for (const auto& [page, tag, images] : {std::tuple{kPrinterPage, std::string("printer"), &printerImages},
                                                std::tuple{kFaxPage, std::string("fax"), &faxImages}}) {
            const fs::path ps = dir / (tag + "-pages.ps");
            WriteTextDocument(ps, page, kDistinctPages);
            if (!bench::RunShell(Ghostscript("pgmraw", page, ps, dir / (tag + "-%d.pgm"))).ok)
                return Fail("ghostscript cannot render the pages (is gs installed?)");
            for (int i = 1; i <= kDistinctPages; ++i) images->push_back((dir / (tag + "-" + std::to_string(i) + ".pgm")).string());
        }
        return true;
    }

    // The print command printing `pages` of `images` to `queue`.
    bench::ChildRun Print(const std::u16string& queue, const std::vector<std::string>& images, int pages,
                          const std::vector<std::string>& options = {}) const {
        std::vector<std::string> argv{(platform_testing::BuildBinDir() / "zeruv-print").string(), "-p",
                                      platform::ToUtf8(queue)};
        argv.insert(argv.end(), options.begin(), options.end());
        for (int i = 0; i < pages; ++i) argv.push_back(images[static_cast<size_t>(i % kDistinctPages)]);
        bench::ChildRun run = bench::RunChild(argv);
        DropSpoolFiles();
        return run;
    }

    // The spool files of finished jobs, which the runs would pile up.
    static void DropSpoolFiles() {
        std::error_code ec;
        const auto folder = platform::HostPath(platform::SpoolFilePathOf(1)).parent_path();
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file()) fs::remove(entry.path(), ec);
    }

    // ghostscript and pbmtojbg on `pages` text pages at 600 dpi, pbmtojbg on
    // every processor, with the driver's JBIG options.
    bench::ChildRun GhostscriptJbig(int pages) const {
        const fs::path ps = Document(kPrinterPage, pages), out = dir / "gs-jbig";
        fs::remove_all(out);
        fs::create_directories(out);
        const std::string encode = "pbmtojbg -q -o " + std::to_string(kJbigOrder) + " -p " + std::to_string(kJbigOptions) +
                                   " -s " + std::to_string(kJbigStripeLines) + " -m 0";
        bench::ChildRun run = bench::RunShell(Ghostscript("pbmraw", kPrinterPage, ps, out / "p%03d.pbm") + " && ls " +
                                              Quote(out) + "/p*.pbm | xargs -P " + std::to_string(Cores()) + " -I{} " +
                                              encode + " {} {}.jbg");
        fs::remove_all(out);
        return run;
    }

    bench::ChildRun GhostscriptFax(int pages) const {
        bench::ChildRun run = bench::RunShell(Ghostscript("tiffg4", kFaxPage, Document(kFaxPage, pages), dir / "gs.tif"));
        fs::remove(dir / "gs.tif");
        return run;
    }

    // tiffcp from an uncompressed bilevel TIFF of the same pages to G4.
    bench::ChildRun TiffcpFax(int pages) const {
        const fs::path plain = dir / ("fax-plain-" + std::to_string(pages) + ".tif");
        if (!fs::exists(plain) &&
            !bench::RunShell(Ghostscript("tiffg4", kFaxPage, Document(kFaxPage, pages), dir / "g4.tif") +
                             " && tiffcp -c none " + Quote(dir / "g4.tif") + " " + Quote(plain))
                 .ok)
            return {};
        bench::ChildRun run = bench::RunShell("tiffcp -c g4 " + Quote(plain) + " " + Quote(dir / "tiffcp.tif"));
        fs::remove(dir / "tiffcp.tif");
        return run;
    }

    // The PostScript of `pages` pages, written once.
    fs::path Document(const PageSize& page, int pages) const {
        const fs::path ps = dir / ((page.xdpi == kPrinterPage.xdpi ? "printer-" : "fax-") + std::to_string(pages) + ".ps");
        if (!fs::exists(ps)) WriteTextDocument(ps, page, pages);
        return ps;
    }
};

Roads& TheRoads() {
    static Roads roads;
    return roads;
}

bool Ready(benchmark::State& state) {
    if (!TheRoads().ok) state.SkipWithError(TheRoads().error.c_str());
    return TheRoads().ok;
}

struct Totals {
    double wall = 0, cpu = 0, firstThreadCpu = 0, peakMb = 0;
    bool ok = true;
    void Add(const bench::ChildRun& r) {
        ok = ok && r.ok;
        wall += r.wall;
        cpu += r.cpu;
        firstThreadCpu += r.firstThreadCpu;
        peakMb = std::max(peakMb, r.peakMb);
    }
};

// The road and its alternatives, alternating in order; `per` divides each
// total into the unit the goal compares (pages, sheets).
struct Comparison {
    Totals road;
    std::vector<Totals> others;
    double loadSum = 0;
    int runs = 0;

    template <class Road, class... Others>
    bool Iterate(benchmark::State& state, Road road, Others... alternatives) {
        others.resize(sizeof...(Others));
        for (auto _ : state) {
            loadSum += bench::LoadAverage();
            const bool roadFirst = runs++ % 2 == 0;
            if (roadFirst) this->road.Add(road());
            size_t i = 0;
            ((others[i++].Add(alternatives())), ...);
            if (!roadFirst) this->road.Add(road());
            if (!this->road.ok || std::any_of(others.begin(), others.end(), [](const Totals& t) { return !t.ok; })) {
                state.SkipWithError(this->road.ok ? "another program's run failed" : "the print command failed");
                return false;
            }
        }
        return true;
    }

    void Report(benchmark::State& state, const std::string& name, const Totals& t, double per) const {
        const double n = static_cast<double>(runs) * per;
        state.counters[name + "wall_ms"] = 1000 * t.wall / n;
        state.counters[name + "cpu_ms"] = 1000 * t.cpu / n;
        state.counters[name + "peak_mb"] = t.peakMb;
    }
    void Common(benchmark::State& state, double roadPer) const {
        Report(state, "", road, roadPer);
        state.counters["draw_cpu_ms"] = 1000 * road.firstThreadCpu / (runs * roadPer);
        state.counters["load"] = runs ? loadSum / runs : 0;
    }
    // Ratios of the road per `roadPer` against alternative `i` per `otherPer`.
    void Ratios(benchmark::State& state, const std::string& suffix, size_t i, double roadPer, double otherPer) const {
        const Totals& o = others[i];
        state.counters["ratio" + suffix] = o.wall > 0 ? (road.wall / roadPer) / (o.wall / otherPer) : 0;
        state.counters["cpu_ratio" + suffix] = o.cpu > 0 ? (road.cpu / roadPer) / (o.cpu / otherPer) : 0;
    }
};

void BM_TextPages(benchmark::State& state) {
    if (!Ready(state)) return;
    const int pages = static_cast<int>(state.range(0));
    const Roads& r = TheRoads();
    Comparison c;
    if (!c.Iterate(state, [&] { return r.Print(bench::kQueue, r.printerImages, pages); },
                   [&] { return r.GhostscriptJbig(pages); }))
        return;
    c.Common(state, 1);
    c.Report(state, "gs_", c.others[0], 1);
    c.Ratios(state, "", 0, 1, 1);
    state.SetLabel(pages == 1 ? "goal: ratio and cpu_ratio <= 1 against gs+pbmtojbg, peak_mb < 80"
                              : "against gs+pbmtojbg on every processor; goal: peak_mb < 80");
}
BENCHMARK(BM_TextPages)->ArgName("pages")->Arg(1)->Arg(20)->Arg(100)->Iterations(4)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NupPages(benchmark::State& state) {
    if (!Ready(state)) return;
    const int perSheet = static_cast<int>(state.range(0));
    const int pages = static_cast<int>(state.range(1));
    const Roads& r = TheRoads();
    const double sheets = (pages + perSheet - 1) / perSheet;
    Comparison c;
    if (!c.Iterate(state, [&] { return r.Print(Roads::NupQueueName(perSheet), r.printerImages, pages); },
                   [&] { return r.Print(bench::kQueue, r.printerImages, pages); }))
        return;
    c.Common(state, sheets);
    c.Report(state, "plain_", c.others[0], pages);
    // Time per sheet against the plain queue's time per page.
    c.Ratios(state, "", 0, sheets, pages);
    state.counters["busy_cores"] = c.road.wall > 0 ? c.road.cpu / c.road.wall : 0;
    state.SetLabel("per sheet against the plain queue per page; goal: ratio <= 1.5, peak_mb < 80");
}
BENCHMARK(BM_NupPages)->ArgNames({"per_sheet", "pages"})->Args({2, 20})->Args({4, 20})->Iterations(4)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FaxPages(benchmark::State& state) {
    if (!Ready(state)) return;
    const int pages = static_cast<int>(state.range(0));
    const Roads& r = TheRoads();
    Comparison c;
    if (!c.Iterate(state,
                   [&] { return r.Print(kFaxQueue, r.faxImages, pages, {"--paper", "A4", "--yresolution", "200", "--orientation", "portrait"}); },
                   [&] { return r.GhostscriptFax(pages); }, [&] { return r.TiffcpFax(pages); }))
        return;
    c.Common(state, 1);
    c.Report(state, "gs_", c.others[0], 1);
    c.Report(state, "tiffcp_", c.others[1], 1);
    c.Ratios(state, "", 0, 1, 1);
    c.Ratios(state, "_tiffcp", 1, 1, 1);
    state.SetLabel("goal: ratio and cpu_ratio <= 1 against gs tiffg4; _tiffcp: against the bare G4 encode");
}
BENCHMARK(BM_FaxPages)->ArgName("pages")->Arg(20)->Arg(100)->Iterations(4)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
