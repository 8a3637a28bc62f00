/*
 * Decodes one icon image from its packed bitmap bytes into per-pixel colours and a see-through
 * flag for each pixel. It halves the doubled height in a copy of the header so that
 * DecodePackedDib decodes only the colour rows. It then takes the AND mask as the last maskSize
 * bytes of the input and reads one bit per pixel from it. When the colour rows hold 4 bytes a
 * pixel and any alpha byte is non-zero, the alpha values replace the mask.
 */
#include <vector>

#include "platform/bitmap_file.h"
#include "platform/bytes.h"
#include "platform/icons.h"

namespace platform {

bool DecodeIconImage(std::span<const std::uint8_t> bytes, IconImage& image, DWORD& error) {
    // Every early false return below leaves this code; a failure inside DecodePackedDib keeps
    // whatever code that call sets.
    error = ERROR_INVALID_DATA;
    if (bytes.size() < 16)
        return false;
    // The header counts the colour rows and the mask rows together; the
    // colours alone are an ordinary packed bitmap of half that height.
    bool core = GetU32LE(bytes, 0) == 12;
    // A 12-byte core header holds unsigned 16-bit sizes at offsets 4 and 6; larger headers hold
    // signed 32-bit sizes at 4 and 8, so a negative height fails the check below.
    std::int64_t width = core ? GetU16LE(bytes, 4) : static_cast<std::int32_t>(GetU32LE(bytes, 4));
    std::int64_t doubled = core ? GetU16LE(bytes, 6) : static_cast<std::int32_t>(GetU32LE(bytes, 8));
    // The doubled height must be positive and even: 64 gives an image 32 rows high, and 63 is
    // refused.
    if (width <= 0 || width > 1024 || doubled <= 0 || doubled % 2 || doubled / 2 > 1024)
        return false;
    std::int64_t height = doubled / 2;
    std::vector<std::uint8_t> colourPart(bytes.begin(), bytes.end());
    if (core)
        PutU16LE(colourPart, 6, static_cast<std::uint16_t>(height));
    else
        PutU32LE(colourPart, 8, static_cast<std::uint32_t>(height));
    DecodedBitmap colours;
    if (!DecodePackedDib(colourPart, colours, error))
        return false;
    // The mask closes the image: one bit a pixel, set where it is see-through, rows bottom first.
    std::size_t maskStride = static_cast<std::size_t>((width + 31) / 32 * 4);
    std::size_t maskSize = maskStride * static_cast<std::size_t>(height);
    std::size_t headerSize = GetU32LE(bytes, 0);
    std::size_t paletteSize = 0;
    if (colours.bitsPerPixel <= 8) {
        std::size_t used = core ? 0 : GetU32LE(bytes, 32);
        // With no used-colour count, 4 bits a pixel means 16 entries, which is 64 bytes after an
        // info header or 48 after a core header.
        paletteSize = (used ? used : std::size_t(1) << colours.bitsPerPixel) * (core ? 3 : 4);
    }
    std::size_t colourEnd = headerSize + paletteSize + std::size_t(colours.stride) * static_cast<std::size_t>(height);
    if (colourEnd + maskSize > bytes.size()) {
        error = ERROR_INVALID_DATA;
        return false;
    }
    const std::uint8_t* mask = bytes.data() + bytes.size() - maskSize;
    IconImage out;
    out.width = static_cast<LONG>(width);
    out.height = static_cast<LONG>(height);
    out.colors.resize(static_cast<std::size_t>(width * height));
    out.clear.resize(out.colors.size());
    bool alpha = false;
    for (LONG y = 0; y < out.height; ++y) {
        const std::uint8_t* row = colours.rows.data() + std::size_t(y) * colours.stride;
        for (LONG x = 0; x < out.width; ++x) {
            std::uint32_t c = 0;
            switch (colours.bitsPerPixel) {
            case 1: case 4: case 8: {
                int bpp = colours.bitsPerPixel;
                // At 4 bits a pixel, x = 0 reads the high nibble (shift 4) and x = 1 reads the low
                // nibble (shift 0).
                int shift = 8 - bpp - (x * bpp) % 8;
                const auto& p = colours.palette[(row[x * bpp / 8] >> shift) & ((1 << bpp) - 1)];
                c = (std::uint32_t(p.red) << 16) | (std::uint32_t(p.green) << 8) | p.blue;
                break;
            }
            case 24:
                c = (std::uint32_t(row[x * 3 + 2]) << 16) | (std::uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
                break;
            default:
                c = (std::uint32_t(row[x * 4 + 2]) << 16) | (std::uint32_t(row[x * 4 + 1]) << 8) | row[x * 4];
                alpha |= row[x * 4 + 3] != 0;
                break;
            }
            std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
            out.colors[at] = c;
            // Mask rows are read in reverse, so output row y uses mask row height-1-y.
            const std::uint8_t* maskRow = mask + std::size_t(out.height - 1 - y) * maskStride;
            out.clear[at] = (maskRow[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    // Images with an alpha channel say there what shows; half-covered pixels show whole.
    if (alpha)
        for (LONG y = 0; y < out.height; ++y)
            for (LONG x = 0; x < out.width; ++x)
                out.clear[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                    colours.rows[std::size_t(y) * colours.stride + std::size_t(x) * 4 + 3] < 128;
    image = std::move(out);
    return true;
}

} // namespace platform
