// What the print benchmarks share: the built PrintRender on a queue of a
// temporary machine, text and photo pages, a printed job's pages decoded
// from its spool file, and JBIG-KIT's bare encode of them (their floor).
#pragma once

#include "printer/job_stream_format.h"
#include "printer/stream_walker.h"

#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <jbig.h>
}

namespace bench {

constexpr char16_t kQueue[] = u"ZE-RUV Printer";

// PrintRender from the build's bin folder installed on kQueue; false when
// it is not there.
inline bool InstallPrintRenderQueue(const platform_testing::TempMachine& machine)
{
    const auto bin = platform_testing::BuildBinDir();
    const auto data = machine.root() / "PrintRender.dat";
    std::ofstream(data) << "data";
    platform_testing::DriverAndQueue request;
    request.driverName = kQueue;
    request.driver = {bin / "PrintRender.so", u"PrintRender.dll"};
    request.data = {data, u"PrintRender.dat"};
    request.config = {bin / "PrintRender.so", u"PrintRender.dll"};
    return platform_testing::InstallDriverAndQueue(request) == 0;
}

inline void CountBytes(unsigned char*, size_t len, void* file) { *static_cast<size_t*>(file) += len; }

// JBIG-KIT's bare encode of one bit plane, as the driver asks for it.
inline void BareEncode(BYTE* bits, DWORD w, DWORD h)
{
    size_t out = 0;
    unsigned char* planes[1] = {bits};
    jbg_enc_state s;
    jbg_enc_init(&s, w, h, 1, planes, CountBytes, &out);
    jbg_enc_layers(&s, 0);
    jbg_enc_lrange(&s, 0, -1);
    jbg_enc_options(&s, kJbigOrder, kJbigOptions, kJbigStripeLines, 0, 0);
    jbg_enc_out(&s);
    jbg_enc_free(&s);
    benchmark::DoNotOptimize(out);
}

// The pages of a printed job, decoded from its spool file: the bare encode's
// input. At most `keep` pages are decoded.
struct DecodedJob {
    std::vector<DecodedPage> pages;
    bool Read(DWORD job, size_t keep = SIZE_MAX)
    {
        std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(job)), std::ios::binary);
        std::vector<BYTE> spool((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        auto walked = WalkJobStream(spool, error);
        if (!walked) return false;
        for (const StreamPage& p : walked->pages) {
            if (pages.size() == keep) break;
            auto page = DecodeJbigPage(p, error);
            if (!page) return false;
            pages.push_back(std::move(*page));
        }
        return true;
    }
    void EncodeAll()
    {
        for (DecodedPage& p : pages) BareEncode(p.bits.data(), p.width, p.height);
    }
    // The same encodes shared by `threads` threads, each taking the next
    // page: what the machine gives the bare encoder on these processors now.
    void EncodeAllOn(unsigned threads)
    {
        std::atomic<size_t> next{0};
        const auto encodeNext = [&] {
            for (size_t i; (i = next++) < pages.size();) BareEncode(pages[i].bits.data(), pages[i].width, pages[i].height);
        };
        std::vector<std::thread> others;
        for (unsigned t = 1; t < threads; ++t) others.emplace_back(encodeNext);
        encodeNext();
        for (std::thread& t : others) t.join();
    }
};

// Text lines of page `page` at 10 points.
inline void DrawTextPage(HDC dc, int height, int page)
{
    LOGFONTW lf{};
    lf.lfHeight = -83;
    const std::u16string face = u"DejaVu Sans";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    std::mt19937 random(static_cast<unsigned>(page) + 1);
    const std::u16string words[] = {u"printer ", u"page ", u"the ", u"of ", u"document ", u"speed ", u"machine ",
                                    u"a ", u"JBIG ", u"halftone ", u"sheet ", u"and "};
    for (int y = 300; y + 100 < height - 300; y += 100) {
        std::u16string line;
        while (line.size() < 80) line += words[random() % 12];
        TextOutW(dc, 300, y, line.c_str(), static_cast<int>(line.size()));
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

// Prints `pages` text pages on the queue; the job id, 0 on failure.
inline DWORD PrintTextJob(int pages)
{
    HDC dc = CreateDCW(u"WINSPOOL", kQueue, nullptr, nullptr);
    if (!dc) return 0;
    const int height = GetDeviceCaps(dc, VERTRES);
    DOCINFOW doc{sizeof(DOCINFOW), u"text job", nullptr, nullptr, 0};
    const int id = StartDocW(dc, &doc);
    bool ok = id > 0;
    for (int page = 0; ok && page < pages; ++page) {
        ok = StartPage(dc) > 0;
        if (ok) DrawTextPage(dc, height, page);
        ok = ok && EndPage(dc) > 0;
    }
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    return ok ? static_cast<DWORD>(id) : 0;
}

inline void WritePgm(const std::filesystem::path& path, LONG w, LONG h, const std::vector<BYTE>& pixels)
{
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

// Smooth tones with grain, as a scanned photograph has, as a PGM file.
inline void WritePhotoPgm(const std::filesystem::path& path, LONG w, LONG h, unsigned seed)
{
    std::vector<BYTE> pixels(static_cast<size_t>(w) * h);
    std::mt19937 random(seed);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            const int tone = (x * 255 / w + y * 255 / h) / 2 + static_cast<int>(random() % 17) - 8;
            pixels[static_cast<size_t>(y) * w + x] = static_cast<BYTE>(std::clamp(tone, 0, 255));
        }
    WritePgm(path, w, h, pixels);
}

// A printed page as a PGM file: black where it is black, else white.
inline void WriteBitPagePgm(const std::filesystem::path& path, const DecodedPage& page)
{
    const size_t stride = (page.width + 7) / 8;
    std::vector<BYTE> pixels(static_cast<size_t>(page.width) * page.height);
    for (DWORD y = 0; y < page.height; ++y)
        for (DWORD x = 0; x < page.width; ++x)
            pixels[static_cast<size_t>(y) * page.width + x] =
                (page.bits[y * stride + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    WritePgm(path, static_cast<LONG>(page.width), static_cast<LONG>(page.height), pixels);
}

} // namespace bench
