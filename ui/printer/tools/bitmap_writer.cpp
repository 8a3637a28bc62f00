#include "bitmap_writer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

#include "palette_reduction.h"
#include "platform/bitmap_file.h"

namespace picture_art {

bool WriteBitmap8(const Canvas& canvas, const std::string& path, const char* tool, bool mirrored) {
    if (!canvas.ok()) {
        std::cerr << tool << ": cannot draw " << path << "\n";
        return false;
    }
    std::vector<std::uint32_t> pixels = canvas.Pixels();
    if (mirrored)
        for (auto row = pixels.begin(); row != pixels.end(); row += canvas.width())
            std::reverse(row, row + canvas.width());
    const IndexedPicture indexed = ReduceColours(pixels);
    const std::vector<std::uint8_t> bmp =
        platform::EncodeBmp8(canvas.width(), canvas.height(), indexed.palette, indexed.indices);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    if (!out)
        std::cerr << tool << ": cannot write " << path << "\n";
    return static_cast<bool>(out);
}

} // namespace picture_art
