// Stand-in for the outside TIFF library that the fax driver loads as
// "tiffLib.dll": a multi-page bilevel fax TIFF (CCITT Group 4, one strip per
// page) written by libtiff, one page per AddFrame in call order.
//
//   void* OpenTiff(const char* path)        ANSI Windows path; null on failure
//   int   AddFrame(void* tiff, const void* frameParam)   0 on success
//   int   CloseTiff(void* tiff)             0 on success
//
// The frame description is 40 bytes: image pointer (8), frame number (4),
// 0 (4), width (4), height (4), x dpi (double), y dpi (double). The image has
// rows of width / 8 bytes, 1 black, leftmost pixel in the most significant bit.
#include <tiffio.h>

#include <bit>
#include <mutex>
#include <set>

#include "platform/bytes.h"
#include "platform/codepages.h"
#include "platform/paths.h"

#define TIFFLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr std::size_t kFrameParamSize = 40;
constexpr std::uint32_t kMaxSide = 65535;

struct TiffJob {
    TIFF* tif = nullptr;
    std::uint32_t pages = 0;
};

struct Frame {
    const std::uint8_t* image = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double xDpi = 0;
    double yDpi = 0;
};

// Handles handed out and not yet closed: anything else is refused.
std::mutex gLock;
std::set<TiffJob*> gOpen;

bool Known(TiffJob* job) {
    std::lock_guard<std::mutex> guard(gLock);
    return gOpen.count(job) != 0;
}

Frame ReadFrame(const void* param) {
    platform::ByteReader r(param, kFrameParamSize);
    Frame f;
    f.image = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(r.u64le()));
    r.u32le(); // frame number: pages follow call order
    r.u32le();
    f.width = r.u32le();
    f.height = r.u32le();
    f.xDpi = std::bit_cast<double>(r.u64le());
    f.yDpi = std::bit_cast<double>(r.u64le());
    return f;
}

bool Valid(const Frame& f) {
    return f.image != nullptr && f.width > 0 && f.width % 8 == 0 && f.width <= kMaxSide && f.height > 0 &&
           f.height <= kMaxSide && f.xDpi > 0 && f.yDpi > 0 && f.xDpi < 1e5 && f.yDpi < 1e5;
}

bool WritePage(TiffJob& job, const Frame& f) {
    TIFF* tif = job.tif;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, f.height);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(f.xDpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(f.yDpi));
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<std::uint16_t>(job.pages), static_cast<std::uint16_t>(0));
    tmsize_t bytes = static_cast<tmsize_t>(f.width / 8) * f.height;
    // libtiff's encoder does not write through the buffer it is given.
    void* data = const_cast<std::uint8_t*>(f.image);
    if (TIFFWriteEncodedStrip(tif, 0, data, bytes) != bytes || !TIFFWriteDirectory(tif)) {
        return false;
    }
    ++job.pages;
    return true;
}

} // namespace

TIFFLIB_EXPORT void* OpenTiff(const char* path) {
    try {
        if (path == nullptr || *path == '\0') {
            return nullptr;
        }
        std::filesystem::path host = platform::HostPath(platform::AnsiToWide(path));
        if (host.empty()) {
            return nullptr;
        }
        TIFF* tif = TIFFOpen(host.c_str(), "w");
        if (tif == nullptr) {
            return nullptr;
        }
        auto* job = new TiffJob{tif, 0};
        std::lock_guard<std::mutex> guard(gLock);
        gOpen.insert(job);
        return job;
    } catch (...) {
        return nullptr;
    }
}

TIFFLIB_EXPORT int AddFrame(void* tiff, const void* frameParam) {
    try {
        auto* job = static_cast<TiffJob*>(tiff);
        if (frameParam == nullptr || !Known(job)) {
            return -1;
        }
        Frame f = ReadFrame(frameParam);
        if (!Valid(f)) {
            return -2;
        }
        return WritePage(*job, f) ? 0 : -3;
    } catch (...) {
        return -4;
    }
}

TIFFLIB_EXPORT int CloseTiff(void* tiff) {
    auto* job = static_cast<TiffJob*>(tiff);
    {
        std::lock_guard<std::mutex> guard(gLock);
        if (gOpen.erase(job) == 0) {
            return -1;
        }
    }
    TIFFClose(job->tif);
    delete job;
    return 0;
}
