// Build tool: writes a 24-bit BMP of the given size that shows its label
// (digits) in large block figures, so a placeholder picture names itself.
//   placeholder_bitmap <out.bmp> <width> <height> <label> [<rrggbb background>]
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace {

// 5 x 7 figures, one row a byte, the leftmost column in bit 4.
const std::uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

struct Rgb {
    std::uint8_t r, g, b;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: placeholder_bitmap <out.bmp> <width> <height> <label> [<rrggbb>]\n";
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const std::string label = argv[4];
    if (width <= 0 || height <= 0 || label.empty() || label.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "placeholder_bitmap: bad size or label\n";
        return 2;
    }
    const unsigned long background = argc > 5 ? std::strtoul(argv[5], nullptr, 16) : 0xD8E4F0;
    const Rgb back{static_cast<std::uint8_t>(background >> 16), static_cast<std::uint8_t>(background >> 8),
                   static_cast<std::uint8_t>(background)};
    const Rgb ink{0x20, 0x30, 0x50}, border{0x60, 0x78, 0x98};

    // Figures as large as fit with a one-cell gap between them and a margin.
    const int cells = static_cast<int>(label.size()) * 6 - 1;
    int scale = std::min((width - 4) / cells, (height - 4) / 7);
    if (scale < 1)
        scale = 1;
    const int left = (width - cells * scale) / 2, top = (height - 7 * scale) / 2;
    auto pixel = [&](int x, int y) -> Rgb {
        if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
            return border;
        const int cx = (x - left) / scale, cy = (y - top) / scale;
        if (x < left || y < top || cy >= 7 || cx >= cells || cx % 6 == 5)
            return back;
        const int digit = label[cx / 6] - '0';
        return (kDigits[digit][cy] >> (4 - cx % 6)) & 1 ? ink : back;
    };

    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> file;
    platform::ByteWriter out(file);
    out.ascii("BM");
    out.u32le(14 + 40 + imageBytes);
    out.u32le(0);
    out.u32le(14 + 40);
    out.u32le(40);
    out.i32le(width);
    out.i32le(height); // bottom-up
    out.u16le(1);
    out.u16le(24);
    out.u32le(0); // BI_RGB
    out.u32le(imageBytes);
    out.i32le(2835);
    out.i32le(2835);
    out.u32le(0);
    out.u32le(0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            out.u8(c.b);
            out.u8(c.g);
            out.u8(c.r);
        }
        out.zeros(stride - static_cast<std::uint32_t>(width) * 3);
    }
    std::ofstream(argv[1], std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                   static_cast<std::streamsize>(file.size()));
    return 0;
}
