// libFuzzer target for the print command's page images: PGM, BMP and PNG
// files checked before a job, read row by row and brought to a small page.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image_rows.h"
#include "page_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The readers take files, as the command does.
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zeruv-page-image-fuzz-" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string reason;
    zeruv_print::CheckPageImage(path.string(), reason);
    zeruv_print::ImageRows image;
    if (!image.Open(path.string(), reason)) return 0;
    // An image of more pixels than a run can read is left at its header.
    constexpr LONG kPageW = 37, kPageH = 29;
    if (static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height()) > (1u << 22) ||
        !zeruv_print::AveragesOnto(image.width(), image.height(), kPageW, kPageH))
        return 0;
    zeruv_print::PageRows rows(image, kPageW, kPageH);
    std::vector<BYTE> row(rows.RowBytes());
    for (LONG y = 0; y < kPageH && rows.Next(row.data(), reason); ++y) {
    }
    return 0;
}
