// The installer's bitmap library as the wizard loads it: every picture is
// there at the size its page shows it, and is a picture, not a flat fill or
// a number standing in for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>

#include "platform/bitmap_file.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace {

struct Expected {
    UINT id;
    LONG width, height;
    const char* what;
};
const Expected kPictures[] = {
    {144, 42, 42, "wired network icon"},   {145, 42, 42, "USB icon"},
    {146, 42, 42, "wireless icon"},        {12010, 42, 42, "one-step wireless icon"},
    {147, 553, 320, "install pages' background"}, {148, 557, 523, "main page's background"},
    {153, 553, 427, "licence and list pages' background"},
    {149, 110, 32, "button normal"},       {150, 110, 32, "button pressed"},
    {151, 110, 32, "button under the mouse"}, {152, 110, 32, "button disabled"},
};

// 0xRRGGBB of every pixel.
std::vector<std::uint32_t> Pixels(const platform::DecodedBitmap& bitmap) {
    std::vector<std::uint32_t> pixels;
    for (LONG y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* row = bitmap.rows.data() + static_cast<std::size_t>(y) * bitmap.stride;
        for (LONG x = 0; x < bitmap.width; ++x) {
            if (bitmap.bitsPerPixel == 8) {
                const platform::PaletteColor c = bitmap.palette.at(row[x]);
                pixels.push_back(std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue);
            } else {
                const std::uint8_t* p = row + x * (bitmap.bitsPerPixel / 8);
                pixels.push_back(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
            }
        }
    }
    return pixels;
}

std::uint32_t MeanColour(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t r = 0, g = 0, b = 0;
    for (std::uint32_t p : pixels) {
        r += p >> 16;
        g += (p >> 8) & 0xFF;
        b += p & 0xFF;
    }
    const std::uint64_t n = pixels.size();
    return static_cast<std::uint32_t>(r / n << 16 | g / n << 8 | b / n);
}

class BitmapLibraryTest : public ::testing::Test {
protected:
    BitmapLibraryTest() {
        platform_testing::InstallProgram("Bmprcx64.dll", u"C:\\Setup\\Bmprcx64.dll");
        module = LoadLibraryW(u"C:\\Setup\\Bmprcx64.dll");
    }
    ~BitmapLibraryTest() override {
        if (module)
            FreeLibrary(module);
    }

    bool Decode(UINT id, platform::DecodedBitmap& bitmap) {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
        if (!found)
            return false;
        const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
        DWORD error = 0;
        return platform::DecodePackedDib(std::span(bytes, SizeofResource(module, found)), bitmap, error);
    }

    platform_testing::TempMachine machine;
    HMODULE module = nullptr;
};

TEST_F(BitmapLibraryTest, EachPictureIsDrawnAtItsShownSize) {
    ASSERT_NE(module, nullptr);
    std::map<UINT, std::uint32_t> means;
    for (const Expected& picture : kPictures) {
        SCOPED_TRACE(picture.what);
        platform::DecodedBitmap bitmap;
        ASSERT_TRUE(Decode(picture.id, bitmap)) << picture.id;
        EXPECT_EQ(bitmap.width, picture.width);
        EXPECT_EQ(bitmap.height, picture.height);
        const std::vector<std::uint32_t> pixels = Pixels(bitmap);
        std::map<std::uint32_t, std::size_t> counts;
        for (std::uint32_t p : pixels)
            ++counts[p];
        std::size_t most = 0;
        for (const auto& [colour, count] : counts)
            most = std::max(most, count);
        // A placeholder held three colours: its background, border and figures.
        EXPECT_GE(counts.size(), 12u);
        EXPECT_LT(most * 2, pixels.size()) << "mostly one colour";
        means[picture.id] = MeanColour(pixels);
    }
    // The skinned button shows which state it is in.
    for (UINT a : {149u, 150u, 151u, 152u})
        for (UINT b : {149u, 150u, 151u, 152u})
            if (a < b)
                EXPECT_NE(means[a], means[b]) << a << " and " << b;
}

} // namespace
