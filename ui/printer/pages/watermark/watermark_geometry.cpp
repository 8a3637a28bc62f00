#include "pages/watermark/watermark_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159;
constexpr int kRightAngle = 900;

int Truncate(double v) { return static_cast<int>(v); }

} // namespace

int WatermarkNominalHeight(int points, int dpiX) {
    if (points == 12)
        return 20;
    if (points <= 24)
        return 33;
    if (dpiX <= 0)
        return 0;
    double k = points >= 200 ? 1.41 : points == 54 ? 1.31 : points == 36 ? 1.17 : 1.38;
    return Truncate(k * 95 / dpiX * points);
}

int WatermarkFontHeight(int nominalHeight, int dpiY) {
    int y = Truncate(nominalHeight * static_cast<double>(dpiY) / 72 + 0.5);
    return -Truncate(std::abs(y) / 10.0 + 0.5);
}

int WatermarkEscapement(int angle) {
    if (angle < 0)
        angle += 360;
    return ((angle * 10) % 3600 + 3600) % 3600;
}

COLORREF DarknessColor(int darkness) {
    switch (darkness) {
    case 0:
        return RGB(192, 192, 192);
    case 1:
        return RGB(144, 144, 144);
    case 2:
        return RGB(96, 96, 96);
    case 3:
        return RGB(48, 48, 48);
    default:
        return RGB(0, 0, 0);
    }
}

COLORREF GrayColor(COLORREF color) {
    int gray = (GetRValue(color) + GetGValue(color) + GetBValue(color)) / 3;
    return RGB(gray, gray, gray);
}

TextPlacement PlaceTextWatermark(const TextWatermarkShape& shape, SIZE extent, int pageWidth, int pageHeight) {
    int cx = extent.cx;
    int cy = extent.cy;
    int wx = 0;
    int wy = 0;
    // Italic glyphs lean out of the measured box.
    if (shape.italic && shape.points > 24) {
        int divisor = cx >= 10LL * pageWidth ? 100 : 14;
        wx = cx / divisor;
        wy = cy / divisor;
        cx += wx;
        cy += wy;
    }
    const double a = shape.escapement * kPi / 1800;
    const double sa = std::fabs(std::sin(a));
    const double ca = std::fabs(std::cos(a));
    const int boxWidth = Truncate(cx * ca + cy * sa);
    const int boxHeight = Truncate(cy * ca + cx * sa);
    const int top = (pageHeight - boxHeight) / 2;
    POINT start{};
    if (shape.escapement <= kRightAngle) {
        const int left = (pageWidth - boxWidth) / 2;
        start.x = left + Truncate(wy / 2.0 * sa) + Truncate(wx / 2.0 * ca);
        start.y = top + Truncate(wy / 2.0 * ca) + Truncate((cx - wx / 2.0) * sa);
    } else {
        const int right = pageWidth - (pageWidth - boxWidth) / 2;
        start.x = right + Truncate(-(wy / 2.0) * sa) - Truncate((cx - wx / 2.0) * ca);
        start.y = top + Truncate(wx / 2.0 * sa) + Truncate(wy / 2.0 * ca);
    }
    if (shape.position == 10) {
        start.x += Truncate((shape.xPercent - 50) * pageWidth * 0.01);
        start.y += Truncate((shape.yPercent - 50) * (pageHeight - boxHeight + 7) * 0.01);
    }
    return {start, {cx, cy}, {boxWidth, boxHeight}};
}

std::uint8_t GrayPixel(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return static_cast<std::uint8_t>((74 * blue + 155 * green + 27 * red) / 256);
}

const std::array<std::uint8_t, 256>& LighteningTable() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        const double scale = std::pow(255.0, 0.3125) / 255;
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(std::clamp(Truncate(std::pow(b, 0.3125) / scale), 0, 255));
        return t;
    }();
    return table;
}

std::size_t WatermarkBitsSize(long long width, long long height) {
    // Each factor is capped before multiplying, so nothing can overflow.
    if (width <= 0 || height <= 0 || width > static_cast<long long>(kMaxPreviewBitmapBytes) ||
        height > static_cast<long long>(kMaxPreviewBitmapBytes))
        return 0;
    const unsigned long long stride = (static_cast<unsigned long long>(width) * 3 + 3) / 4 * 4;
    if (stride > kMaxPreviewBitmapBytes / static_cast<unsigned long long>(height))
        return 0;
    return static_cast<std::size_t>(stride * static_cast<unsigned long long>(height));
}

std::vector<std::uint8_t> StretchWatermarkBits(const std::uint8_t* bits, int width, int height, int toWidth,
                                               int toHeight) {
    const std::size_t from = WatermarkBitsSize(width, height);
    const std::size_t to = WatermarkBitsSize(toWidth, toHeight);
    if (bits == nullptr || from == 0 || to == 0)
        return {};
    const std::size_t fromStride = from / static_cast<std::size_t>(height);
    const std::size_t toStride = to / static_cast<std::size_t>(toHeight);
    std::vector<std::uint8_t> out(to, 0);
    for (int y = 0; y < toHeight; ++y) {
        const auto sy = static_cast<std::size_t>(static_cast<long long>(y) * height / toHeight);
        for (int x = 0; x < toWidth; ++x) {
            const auto sx = static_cast<std::size_t>(static_cast<long long>(x) * width / toWidth);
            const std::uint8_t* p = bits + sy * fromStride + sx * 3;
            std::copy_n(p, 3, out.data() + static_cast<std::size_t>(y) * toStride + static_cast<std::size_t>(x) * 3);
        }
    }
    return out;
}

void GrayWatermarkBits(std::uint8_t* bits, int width, int height, bool blend) {
    const std::size_t size = WatermarkBitsSize(width, height);
    if (bits == nullptr || size == 0)
        return;
    const std::size_t stride = size / static_cast<std::size_t>(height);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* p = bits + stride * static_cast<std::size_t>(row);
        for (int x = 0; x < width; ++x, p += 3)
            p[0] = p[1] = p[2] = GrayPixel(p[0], p[1], p[2]);
    }
    if (blend) {
        const auto& table = LighteningTable();
        std::transform(bits, bits + size, bits, [&](std::uint8_t b) { return table[b]; });
    }
}
