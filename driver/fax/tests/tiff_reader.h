// Reading back what the TIFF library stand-in wrote, with libtiff and with
// Debian's tiffinfo.
#pragma once

#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace faxtest {

struct TiffPage {
    std::uint32_t width = 0, height = 0;
    float xRes = 0, yRes = 0;
    std::uint16_t compression = 0, photometric = 0, page = 0, unit = 0;
    std::vector<std::uint8_t> bits; // decoded, rows of width / 8 bytes
};

inline std::vector<TiffPage> ReadTiff(const std::filesystem::path& file) {
    std::vector<TiffPage> pages;
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    if (tif == nullptr) {
        return pages;
    }
    do {
        TiffPage p;
        std::uint16_t total = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &p.xRes);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &p.yRes);
        TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &p.unit);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
        TIFFGetField(tif, TIFFTAG_PAGENUMBER, &p.page, &total);
        p.bits.resize(static_cast<std::size_t>(TIFFStripSize(tif)));
        if (TIFFReadEncodedStrip(tif, 0, p.bits.data(), static_cast<tmsize_t>(p.bits.size())) < 0) {
            p.bits.clear();
        }
        pages.push_back(std::move(p));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// tiffinfo's report; `ok` false when it exits with an error.
inline std::string TiffInfo(const std::filesystem::path& file, bool& ok) {
    std::string command = "tiffinfo '" + file.string() + "' 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ok = false;
        return out;
    }
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        out.append(buffer, n);
    }
    ok = pclose(pipe) == 0;
    return out;
}

} // namespace faxtest
