// The driver's default device mode written out by literal offsets: the
// reference every producer of the default device mode is compared with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

using Image = std::vector<std::uint8_t>;

inline void Put16(Image& b, std::size_t off, unsigned v) {
    b[off] = v & 0xFF;
    b[off + 1] = (v >> 8) & 0xFF;
}
inline void Put32(Image& b, std::size_t off, unsigned v) {
    Put16(b, off, v & 0xFFFF);
    Put16(b, off + 2, v >> 16);
}
inline void PutText(Image& b, std::size_t off, const std::string& ascii) {
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        Put16(b, off + i * 2, static_cast<unsigned char>(ascii[i]));
    }
}

// The golden record, written out by literal offsets.
inline Image Golden(bool metric, const std::string& noWatermarkName = "(none)") {
    Image b(5064, 0);
    PutText(b, 0, "ZE-RUV Printer");
    Put16(b, 64, 0x401);
    Put16(b, 66, 0x600);
    Put16(b, 68, 220);
    Put16(b, 70, 4844);
    // Every field the driver takes but the width and length, which the
    // listed paper says by its number.
    Put32(b, 72, 0xBF13);
    Put16(b, 76, 1);
    Put16(b, 78, metric ? 9 : 1);
    Put16(b, 80, metric ? 2970 : 2794);
    Put16(b, 82, metric ? 2100 : 2159);
    Put16(b, 84, 100);
    Put16(b, 86, 1);
    Put16(b, 88, 7);
    Put16(b, 90, 600);
    Put16(b, 92, 1);
    Put16(b, 94, 1);
    Put16(b, 96, 600);
    Put16(b, 98, 1);
    PutText(b, 102, metric ? "A4" : "Letter");
    Put32(b, 196, 1);
    const std::size_t p = 220;
    PutText(b, p + 0, "PRIV");
    Put16(b, p + 4, 1);
    Put16(b, p + 6, 1);
    Put32(b, p + 276, 100);
    Put16(b, p + 280, 1);
    Put16(b, p + 300, 1);
    Put16(b, p + 322, 1);
    PutText(b, p + 336, "Default Settings");
    Put16(b, p + 848, 26);
    Put16(b, p + 914, 1);
    Put16(b, p + 916, 3);
    Put16(b, p + 1952, 1);
    Put16(b, p + 1956, 100);
    const std::size_t w = p + 1960;
    PutText(b, w + 4, noWatermarkName);
    PutText(b, w + 200, "Times New Roman");
    Put16(b, w + 784, 54);
    Put16(b, w + 796, 100);
    Put16(b, w + 798, 5);
    Put16(b, w + 810, 50);
    Put16(b, w + 812, 50);
    Put16(b, w + 814, 1);
    PutText(b, p + 3302, "Times New Roman");
    Put16(b, p + 3366, 9);
    Put16(b, p + 3368, 1);
    for (int i = 0; i < 20; ++i) {
        std::size_t e = p + 3404 + i * 72;
        Put16(b, e, 4960);
        Put16(b, e + 2, 7015);
        PutText(b, e + 4, "Custom " + std::to_string(i + 1));
    }
    // "PRIV" as written by PutText spreads over 8 bytes; the signature is 4.
    b[p + 0] = 'P';
    b[p + 1] = 'R';
    b[p + 2] = 'I';
    b[p + 3] = 'V';
    Put16(b, p + 4, 1);
    Put16(b, p + 6, 1);
    return b;
}

} // namespace golden
