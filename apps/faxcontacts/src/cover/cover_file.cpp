#include "cover/cover_file.h"

#include "hand_over.h"

std::vector<std::uint8_t> CoverFileBytes(const CoverPageMetrics& page, std::span<const std::uint8_t> pixels,
                                         std::size_t stride) {
    const auto width = static_cast<std::size_t>(page.width);
    const auto height = static_cast<std::size_t>(page.height);
    if (width == 0 || height == 0 || stride < width || pixels.size() < stride * (height - 1) + width)
        return {};
    std::vector<std::uint8_t> out(width * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + y * stride;
        std::uint8_t* to = out.data() + y * width;
        for (std::size_t x = 0; x < width; ++x)
            to[x] = row[x] == 255 ? 255 : 0;
    }
    return out;
}

bool WriteCoverFile(const std::u16string& path, const CoverPageMetrics& page,
                    std::span<const std::uint8_t> pixels, std::size_t stride) {
    std::vector<std::uint8_t> bytes = CoverFileBytes(page, pixels, stride);
    return !bytes.empty() && WriteWholeFile(path, bytes);
}
