// Writes placeholder pictures as 24-bit BMP files into a folder:
//   placeholder_bitmaps <folder>                      the guide's pictures
//   placeholder_bitmaps <folder> NAME:W:H:RRGGBB...   the pictures named
// Each is its plain colour, a dark frame and its name in the middle.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "placeholder_art.h"
#include "platform/bitmap_file.h"

namespace {

double Channel(std::uint32_t rgb, int shift) { return ((rgb >> shift) & 0xFF) / 255.0; }

// Draws the picture; false when cairo cannot make it.
bool Draw(const flipsheet_art::Placeholder& p, std::vector<std::uint32_t>& pixels) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, Channel(p.rgb, 16), Channel(p.rgb, 8), Channel(p.rgb, 0));
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 1, 1, p.width - 2, p.height - 2);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, p.height < 40 ? p.height * 0.6 : 18);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, p.name, &extents);
    cairo_move_to(cr, (p.width - extents.width) / 2 - extents.x_bearing,
                  (p.height - extents.height) / 2 - extents.y_bearing);
    cairo_show_text(cr, p.name);
    cairo_surface_flush(surface);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; ok && y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t v;
            std::memcpy(&v, data + y * stride + x * 4, 4); // cairo's native-endian pixel word
            pixels[static_cast<std::size_t>(y) * p.width + x] = v & 0xFFFFFF;
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok;
}

// "NAME:W:H:RRGGBB"; false when it is not of that form.
bool ParsePictureArgument(const std::string& argument, std::string& name, flipsheet_art::Placeholder& p) {
    std::size_t a = argument.find(':');
    std::size_t b = a == std::string::npos ? a : argument.find(':', a + 1);
    std::size_t c = b == std::string::npos ? b : argument.find(':', b + 1);
    if (c == std::string::npos || a == 0) {
        return false;
    }
    name = argument.substr(0, a);
    p.name = name.c_str();
    p.width = std::atoi(argument.substr(a + 1, b - a - 1).c_str());
    p.height = std::atoi(argument.substr(b + 1, c - b - 1).c_str());
    p.rgb = static_cast<std::uint32_t>(std::strtoul(argument.substr(c + 1).c_str(), nullptr, 16));
    return p.width > 0 && p.height > 0 && p.width <= 4096 && p.height <= 4096;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: placeholder_bitmaps <folder> [NAME:W:H:RRGGBB...]\n";
        return 2;
    }
    std::vector<std::string> names(static_cast<std::size_t>(argc));
    std::vector<flipsheet_art::Placeholder> pictures;
    for (int i = 2; i < argc; ++i) {
        flipsheet_art::Placeholder p{};
        if (!ParsePictureArgument(argv[i], names[static_cast<std::size_t>(i)], p)) {
            std::cerr << "not a picture NAME:W:H:RRGGBB: " << argv[i] << "\n";
            return 2;
        }
        pictures.push_back(p);
    }
    if (pictures.empty()) {
        pictures.assign(flipsheet_art::kPlaceholders.begin(), flipsheet_art::kPlaceholders.end());
    }
    for (const auto& p : pictures) {
        std::vector<std::uint32_t> pixels;
        if (!Draw(p, pixels)) {
            std::cerr << "cannot draw " << p.name << "\n";
            return 1;
        }
        std::vector<std::uint8_t> bmp = platform::EncodeBmp24(p.width, p.height, pixels);
        std::ofstream out(std::string(argv[1]) + "/" + p.name + ".bmp", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
        if (!out) {
            std::cerr << "cannot write " << p.name << ".bmp\n";
            return 1;
        }
    }
    return 0;
}
