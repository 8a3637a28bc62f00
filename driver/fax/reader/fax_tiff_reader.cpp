#include "fax_tiff_reader.h"

#include <tiffio.h>

namespace faxread {
namespace {

// Keeps a page of nonsense dimensions from asking for gigabytes.
constexpr std::uint32_t kMaxSide = 1u << 16;

// The page's rows from all its strips.
bool ReadStrips(TIFF* tif, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>& bits) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    const tmsize_t total = TIFFScanlineSize(tif) * static_cast<tmsize_t>(height);
    bits.assign(static_cast<std::size_t>(total), 0);
    tmsize_t at = 0;
    for (tstrip_t strip = 0; strip < TIFFNumberOfStrips(tif) && at < total; ++strip) {
        const tmsize_t read = TIFFReadEncodedStrip(tif, strip, bits.data() + at, total - at);
        if (read < 0) return false;
        at += read;
    }
    return at == total;
}

} // namespace

std::vector<TiffPage> ReadTiff(const std::filesystem::path& file) {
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
        if (!ReadStrips(tif, p.width, p.height, p.bits)) {
            p.bits.clear();
        }
        pages.push_back(std::move(p));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

} // namespace faxread
