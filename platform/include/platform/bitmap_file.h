// Device-independent bitmaps read from BMP files and bitmap resources:
// Windows (BITMAPINFOHEADER and its V4/V5 forms) and OS/2 (1.x core and 2.x)
// headers, 1, 4, 8, 24 and 32 bits per pixel, uncompressed (32 bits also
// with bit fields). Decoded into a plain form the GDI family adopts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/win_errors.h"
#include "platform/win_types.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_LOADFROMFILE 0x00000010
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// `name` is a resource of `module`, or with LR_LOADFROMFILE a file path.
// Bitmaps keep their own size: a width or height other than 0 is not
// supported. Icons (a module's, or with a null module the stock ones) come
// at `cx` by `cy`, the standard size for 0.
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);

namespace platform {

// LoadImageW's bitmaps.
HBITMAP LoadBitmapImage(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags);

struct PaletteColor {
    BYTE blue = 0, green = 0, red = 0, reserved = 0;
};

struct DecodedBitmap {
    LONG width = 0;
    LONG height = 0;         // rows, always positive
    WORD bitsPerPixel = 0;   // 1, 4, 8 (palette), 24 (B,G,R), 32 (B,G,R,X)
    std::vector<PaletteColor> palette;
    DWORD stride = 0;        // bytes per row, a multiple of 4
    std::vector<std::uint8_t> rows; // top row first
};

// A BMP file (with its 14-byte file header). ERROR_INVALID_DATA for a
// truncated or lying file, ERROR_NOT_SUPPORTED for compressed forms.
bool DecodeBmpFile(std::span<const std::uint8_t> bytes, DecodedBitmap& bitmap, DWORD& error);
// A packed bitmap as a resource holds it: header, palette, pixels.
bool DecodePackedDib(std::span<const std::uint8_t> bytes, DecodedBitmap& bitmap, DWORD& error);

// Where a BMP file's rows lie and how they decode, for reading them one at a
// time: its header and palette decoded, its pixels not read.
struct BmpLayout {
    LONG width = 0;
    LONG height = 0;         // rows, always positive
    WORD bitsPerPixel = 0;   // as DecodedBitmap's
    std::vector<PaletteColor> palette;
    DWORD stride = 0;        // bytes per stored row, a multiple of 4
    std::uint64_t pixelsAt = 0; // file offset of the first stored row
    bool bottomUp = true;    // the bottom row stored first
    bool bitFields = false;  // 32-bit pixels by masks (red, green, blue)
    DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    // The stored row that is row y from the top.
    LONG StoredRow(LONG y) const { return bottomUp ? height - 1 - y : y; }
};
// The layout of a BMP file of `fileSize` bytes from its first bytes, which
// must hold its headers and palette; the rows must lie within the file.
// Errors as DecodeBmpFile's.
bool DecodeBmpLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize, BmpLayout& layout, DWORD& error);
// One stored row (`stride` bytes) as a row of DecodedBitmap.
void DecodeBmpRow(const BmpLayout& layout, const std::uint8_t* stored, std::uint8_t* row);
// A 24-bit bottom-up BMP file (96 dpi) of `pixels`: 0xRRGGBB, top row first,
// width x height of them.
std::vector<std::uint8_t> EncodeBmp24(int width, int height, std::span<const std::uint32_t> pixels);
// The same with 8 bits per pixel: `indices` into `palette` (0xRRGGBB, at
// most 256 colours).
std::vector<std::uint8_t> EncodeBmp8(int width, int height, std::span<const std::uint32_t> palette,
                                     std::span<const std::uint8_t> indices);

// Bitmap handles until the GDI family takes them over.
HBITMAP InsertBitmap(std::shared_ptr<DecodedBitmap> bitmap);
std::shared_ptr<DecodedBitmap> LookupBitmap(HBITMAP bitmap);
bool RemoveBitmap(HBITMAP bitmap);

} // namespace platform
