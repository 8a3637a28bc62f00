// Stock icons: the application's window, the error's red disc with a white
// cross, the question's and the information's blue discs with a white "?"
// and "i", the warning's yellow triangle with a black "!".
#include "windows/stock_icons.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

constexpr int kSize = 32;

// Glyphs five cells wide and eight high, each cell three pixels square.
using Glyph = std::array<const char*, 8>;
constexpr Glyph kInfo = {"..#..", ".....", ".###.", "..##.", "..##.", "..##.", "..##.", ".####"};
constexpr Glyph kQuestion = {".###.", "#...#", "....#", "...#.", "..#..", "..#..", ".....", "..#.."};
constexpr Glyph kBang = {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#..", "....."};

struct Canvas {
    std::shared_ptr<IconImage> image = std::make_shared<IconImage>();
    Canvas() {
        image->width = image->height = kSize;
        image->colors.assign(kSize * kSize, 0);
        image->clear.assign(kSize * kSize, true);
    }
    void Set(int x, int y, std::uint32_t colour) {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize)
            return;
        std::size_t at = std::size_t(y) * kSize + std::size_t(x);
        image->clear[at] = false;
        image->colors[at] = colour;
    }
    void Glyph(const platform::Glyph& glyph, int top, std::uint32_t colour) {
        const int left = (kSize - 15) / 2;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph[static_cast<std::size_t>(row)][col] == '#')
                    for (int dy = 0; dy < 3; ++dy)
                        for (int dx = 0; dx < 3; ++dx)
                            Set(left + col * 3 + dx, top + row * 3 + dy, colour);
    }
    void Disc(std::uint32_t colour) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double dx = x - 15.5, dy = y - 15.5;
                double r = std::sqrt(dx * dx + dy * dy);
                if (r <= 15.0)
                    Set(x, y, r > 14.0 ? 0x404040 : colour); // a dark rim, as the classic ones have
            }
    }
};

} // namespace

std::shared_ptr<IconImage> StockIcon(WORD id) {
    Canvas c;
    switch (id) {
    case 32512: // application
    case 32517: // logo
        for (int y = 4; y < 28; ++y)
            for (int x = 2; x < 30; ++x)
                c.Set(x, y, y < 9 ? 0x000080 : (x == 2 || x == 29 || y == 27 ? 0x000000 : 0xFFFFFF));
        break;
    case 32513: // hand (error)
        c.Disc(0xD00000);
        for (int i = 9; i < 23; ++i)
            for (int w = -1; w <= 1; ++w) {
                c.Set(i + w, i, 0xFFFFFF);
                c.Set(31 - i + w, i, 0xFFFFFF);
            }
        break;
    case 32514: // question
        c.Disc(0x2050D0);
        c.Glyph(kQuestion, 4, 0xFFFFFF);
        break;
    case 32515: // exclamation (warning)
        for (int y = 2; y < 30; ++y) {
            int half = (y - 2) * 15 / 28 + 1;
            for (int x = 16 - half; x < 16 + half; ++x)
                c.Set(x, y, (x == 16 - half || x == 15 + half || y == 29) ? 0x404040 : 0xF0C000);
        }
        c.Glyph(kBang, 8, 0x000000);
        break;
    case 32516: // asterisk (information)
        c.Disc(0x2050D0);
        c.Glyph(kInfo, 4, 0xFFFFFF);
        break;
    default:
        return nullptr;
    }
    return c.image;
}

} // namespace platform
