// Small gray images for rendering tests: build a surface, compare it with a
// picture drawn in text ('#' black, '.' white, digits 1-9 for other levels
// given in a legend), and keep the actual and expected images as PGM files
// beside each other when they differ.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace engine_test {

struct Bitmap {
    HBITMAP handle = nullptr;
    SURFOBJ* so = nullptr;
    Bitmap(LONG w, LONG h, ULONG format = BMF_8BPP, BYTE fill = 255, FLONG fl = BMF_TOPDOWN) {
        handle = EngCreateBitmap({w, h}, 0, format, fl, nullptr);
        so = EngLockSurface(reinterpret_cast<HSURF>(handle));
        for (LONG y = 0; y < h; ++y) std::fill_n(Row(y), std::abs(so->lDelta), fill);
    }
    ~Bitmap() { EngDeleteSurface(reinterpret_cast<HSURF>(handle)); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    BYTE* Row(LONG y) const { return static_cast<BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta; }
    BYTE At(LONG x, LONG y) const { return Row(y)[x]; }
};

inline void WritePgm(const std::filesystem::path& file, LONG w, LONG h, const std::vector<BYTE>& px) {
    std::ofstream out(file, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
}

// Compares an 8-bit surface with rows of text; on a difference writes
// <name>.actual.pgm and <name>.expected.pgm into "rendering-failures".
inline ::testing::AssertionResult MatchesPicture(const SURFOBJ* so, const std::vector<std::string>& rows,
                                                 const std::map<char, BYTE>& legend = {}) {
    LONG h = static_cast<LONG>(rows.size()), w = h ? static_cast<LONG>(rows[0].size()) : 0;
    if (so->sizlBitmap.cx != w || so->sizlBitmap.cy != h)
        return ::testing::AssertionFailure() << "size " << so->sizlBitmap.cx << "x" << so->sizlBitmap.cy;
    std::vector<BYTE> actual, expected;
    std::string diff;
    for (LONG y = 0; y < h; ++y) {
        for (LONG x = 0; x < w; ++x) {
            char c = rows[y][x];
            BYTE e = c == '#' ? 0 : c == '.' ? 255 : legend.count(c) ? legend.at(c) : 128;
            BYTE a = static_cast<const BYTE*>(so->pvScan0)[static_cast<std::ptrdiff_t>(y) * so->lDelta + x];
            expected.push_back(e);
            actual.push_back(a);
            diff += a == e ? c : (a == 0 ? '#' : a == 255 ? '.' : '?');
        }
        diff += '\n';
    }
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = "rendering-failures";
    std::filesystem::create_directories(dir);
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    WritePgm(dir / (name + ".actual.pgm"), w, h, actual);
    WritePgm(dir / (name + ".expected.pgm"), w, h, expected);
    return ::testing::AssertionFailure() << "actual picture:\n" << diff << "(written to " << dir / name << ".*.pgm)";
}

inline HPALETTE GrayPalette() {
    ULONG gray[256];
    for (ULONG i = 0; i < 256; ++i) gray[i] = i * 0x010101u;
    return EngCreatePalette(PAL_INDEXED, 256, gray, 0, 0, 0);
}

} // namespace engine_test
