#include <fstream>
#include <gtest/gtest.h>

#include "../tests/fixtures/fixture_ids.h"
#include "platform/bitmap_file.h"
#include "platform/bytes.h"
#include "platform/gdi.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

std::vector<std::uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A BMP file: file header, the given info header and palette, then pixel rows as given.
std::vector<std::uint8_t> bmp(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& palette,
                              const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.ascii("BM");
    w.u32le(0xFFFFFFF0u); // the size field lies; it is not trusted
    w.u32le(0);
    w.u32le(static_cast<std::uint32_t>(14 + header.size() + palette.size()));
    w.bytes(header);
    w.bytes(palette);
    w.bytes(pixels);
    return out;
}

std::vector<std::uint8_t> infoHeader(std::int32_t width, std::int32_t height, WORD bpp, DWORD compression = 0,
                                     DWORD colorsUsed = 0) {
    std::vector<std::uint8_t> h;
    ByteWriter w(h);
    w.u32le(40);
    w.i32le(width);
    w.i32le(height);
    w.u16le(1);
    w.u16le(bpp);
    w.u32le(compression);
    w.zeros(12);
    w.u32le(colorsUsed);
    w.u32le(0);
    return h;
}

std::vector<std::uint8_t> coreHeader(WORD width, WORD height, WORD bpp) {
    std::vector<std::uint8_t> h;
    ByteWriter w(h);
    w.u32le(12);
    w.u16le(width);
    w.u16le(height);
    w.u16le(1);
    w.u16le(bpp);
    return h;
}

TEST(BmpDecoder, HeadersAndDepthsDecodeTopDown) {
    DecodedBitmap b;
    DWORD error = 0;
    // 1 bit, 2x2, bottom-up: bottom row "10", top row "01".
    ASSERT_TRUE(DecodeBmpFile(bmp(infoHeader(2, 2, 1), {0, 0, 0, 0, 255, 255, 255, 0},
                                  {0x80, 0, 0, 0, 0x40, 0, 0, 0}),
                              b, error));
    EXPECT_EQ(b.stride, 4u);
    EXPECT_EQ(b.rows, (std::vector<std::uint8_t>{0x40, 0, 0, 0, 0x80, 0, 0, 0}));
    EXPECT_EQ(b.palette.size(), 2u);
    EXPECT_EQ(b.palette[1].red, 255);

    // 24 bits, top-down (negative height), 1x2.
    ASSERT_TRUE(DecodeBmpFile(bmp(infoHeader(1, -2, 24), {}, {1, 2, 3, 0, 4, 5, 6, 0}), b, error));
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.rows, (std::vector<std::uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));

    // OS/2 core header, 8 bits, palette of three-byte entries; the short palette is filled up.
    std::vector<std::uint8_t> pal(256 * 3, 0);
    pal[3 * 7 + 2] = 200; // colour 7: red 200
    ASSERT_TRUE(DecodeBmpFile(bmp(coreHeader(1, 1, 8), pal, {7, 0, 0, 0}), b, error));
    EXPECT_EQ(b.bitsPerPixel, 8);
    EXPECT_EQ(b.palette.size(), 256u);
    EXPECT_EQ(b.palette[7].red, 200);

    // 32 bits with bit fields in an unusual order: R in the low byte.
    auto h = infoHeader(1, 1, 32, 3);
    ByteWriter(h).u32le(0x000000FF), ByteWriter(h).u32le(0x0000FF00), ByteWriter(h).u32le(0x00FF0000);
    ASSERT_TRUE(DecodeBmpFile(bmp(h, {}, {10, 20, 30, 0}), b, error));
    EXPECT_EQ(b.rows, (std::vector<std::uint8_t>{30, 20, 10, 0})); // stored as B,G,R,X
}

TEST(BmpDecoder, LyingOrUnsupportedFilesAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        DWORD error;
    } cases[] = {
        {"pixels short of the height", bmp(infoHeader(4, 100, 24), {}, std::vector<std::uint8_t>(48)),
         ERROR_INVALID_DATA},
        {"huge width", bmp(infoHeader(0x7FFFFFFF, 0x7FFFFFFF, 32), {}, {}), ERROR_INVALID_DATA},
        {"more colours than the depth allows", bmp(infoHeader(1, 1, 1, 0, 3), std::vector<std::uint8_t>(12), {0, 0, 0, 0}),
         ERROR_INVALID_DATA},
        {"palette past the end", bmp(infoHeader(1, 1, 8), std::vector<std::uint8_t>(16), {}), ERROR_INVALID_DATA},
        {"zero width", bmp(infoHeader(0, 1, 8), {}, {}), ERROR_INVALID_DATA},
        {"16 bits", bmp(infoHeader(1, 1, 16), {}, {0, 0, 0, 0}), ERROR_NOT_SUPPORTED},
        {"run-length coded", bmp(infoHeader(1, 1, 8, 1), std::vector<std::uint8_t>(1024), {0, 0, 0, 0}),
         ERROR_NOT_SUPPORTED},
        {"header size beyond the file", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 0xFF, 0xFF, 0, 0},
         ERROR_INVALID_DATA},
        {"truncated file header", {'B', 'M', 0}, ERROR_INVALID_DATA},
    };
    for (auto& c : cases) {
        DecodedBitmap b;
        DWORD error = 0;
        EXPECT_FALSE(DecodeBmpFile(c.file, b, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    auto good = bmp(infoHeader(3, 3, 24), {}, std::vector<std::uint8_t>(36, 7));
    for (std::size_t n = 0; n < good.size(); ++n) {
        DecodedBitmap b;
        DWORD error = 0;
        EXPECT_FALSE(DecodeBmpFile({good.data(), n}, b, error)) << n;
    }
    for (auto& file : std::filesystem::directory_iterator(std::filesystem::path(ZERUV_FIXTURES) / "corpus")) {
        auto bytes = readAll(file.path());
        DecodedBitmap b;
        DWORD error = 0;
        DecodeBmpFile(bytes, b, error);
        DecodePackedDib(bytes, b, error);
    }
}

// Files the build's picture tools write: 24 bits and 8 bits with a palette,
// bottom row first, rows padded to four bytes.
TEST(BmpEncoder, BothDepthsArePinnedAndDecodeBack) {
    const std::vector<std::uint32_t> pixels{0xFF0000, 0x00FF00, 0x0000FF, 0x102030};
    const std::vector<std::uint8_t> expected24{
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                  // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,      // size, planes, depth, BI_RGB
        16, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xFF, 0, 0, 0x30, 0x20, 0x10, 0, 0,                               // bottom row
        0, 0, 0xFF, 0, 0xFF, 0, 0, 0};                                    // top row
    EXPECT_EQ(EncodeBmp24(2, 2, pixels), expected24);

    const std::vector<std::uint32_t> palette{0xFFFFFF, 0x102030};
    const std::vector<std::uint8_t> indices{0, 1, 1, 0, 0, 1};
    const std::vector<std::uint8_t> expected8{
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,
        8, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
        0xFF, 0xFF, 0xFF, 0, 0x30, 0x20, 0x10, 0,                         // palette
        0, 0, 1, 0, 0, 1, 1, 0};
    const std::vector<std::uint8_t> file8 = EncodeBmp8(3, 2, palette, indices);
    EXPECT_EQ(file8, expected8);

    DecodedBitmap decoded;
    DWORD error = 0;
    ASSERT_TRUE(DecodeBmpFile(file8, decoded, error));
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    ASSERT_GE(decoded.palette.size(), 2u);
    EXPECT_EQ(decoded.palette[1].red, 0x10);
    EXPECT_EQ(decoded.rows[0], 0); // top row first
    EXPECT_EQ(decoded.rows[1], 1);
}

TEST(LoadImage, BitmapsFromResourcesAndFiles) {
    platform_testing::TempMachine machine;
    platform_testing::InstallProgram("7306enus.dll", u"C:\\Fax\\7306enus.dll");
    HMODULE module = LoadLibraryExW(u"C:\\Fax\\7306enus.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HBITMAP fromResource = LoadBitmapW(module, MAKEINTRESOURCEW(IDB_LOGO));
    ASSERT_NE(fromResource, nullptr);
    auto decoded = LookupBitmap(fromResource);
    ASSERT_TRUE(decoded);
    // three_colours.bmp: 3x2, 4 bits; top row 0 1 2, bottom row 2 1 0; colour 2 is blue.
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->bitsPerPixel, 4);
    EXPECT_EQ(decoded->rows[0], 0x01);
    EXPECT_EQ(decoded->rows[1], 0x20);
    EXPECT_EQ(decoded->rows[4], 0x21);
    EXPECT_EQ(decoded->palette[2].blue, 255);
    EXPECT_EQ(decoded->palette[2].red, 0);

    auto file = machine.host(u"C:\\Pictures\\logo.bmp");
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(std::filesystem::path(ZERUV_FIXTURES) / "three_colours.bmp", file);
    HANDLE fromFile = LoadImageW(nullptr, u"C:\\pictures\\LOGO.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(LookupBitmap(static_cast<HBITMAP>(fromFile))->rows, decoded->rows);

    SetLastError(0xdeadbeef);
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Pictures\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(999)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    RemoveBitmap(fromResource);
    RemoveBitmap(static_cast<HBITMAP>(fromFile));
    FreeLibrary(module);
}

// A loaded bitmap selected into a memory DC draws its pixels; deleting it
// frees it.
TEST(LoadImage, ALoadedBitmapIsSelectedIntoAMemoryDc) {
    platform_testing::TempMachine machine;
    platform_testing::InstallProgram("7306enus.dll", u"C:\\Fax\\7306enus.dll");
    HMODULE module = LoadLibraryExW(u"C:\\Fax\\7306enus.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HBITMAP logo = LoadBitmapW(module, MAKEINTRESOURCEW(IDB_LOGO));
    ASSERT_NE(logo, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, logo);
    ASSERT_NE(old, nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(target, nullptr);
    HDC dest = CreateCompatibleDC(nullptr);
    HGDIOBJ oldTarget = SelectObject(dest, target);
    ASSERT_TRUE(BitBlt(dest, 0, 0, 3, 2, source, 0, 0, SRCCOPY));
    // Colour 2 (blue) is the top row's third pixel and the bottom row's first.
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[3] & 0xFFFFFF, 0x0000FFu);
    EXPECT_NE(pixels[0] & 0xFFFFFF, 0x0000FFu);
    SelectObject(dest, oldTarget);
    SelectObject(source, old);
    EXPECT_EQ(SelectObject(source, logo), old) << "selected again: the same bitmap";
    SelectObject(source, old);
    DeleteDC(dest);
    DeleteDC(source);
    DeleteObject(target);
    EXPECT_TRUE(DeleteObject(logo));
    EXPECT_FALSE(LookupBitmap(logo));
    FreeLibrary(module);
}

} // namespace
