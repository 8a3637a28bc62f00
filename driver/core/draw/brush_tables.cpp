#include "draw/brush_tables.h"

// The rows are kept as the device has always printed them, including row 13
// of the forward diagonal (FBFB) and row 1 of the backward diagonal (FDFD).
const std::uint16_t kStandardHatches[6][16] = {
    // horizontal
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
     0xFFFF, 0xFFFF},
    // vertical
    {0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F,
     0xFF7F, 0xFF7F},
    // forward diagonal
    {0x7FFF, 0xBFFF, 0xDFFF, 0xEFFF, 0xF7FF, 0xFBFF, 0xFDFF, 0xFEFF, 0xFF7F, 0xFFBF, 0xFFDF, 0xFFEF, 0xFFF7, 0xFBFB,
     0xFFFD, 0xFFFE},
    // backward diagonal
    {0xFFFE, 0xFDFD, 0xFFFB, 0xFFF7, 0xFFEF, 0xFFDF, 0xFFBF, 0xFF7F, 0xFEFF, 0xFDFF, 0xFBFF, 0xF7FF, 0xEFFF, 0xDFFF,
     0xBFFF, 0x7FFF},
    // cross
    {0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0x0000, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F,
     0xFF7F, 0xFF7F},
    // diagonal cross
    {0x7FFE, 0xBFFD, 0xDFFB, 0xEFF7, 0xF7EF, 0xFBDF, 0xFDBF, 0xFE7F, 0xFE7F, 0xFDBF, 0xFBDF, 0xF7EF, 0xEFF7, 0xDFFB,
     0xBFFD, 0x7FFE},
};

const std::uint8_t kBrushDither[16][16] = {
    {28, 93, 221, 253, 245, 213, 85, 21, 27, 95, 223, 255, 247, 215, 87, 23},
    {76, 125, 157, 205, 197, 149, 117, 67, 75, 127, 159, 207, 199, 151, 119, 68},
    {188, 140, 109, 61, 53, 101, 131, 179, 187, 139, 111, 63, 55, 103, 132, 180},
    {236, 172, 44, 13, 3, 35, 163, 227, 235, 171, 43, 15, 4, 36, 164, 228},
    {244, 212, 84, 20, 32, 91, 219, 251, 243, 211, 83, 19, 30, 92, 220, 252},
    {196, 148, 116, 72, 80, 123, 155, 203, 195, 147, 115, 70, 78, 124, 156, 204},
    {52, 100, 136, 184, 192, 144, 107, 59, 51, 99, 134, 182, 190, 142, 108, 60},
    {8, 40, 168, 232, 240, 176, 48, 11, 6, 38, 166, 230, 238, 174, 46, 12},
    {25, 96, 224, 255, 248, 216, 88, 24, 26, 94, 222, 254, 246, 214, 86, 22},
    {73, 128, 160, 208, 200, 152, 120, 66, 74, 126, 158, 206, 198, 150, 118, 65},
    {185, 137, 112, 64, 56, 104, 130, 178, 186, 138, 110, 62, 54, 102, 129, 177},
    {233, 169, 41, 16, 2, 34, 162, 226, 234, 170, 42, 14, 1, 33, 161, 225},
    {241, 209, 81, 17, 29, 90, 218, 250, 242, 210, 82, 18, 31, 89, 217, 249},
    {193, 145, 113, 69, 77, 122, 154, 202, 194, 146, 114, 71, 79, 121, 153, 201},
    {49, 97, 133, 181, 189, 141, 106, 58, 50, 98, 135, 183, 191, 143, 105, 57},
    {5, 37, 165, 229, 237, 173, 45, 10, 7, 39, 167, 231, 239, 175, 47, 9},
};

namespace {

// Black at columns c-1, c and c+1 (modulo 32) of an otherwise white row.
std::uint32_t ThreeBlack(int c) {
    std::uint32_t black = 0;
    for (int d = -1; d <= 1; ++d) {
        int col = ((c + d) % 32 + 32) % 32;
        black |= 0x80000000u >> col;
    }
    return ~black;
}

} // namespace

std::uint32_t WideDiagonalRow(int n, int r) {
    std::uint32_t forward = ThreeBlack(r);
    std::uint32_t backward = ThreeBlack(31 - r);
    switch (n) {
    case 0: return forward;
    case 1: return backward;
    default: return forward & backward;
    }
}
