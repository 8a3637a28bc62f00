#include "page_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zeruv_run {
namespace {

// Which output column (or row) each source column (or row) falls into, and
// how many source columns each output column gathers. Every output cell gets
// at least one, since the output is never larger than the source.
struct Bins {
    std::vector<std::uint32_t> of;
    std::vector<std::uint32_t> count;
    Bins(std::uint32_t source, std::uint32_t target) : of(source), count(target, 0) {
        for (std::uint32_t i = 0; i < source; ++i) {
            of[i] = static_cast<std::uint32_t>(std::uint64_t{i} * target / source);
            ++count[of[i]];
        }
    }
};

std::uint32_t Scaled(std::uint32_t pixels, double scale) {
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::lround(pixels * scale)), 1, pixels);
}

} // namespace

GreyPicture ShrinkPage(const PackedPage& page, std::uint32_t longestSide) {
    GreyPicture picture;
    const std::uint32_t bits = page.bitsPerPixel;
    const std::size_t lineBytes = (std::size_t{page.width} * bits + 7) / 8;
    if ((bits != 1 && bits != 2) || page.width == 0 || page.height == 0 || longestSide == 0 ||
        page.rows.size() / lineBytes < page.height)
        return picture;
    // Square pixels at the coarser of the two resolutions, then smaller
    // still until the longest side fits.
    const bool dpiKnown = page.xDpi > 0 && page.yDpi > 0;
    const double xDpi = dpiKnown ? page.xDpi : 1, yDpi = dpiKnown ? page.yDpi : 1;
    const double longest = std::max(page.width / xDpi, page.height / yDpi); // inches
    const double dpi = std::min({xDpi, yDpi, longestSide / longest});
    picture.width = Scaled(page.width, dpi / xDpi);
    picture.height = Scaled(page.height, dpi / yDpi);

    const Bins columns(page.width, picture.width), lines(page.height, picture.height);
    const std::uint32_t perByte = 8 / bits, mask = (1u << bits) - 1;
    std::vector<std::uint32_t> dark(std::size_t{picture.width} * picture.height, 0);
    for (std::uint32_t y = 0; y < page.height; ++y) {
        const std::uint8_t* line = page.rows.data() + y * lineBytes;
        std::uint32_t* out = dark.data() + std::size_t{lines.of[y]} * picture.width;
        for (std::size_t i = 0; i < lineBytes; ++i) {
            if (line[i] == 0) continue; // white: most of a page
            for (std::uint32_t k = 0; k < perByte; ++k) {
                const std::size_t x = i * perByte + k;
                if (x >= page.width) break;
                out[columns.of[x]] += (line[i] >> (8 - bits * (k + 1))) & mask;
            }
        }
    }
    picture.grey.resize(dark.size());
    for (std::uint32_t oy = 0; oy < picture.height; ++oy)
        for (std::uint32_t ox = 0; ox < picture.width; ++ox) {
            const std::size_t at = std::size_t{oy} * picture.width + ox;
            const std::uint64_t full = std::uint64_t{columns.count[ox]} * lines.count[oy] * mask;
            picture.grey[at] = static_cast<std::uint8_t>(255 - (255 * std::uint64_t{dark[at]} + full / 2) / full);
        }
    return picture;
}

bool WritePng(const GreyPicture& picture, const std::filesystem::path& file, std::string& error) {
    if (picture.width == 0 || picture.height == 0 || picture.grey.size() != std::size_t{picture.width} * picture.height) {
        error = "the picture is empty";
        return false;
    }
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(picture.width),
                                   static_cast<int>(picture.height)),
        cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_surface_status(surface.get()));
        return false;
    }
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        auto* pixel = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        const std::uint8_t* grey = picture.grey.data() + std::size_t{y} * picture.width;
        for (std::uint32_t x = 0; x < picture.width; ++x)
            pixel[x] = 0x010101u * grey[x];
    }
    cairo_surface_mark_dirty(surface.get());
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), file.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + file.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace zeruv_run
