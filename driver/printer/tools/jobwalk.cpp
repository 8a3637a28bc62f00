// jobwalk: lists the chunks and items of a printer job file and writes each
// page's decoded bitmap as <prefix>-<n>.pbm (1 bit per pixel) or .pgm (2 bits).
#include "printer/job_stream_format.h"
#include "printer/stream_walker.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: jobwalk <job file> [page image prefix]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "jobwalk: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const auto walked = WalkJobStream(bytes, error);
    if (!walked) {
        std::fprintf(stderr, "jobwalk: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const StreamChunk& chunk : walked->chunks) {
        std::printf("%10zu %-12s size %u type 0x%X items %zu\n", chunk.offset, ChunkTypeName(chunk.type), chunk.size,
                    chunk.type, chunk.items.size());
        for (const StreamItem& item : chunk.items) std::printf("%10s   item 0x%X = %u\n", "", item.id, item.value);
    }
    const std::string prefix = argc == 3 ? argv[2] : "page";
    int status = 0;
    for (size_t i = 0; i < walked->pages.size(); ++i) {
        const StreamPage& page = walked->pages[i];
        const DWORD bitsPerPixel = page.Item(kItemBitsPerPixel).value_or(1);
        auto decoded = DecodeJbigPage(page, error);
        const std::string name = prefix + "-" + std::to_string(i + 1) + (bitsPerPixel == 2 ? ".pgm" : ".pbm");
        if (!decoded || !WritePageImage(name, *decoded, bitsPerPixel)) {
            std::fprintf(stderr, "jobwalk: page %zu: %s\n", i + 1, decoded ? "cannot write the image" : error.c_str());
            status = 1;
            continue;
        }
        std::printf("page %zu: %u x %u, %u bit(s) per pixel -> %s\n", i + 1, decoded->width / bitsPerPixel,
                    decoded->height, bitsPerPixel, name.c_str());
    }
    return status;
}
