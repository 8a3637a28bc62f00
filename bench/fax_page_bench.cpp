// One A4 page through the fax page conversion (placing on the gray page,
// sharpening, halftone and the frame hand-over to the TIFF library), at
// superfine and at photo resolution, each beside a memcpy of the same gray
// bytes measured in the same iterations. Goal: conversion under 10x memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "convert/fax_convert.h"
#include "convert/fax_image_ops.h"
#include "devdata/fax_tables.h"
#include "tiff/add_frame_param.h"

namespace {

enum Resolution { kSuperfine = 2, kPhoto = 3 };

struct Geometry {
    std::size_t width, grayHeight, faxHeight;
};

Geometry A4(int res) {
    return {static_cast<std::size_t>(faxtables::kFaxPageSizes[0][res].width),
            static_cast<std::size_t>(faxtables::FaxGrayPageHeight(0, res)),
            static_cast<std::size_t>(faxtables::kFaxPageSizes[0][res].height)};
}

// Superfine: lines of glyph-like marks on white; photo: smooth tones with grain.
std::vector<std::uint8_t> Sheet(int res, std::size_t w, std::size_t h) {
    std::vector<std::uint8_t> sheet(w * h, 255);
    std::mt19937 random(static_cast<unsigned>(res));
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            if (res == kPhoto) {
                int tone = static_cast<int>((x * 255 / w + y * 255 / h) / 2) + static_cast<int>(random() % 17) - 8;
                sheet[y * w + x] = static_cast<std::uint8_t>(std::clamp(tone, 0, 255));
            } else if ((y / 40) % 2 == 0 && (x / 12) % 3 != 0 && (x + y) % 5 < 3) {
                sheet[y * w + x] = 0;
            }
        }
    }
    return sheet;
}

int HandOver(void*, const void* frame) {
    benchmark::DoNotOptimize(frame);
    return 0;
}
int (*volatile gAddFrame)(void*, const void*) = &HandOver;

// The blocks are kept from page to page, as the pages of one job keep them.
void ConvertPage(const std::vector<std::uint8_t>& sheet, std::size_t sheetW, std::size_t sheetH, int res,
                 const Geometry& g, FaxScratch& scratch) {
    MEMALLOC(scratch.gray, g.width * g.grayHeight);
    GenerateDestGrayImg(sheet.data(), sheetW, sheetH, scratch.gray.data(), g.width, g.grayHeight);
    ConvertGrayPage(scratch.gray.data(), static_cast<DWORD>(g.width), static_cast<DWORD>(g.grayHeight), res,
                    static_cast<DWORD>(g.width), static_cast<DWORD>(g.faxHeight), scratch);
    AddFrameParam param{scratch.fax.data(), 0, static_cast<std::uint32_t>(g.width), static_cast<std::uint32_t>(g.faxHeight),
                        204.0, 391.0};
    auto bytes = EncodeAddFrameParam(param);
    gAddFrame(nullptr, bytes.data());
}

// Both measured one after the other in every iteration, so that a busy
// machine slows them alike; the counter is the goal's ratio.
void BM_FaxPageVsMemcpy(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int res = static_cast<int>(state.range(0));
    const Geometry g = A4(res);
    const std::size_t sheetW = g.width - 32;
    const std::size_t sheetH = g.grayHeight - 20;
    const std::vector<std::uint8_t> sheet = Sheet(res, sheetW, sheetH);
    const std::vector<std::uint8_t> source(g.width * g.grayHeight, 128);
    std::vector<std::uint8_t> copy(source.size());
    Clock::duration convert{}, memcopy{};
    FaxScratch scratch;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        ConvertPage(sheet, sheetW, sheetH, res, g, scratch);
        auto t2 = Clock::now();
        memcopy += t1 - t0;
        convert += t2 - t1;
    }
    state.counters["convert_vs_memcpy"] = std::chrono::duration<double>(convert) / memcopy;
    state.counters["convert_ms"] =
        std::chrono::duration<double, std::milli>(convert).count() / static_cast<double>(state.iterations());
    state.SetLabel(res == kPhoto ? "A4 photo" : "A4 superfine");
}

BENCHMARK(BM_FaxPageVsMemcpy)->Arg(kSuperfine)->Arg(kPhoto)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
