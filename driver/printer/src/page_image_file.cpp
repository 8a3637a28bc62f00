#include "printer/stream_walker.h"

#include <fstream>

bool WritePageImage(const std::string& path, const DecodedPage& page, DWORD bitsPerPixel)
{
    const size_t lineBytes = (static_cast<size_t>(page.width) + 7) / 8;
    if (page.bits.size() < lineBytes * page.height || (bitsPerPixel != 1 && bitsPerPixel != 2)) return false;
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    if (bitsPerPixel == 1) {
        // PBM's raw form has the same bit order and the same 1 = black.
        out << "P4\n" << page.width << ' ' << page.height << '\n';
        out.write(reinterpret_cast<const char*>(page.bits.data()), static_cast<std::streamsize>(lineBytes * page.height));
    } else {
        const DWORD pixels = page.width / 2;
        out << "P5\n" << pixels << ' ' << page.height << "\n3\n";
        std::string line(pixels, '\0');
        for (DWORD y = 0; y < page.height; ++y) {
            const BYTE* bits = page.bits.data() + y * lineBytes;
            for (DWORD x = 0; x < pixels; ++x) {
                const int code = (bits[x / 4] >> (6 - 2 * (x % 4))) & 3;
                line[x] = static_cast<char>(3 - code); // code 3 is the darkest
            }
            out.write(line.data(), static_cast<std::streamsize>(pixels));
        }
    }
    return static_cast<bool>(out.flush());
}
