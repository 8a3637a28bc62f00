// Reading back the pages of a fax job's TIFF file with libtiff.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace faxread {

struct TiffPage {
    std::uint32_t width = 0, height = 0;
    float xRes = 0, yRes = 0;
    std::uint16_t compression = 0, photometric = 0, page = 0, unit = 0;
    std::vector<std::uint8_t> bits; // decoded, rows of (width + 7) / 8 bytes; empty when unreadable
};

// Every page of the file; none when libtiff cannot open it.
std::vector<TiffPage> ReadTiff(const std::filesystem::path& file);

} // namespace faxread
