// One A4 page at 600 dpi through the printer back end: halftoning alone, and
// halftoning + JBIG encoding + chunking, each beside JBIG-KIT's bare encode of
// the same bitmap. Goals: the whole page at most 1.2x the bare encode,
// halftoning alone at most 0.2x.
#include "printer/halftone.h"
#include "printer/job_stream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

extern "C" {
#include <jbig.h>
}

namespace {

constexpr LONG kWidth = 4736;
constexpr LONG kHeight = 6784;

enum PageKind { kText = 0, kPhoto = 1 };

// Lines of glyph-sized dark marks on white, with margins and paragraph gaps.
std::vector<BYTE> TextPage()
{
    std::vector<BYTE> page(static_cast<size_t>(kWidth) * kHeight, 255);
    std::mt19937 random(1);
    for (LONG line = 300; line + 60 < kHeight - 300; line += 100) {
        if (random() % 9 == 0) continue;
        for (LONG x = 300; x + 40 < kWidth - 300;) {
            const LONG glyph = 20 + static_cast<LONG>(random() % 30);
            const LONG top = line + static_cast<LONG>(random() % 15);
            for (LONG y = top; y < line + 60; ++y)
                for (LONG dx = 0; dx < glyph; ++dx)
                    if ((dx + y) % 7 < 4) page[static_cast<size_t>(y) * kWidth + x + dx] = 0;
            x += glyph + 8 + (random() % 6 == 0 ? 40 : 0);
        }
    }
    return page;
}

// Smooth tones with grain, as a scanned photograph has.
std::vector<BYTE> PhotoPage()
{
    std::vector<BYTE> page(static_cast<size_t>(kWidth) * kHeight);
    std::mt19937 random(2);
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) {
            const int tone = (x * 255 / kWidth + y * 255 / kHeight) / 2 + static_cast<int>(random() % 17) - 8;
            page[static_cast<size_t>(y) * kWidth + x] = static_cast<BYTE>(std::clamp(tone, 0, 255));
        }
    return page;
}

const std::vector<BYTE>& Page(int kind)
{
    static const std::vector<BYTE> text = TextPage();
    static const std::vector<BYTE> photo = PhotoPage();
    return kind == kText ? text : photo;
}

std::vector<BYTE> Halftoned(int kind)
{
    std::vector<BYTE> bits(HalftoneTargetBytes(kWidth, kHeight, 600), 0);
    HalftoneImage(Page(kind).data(), kWidth, kHeight, bits.data(), 600);
    return bits;
}

void CountBytes(unsigned char*, size_t len, void* file) { *static_cast<size_t*>(file) += len; }

const char* Label(int kind) { return kind == kText ? "text" : "photo"; }

void BM_Halftone(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::vector<BYTE>& page = Page(kind);
    std::vector<BYTE> bits(HalftoneTargetBytes(kWidth, kHeight, 600));
    for (auto _ : state) {
        std::fill(bits.begin(), bits.end(), 0);
        HalftoneImage(page.data(), kWidth, kHeight, bits.data(), 600);
        benchmark::DoNotOptimize(bits.data());
    }
    state.SetLabel(Label(kind));
}

size_t BareEncode(std::vector<BYTE>& bits)
{
    size_t bytes = 0;
    unsigned char* planes[1] = {bits.data()};
    jbg_enc_state s;
    jbg_enc_init(&s, kWidth, kHeight, 1, planes, CountBytes, &bytes);
    jbg_enc_layers(&s, 0);
    jbg_enc_lrange(&s, 0, -1);
    jbg_enc_options(&s, 3, 0x5C, 128, 0, 0);
    jbg_enc_out(&s);
    jbg_enc_free(&s);
    return bytes;
}

void BM_BareJbigEncode(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    std::vector<BYTE> bits = Halftoned(kind);
    size_t bytes = 0;
    for (auto _ : state) bytes = BareEncode(bits);
    state.counters["jbig_bytes"] = static_cast<double>(bytes);
    state.SetLabel(Label(kind));
}

BOOL CountingSink(const BYTE*, DWORD, ChunkRole) { return TRUE; }

PageRecord A4Record()
{
    PageRecord record;
    record.rasterWidth = kWidth;
    record.rasterHeight = kHeight;
    record.paperWidth = 4960;
    record.paperHeight = 7015;
    record.paperCode = 9;
    return record;
}

void BM_WholePage(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::vector<BYTE>& page = Page(kind);
    size_t sent = 0;
    const StreamSink sink = [&sent](const BYTE*, DWORD size, ChunkRole) -> BOOL {
        sent += size;
        return TRUE;
    };
    const PageRecord record = A4Record();
    for (auto _ : state) {
        std::vector<BYTE> bits(HalftoneTargetBytes(kWidth, kHeight, 600), 0);
        HalftoneImage(page.data(), kWidth, kHeight, bits.data(), 600);
        WriteStartPage(record, sink);
        WriteJbigPage({bits.data(), kWidth, kHeight}, sink);
        WriteEndPage(sink);
    }
    state.counters["stream_bytes"] = static_cast<double>(sent / state.iterations());
    state.SetLabel(Label(kind));
}

// The three measured one after another in every iteration, so that a busy
// machine slows all of them alike; the counters are the goals' ratios.
void BM_PageCostRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int kind = static_cast<int>(state.range(0));
    const std::vector<BYTE>& page = Page(kind);
    std::vector<BYTE> encoded = Halftoned(kind);
    const PageRecord record = A4Record();
    Clock::duration bare{}, halftone{}, whole{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        BareEncode(encoded);
        auto t1 = Clock::now();
        std::vector<BYTE> bits(HalftoneTargetBytes(kWidth, kHeight, 600), 0);
        HalftoneImage(page.data(), kWidth, kHeight, bits.data(), 600);
        auto t2 = Clock::now();
        WriteStartPage(record, CountingSink);
        WriteJbigPage({bits.data(), kWidth, kHeight}, CountingSink);
        WriteEndPage(CountingSink);
        auto t3 = Clock::now();
        bare += t1 - t0;
        halftone += t2 - t1;
        whole += t3 - t1;
    }
    state.counters["halftone_vs_bare"] = std::chrono::duration<double>(halftone) / bare;
    state.counters["page_vs_bare"] = std::chrono::duration<double>(whole) / bare;
    state.SetLabel(Label(kind));
}

BENCHMARK(BM_Halftone)->Arg(kText)->Arg(kPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareJbigEncode)->Arg(kText)->Arg(kPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePage)->Arg(kText)->Arg(kPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCostRatio)->Arg(kText)->Arg(kPhoto)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
