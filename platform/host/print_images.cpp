#include "print_images.h"

#include <cairo.h>

#include <cctype>
#include <cstring>
#include <fstream>

#include "platform/bitmap_file.h"

namespace zeruv_print {
namespace {

constexpr std::size_t kMaxFileBytes = 512u << 20;
constexpr LONG kMaxSide = 65536;

void SetHeader(PageImage& image, LONG width, LONG height, WORD bits, const std::vector<RGBQUAD>& colors) {
    image.width = width;
    image.height = height;
    image.info.assign(sizeof(BITMAPINFOHEADER) + colors.size() * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width, -height, 1, bits, BI_RGB, 0, 0, 0,
                       static_cast<DWORD>(colors.size()), 0};
    std::memcpy(image.info.data(), &h, sizeof h);
    if (!colors.empty())
        std::memcpy(image.info.data() + sizeof h, colors.data(), colors.size() * sizeof(RGBQUAD));
}

DWORD Stride(LONG width, WORD bits) { return static_cast<DWORD>((width * bits + 31) / 32 * 4); }

// Binary PGM ("P5"): header fields separated by white space and comments,
// one white-space byte, then the rows of one byte each.
bool ReadPgm(const std::vector<BYTE>& file, PageImage& image, std::string& reason) {
    std::size_t at = 2;
    long fields[3] = {};
    for (long& field : fields) {
        while (at < file.size() && (std::isspace(file[at]) || file[at] == '#')) {
            if (file[at] == '#')
                while (at < file.size() && file[at] != '\n') ++at;
            else
                ++at;
        }
        if (at >= file.size() || !std::isdigit(file[at])) return reason = "its PGM header is broken", false;
        for (field = 0; at < file.size() && std::isdigit(file[at]) && field <= kMaxSide; ++at)
            field = field * 10 + (file[at] - '0');
    }
    LONG width = fields[0], height = fields[1];
    long maxval = fields[2];
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || at >= file.size() ||
        !std::isspace(file[at]))
        return reason = "its PGM header is broken", false;
    if (maxval <= 0 || maxval > 255) return reason = "only PGM images with up to 255 gray levels are supported", false;
    ++at;
    std::size_t need = static_cast<std::size_t>(width) * height;
    if (file.size() - at < need) return reason = "the PGM image is truncated", false;
    std::vector<RGBQUAD> gray(256);
    for (int i = 0; i < 256; ++i) gray[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    SetHeader(image, width, height, 8, gray);
    DWORD stride = Stride(width, 8);
    image.bits.assign(static_cast<std::size_t>(stride) * height, 0);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            image.bits[y * stride + x] = static_cast<BYTE>(file[at + y * width + x] * 255 / maxval);
    return true;
}

bool ReadBmp(const std::vector<BYTE>& file, PageImage& image, std::string& reason) {
    platform::DecodedBitmap bm;
    DWORD error = 0;
    if (!platform::DecodeBmpFile(file, bm, error))
        return reason = error == ERROR_NOT_SUPPORTED ? "compressed BMP images are not supported"
                                                     : "the BMP image is broken",
               false;
    std::vector<RGBQUAD> colors;
    for (const auto& c : bm.palette) colors.push_back({c.blue, c.green, c.red, 0});
    SetHeader(image, bm.width, bm.height, bm.bitsPerPixel, colors);
    image.bits = std::move(bm.rows);
    return true;
}

// PNG through Cairo, laid on white (for transparency) as 24-bit rows.
bool ReadPng(const std::string& path, PageImage& image, std::string& reason) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    bool ok = cairo_surface_status(png) == CAIRO_STATUS_SUCCESS;
    LONG width = ok ? cairo_image_surface_get_width(png) : 0, height = ok ? cairo_image_surface_get_height(png) : 0;
    ok = ok && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    cairo_surface_t* flat = ok ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height) : nullptr;
    if (flat && cairo_surface_status(flat) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(flat);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_surface(cr, png, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(flat);
        SetHeader(image, width, height, 24, {});
        DWORD stride = Stride(width, 24);
        image.bits.assign(static_cast<std::size_t>(stride) * height, 0);
        const BYTE* data = cairo_image_surface_get_data(flat);
        int from = cairo_image_surface_get_stride(flat);
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                std::uint32_t px;
                std::memcpy(&px, data + y * from + x * 4, 4);
                BYTE* to = &image.bits[y * stride + x * 3];
                to[0] = px & 0xFF;
                to[1] = (px >> 8) & 0xFF;
                to[2] = (px >> 16) & 0xFF;
            }
    } else {
        ok = false;
    }
    if (flat) cairo_surface_destroy(flat);
    cairo_surface_destroy(png);
    if (!ok) reason = "the PNG image is broken";
    return ok;
}

} // namespace

bool ReadPageImage(const std::string& path, PageImage& image, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return reason = "the file cannot be opened", false;
    std::vector<BYTE> file;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        file.insert(file.end(), chunk, chunk + in.gcount());
        if (file.size() > kMaxFileBytes) return reason = "the file is too large", false;
    }
    if (file.size() >= 2 && file[0] == 'P' && file[1] == '5') return ReadPgm(file, image, reason);
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return ReadBmp(file, image, reason);
    if (file.size() >= 8 && std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ReadPng(path, image, reason);
    reason = "it is no PGM, BMP or PNG image";
    return false;
}

} // namespace zeruv_print
