// jobwalk: says what a spool file holds; for a printer job lists its chunks
// and their items by name, and writes each page's decoded bitmap as
// page-<n>.pbm (1 bit per pixel) or .pgm (2 bits) in the folder --out names
// (the current one by default), saying where.
//
//   jobwalk FILE [--out FOLDER]
//   jobwalk FILE PREFIX          (pages as PREFIX-<n>.pbm)
#include "printer/job_stream_format.h"
#include "printer/stream_walker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// What the items of a page's START_PAGE mean.
const char* PageItemName(WORD id)
{
    switch (id) {
    case kItemCopies: return "copies";
    case kItemMediaType: return "media type";
    case kItemPaperCode: return "paper code";
    case kItemImageWidth: return "image width";
    case kItemImageHeight: return "image height";
    case kItemResolution: return "resolution";
    case kItemSource: return "paper source";
    case kItemRasterWidth: return "raster width";
    case kItemRasterHeight: return "raster height";
    case kItemBitsPerPixel: return "bits per pixel";
    case kItemPaperWidth: return "paper width";
    case kItemPaperHeight: return "paper height";
    case kItemDarkness: return "darkness";
    case kItemFixed7:
    case kItemFixed8:
    case kItemFixed22:
    case kItemFixed26: return "fixed value";
    default: return nullptr;
    }
}

bool StartsWith(const std::vector<BYTE>& bytes, const char* mark)
{
    const std::size_t size = std::strlen(mark);
    return bytes.size() >= size && std::memcmp(bytes.data(), mark, size) == 0;
}

constexpr char kUsage[] = "usage: jobwalk FILE [--out FOLDER] | jobwalk FILE PREFIX\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::find(argv + 1, argv + argc, std::string_view("--help")) != argv + argc) {
        std::fputs(kUsage, stdout);
        std::fputs("Says what a spool file holds; for a printer job lists its chunks and their items\n"
                   "by name and writes each page as page-<n>.pbm (.pgm at 2 bits per pixel) in\n"
                   "FOLDER (the current folder when not given), or as PREFIX-<n>.pbm.\n"
                   "  --help  print this and do nothing else\n",
                   stdout);
        return 0;
    }
    if (argc < 2 || argc > 4 || argv[1][0] == '-')
        return Usage();
    std::filesystem::path prefix = "page";
    if (argc == 4) {
        if (std::strcmp(argv[2], "--out") != 0)
            return Usage();
        std::error_code ec;
        std::filesystem::create_directories(argv[3], ec);
        if (!std::filesystem::is_directory(argv[3], ec)) {
            std::fprintf(stderr, "jobwalk: cannot make the folder %s\n", argv[3]);
            return 1;
        }
        prefix = std::filesystem::path(argv[3]) / "page";
    } else if (argc == 3) {
        if (argv[2][0] == '-')
            return Usage();
        prefix = argv[2];
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "jobwalk: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A fax queue's spool file carries a TIFF file, not the printer's stream.
    if (StartsWith(bytes, "@FAX")) {
        std::fprintf(stderr, "jobwalk: %s: this is a fax job: its pages are TIFF, not a printer stream\n", argv[1]);
        return 1;
    }
    std::string error;
    const auto walked = WalkJobStream(bytes, error);
    if (!walked) {
        std::fprintf(stderr, "jobwalk: %s is not a printer job: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::printf("%s: a printer job, %zu bytes, %zu chunks, %zu page(s)\n", argv[1], bytes.size(),
                walked->chunks.size(), walked->pages.size());
    for (const StreamChunk& chunk : walked->chunks) {
        std::printf("%10zu %-12s size %u type 0x%X items %zu\n", chunk.offset, ChunkTypeName(chunk.type), chunk.size,
                    chunk.type, chunk.items.size());
        for (const StreamItem& item : chunk.items) {
            const char* name = chunk.type == START_PAGE ? PageItemName(item.id) : nullptr;
            std::printf("%10s   item 0x%X = %u%s%s%s\n", "", item.id, item.value, name ? " (" : "", name ? name : "",
                        name ? ")" : "");
        }
    }
    const std::filesystem::path folder = std::filesystem::absolute(prefix).parent_path();
    int status = 0;
    int written = 0;
    for (size_t i = 0; i < walked->pages.size(); ++i) {
        const StreamPage& page = walked->pages[i];
        const DWORD bitsPerPixel = page.Item(kItemBitsPerPixel).value_or(1);
        auto decoded = DecodeJbigPage(page, error);
        const std::string name = prefix.string() + "-" + std::to_string(i + 1) + (bitsPerPixel == 2 ? ".pgm" : ".pbm");
        if (!decoded || !WritePageImage(name, *decoded, bitsPerPixel)) {
            std::fprintf(stderr, "jobwalk: page %zu: %s\n", i + 1,
                         decoded ? ("cannot write " + name).c_str() : error.c_str());
            status = 1;
            continue;
        }
        ++written;
        std::printf("page %zu: %u x %u, %u bit(s) per pixel -> %s\n", i + 1, decoded->width / bitsPerPixel,
                    decoded->height, bitsPerPixel, name.c_str());
    }
    if (!walked->pages.empty())
        std::printf("%d page image(s) written in %s\n", written, folder.string().c_str());
    return status;
}
