// Page conversion on buffers: placing, halving, sharpening and halftoning.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "convert/fax_convert.h"
#include "convert/fax_image_ops.h"
#include "devdata/fax_tables.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Page {
    DWORD width, height, faxHeight;
};

Page A4(int res) {
    const auto& size = faxtables::kFaxPageSizes[0][res];
    return {static_cast<DWORD>(size.width), static_cast<DWORD>(faxtables::FaxGrayPageHeight(0, res)),
            static_cast<DWORD>(size.height)};
}

Bytes Convert(const Bytes& gray, const Page& p, int res) {
    FaxScratch scratch;
    EXPECT_TRUE(ConvertGrayPage(gray.data(), p.width, p.height, res, p.width, p.faxHeight, scratch));
    EXPECT_EQ(scratch.fax.size, std::size_t{p.width} / 8 * p.faxHeight);
    return Bytes(scratch.fax.view().begin(), scratch.fax.view().end());
}

} // namespace

TEST(FaxConvert, WhitePageGivesNoBlackBitsAtEveryResolution) {
    for (int res = 0; res < 4; ++res) {
        SCOPED_TRACE(res);
        Page p = A4(res);
        Bytes fax = Convert(Bytes(std::size_t{p.width} * p.height, 255), p, res);
        EXPECT_TRUE(std::all_of(fax.begin(), fax.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(FaxConvert, BlackPageIsAllBlack) {
    for (int res = 0; res < 4; ++res) {
        SCOPED_TRACE(res);
        Page p = A4(res);
        Bytes fax = Convert(Bytes(std::size_t{p.width} * p.height, 0), p, res);
        std::size_t rowBytes = p.width / 8;
        // Superfine: 2338 gray rows give 4676 of the 4677 fax rows; the last stays white.
        std::size_t blackRows = res == 2 ? 2 * std::size_t{p.height} : p.faxHeight;
        EXPECT_EQ(res == 2 ? 4676u : p.faxHeight, blackRows);
        auto split = fax.begin() + static_cast<std::ptrdiff_t>(blackRows * rowBytes);
        EXPECT_TRUE(std::all_of(fax.begin(), split, [](std::uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::all_of(split, fax.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(FaxConvert, PageOfAnotherSizeIsRefused) {
    Page p = A4(1);
    Bytes gray(std::size_t{p.width} * p.height, 255);
    FaxScratch fax;
    EXPECT_FALSE(ConvertGrayPage(gray.data(), p.width, p.height - 1, 1, p.width, p.faxHeight, fax));
    EXPECT_FALSE(ConvertGrayPage(gray.data(), p.width - 8, p.height, 1, p.width, p.faxHeight, fax));
    EXPECT_FALSE(ConvertGrayPage(nullptr, p.width, p.height, 1, p.width, p.faxHeight, fax));
}

TEST(FaxConvert, HalvingAveragesRowPairs) {
    // 4 x 7: a black line on odd row 3 (paired with row 2), row 6 unpaired.
    Bytes src(4 * 7, 255);
    std::fill_n(src.begin() + 4 * 3, 4, 0);
    std::fill_n(src.begin() + 4 * 5, 4, 100);
    std::fill_n(src.begin() + 4 * 6, 4, 50);
    Bytes out(4 * 4, 1);
    ASSERT_TRUE(Scale200x100(src.data(), 4, 7, out.data()));
    EXPECT_EQ(out, (Bytes{255, 255, 255, 255, 127, 127, 127, 127, 177, 177, 177, 177, 75, 75, 75, 75}));
}

TEST(FaxConvert, LineOnAnOddRowSurvivesStandardResolution) {
    Page p = A4(0);
    Bytes gray(std::size_t{p.width} * p.height, 255);
    const std::size_t grayRow = 201; // odd: halved into fax row 100 as mid gray
    std::fill_n(gray.begin() + static_cast<std::ptrdiff_t>(grayRow * p.width), p.width, 0);
    Bytes fax = Convert(gray, p, 0);
    std::size_t rowBytes = p.width / 8;
    for (std::size_t y = 0; y < p.faxHeight; ++y) {
        const std::uint8_t* row = fax.data() + y * rowBytes;
        // The two-pixel border keeps the unsharpened gray; the rest is black.
        bool black = std::all_of(row + 1, row + rowBytes - 1, [](std::uint8_t b) { return b == 0xFF; });
        bool white = std::all_of(row, row + rowBytes, [](std::uint8_t b) { return b == 0; });
        ASSERT_TRUE(y == 100 ? black : white) << "row " << y;
    }
}

TEST(FaxConvert, SharpeningKeepsFlatGrayWhitensNearWhiteAndKeepsTheBorder) {
    const std::size_t w = 9, h = 7;
    for (auto [value, inside] : {std::pair{128, 128}, std::pair{250, 255}, std::pair{246, 255}, std::pair{245, 245}}) {
        Bytes src(w * h, static_cast<std::uint8_t>(value)), out(w * h);
        for (auto sharpen : {&sharpenImage<kSharpenStandard>, &sharpenImage<kSharpenSuperfine>}) {
            sharpen(src.data(), out.data(), w, h);
            for (std::size_t y = 0; y < h; ++y) {
                for (std::size_t x = 0; x < w; ++x) {
                    bool border = x < 2 || y < 2 || x + 2 >= w || y + 2 >= h;
                    ASSERT_EQ(out[y * w + x], border ? value : inside) << value << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(FaxConvert, SharpeningKernelsOnOnePoint) {
    // A dark point on gray: the centre weight minus its diagonal neighbours.
    const std::size_t w = 9, h = 9;
    Bytes src(w * h, 100), out(w * h);
    src[4 * w + 4] = 20;
    src[3 * w + 3] = 10;
    sharpenImage<kSharpenSuperfine>(src.data(), out.data(), w, h);
    EXPECT_EQ(out[4 * w + 4], 0);                 // 5*20 - (10+100+100+100) < 0
    EXPECT_EQ(out[3 * w + 3], 0);                 // 5*10 - (3*100 + 20) < 0
    EXPECT_EQ(out[4 * w + 6], 100);               // too far for the superfine kernel
    sharpenImage<kSharpenStandard>(src.data(), out.data(), w, h);
    EXPECT_EQ(out[5 * w + 5], 255);               // 9*100 - (20 + 6*100 + 10) = 270, clamped
    EXPECT_EQ(out[6 * w + 6], 180);              // 9*100 - (7*100 + 20)
}

TEST(FaxConvert, ThresholdHalftonePins) {
    // Row 0 starts 38 139, row 1 starts 186: black when the pixel is below.
    const std::size_t w = 16;
    Bytes src(w * 2, 255);
    src[0] = 37;
    src[1] = 139;
    src[w] = 185;
    src[w + 1] = 79;
    Bytes fax(2 * 2, 0xAA);
    FaxHalftone(src.data(), w, 2, fax.data(), 2, 1);
    EXPECT_EQ(fax, (Bytes{0x80, 0x00, 0x80, 0x00}));
}

TEST(FaxConvert, TwoLineHalftoneLevels) {
    // Column 0 of row 0 has matrix value 0, so darkness = 255 - pixel.
    struct Case {
        std::uint8_t pixel;
        bool top, bottom;
    } cases[] = {
        {0, true, true},     {207, true, true},    {208, false, true}, {236, false, true},
        {237, true, false},  {250, true, false},   {251, false, false}, {255, false, false},
    };
    for (const Case& c : cases) {
        Bytes src(8, 255);
        src[0] = c.pixel;
        Bytes fax(2, 0xAA);
        FaxHalftone(src.data(), 8, 1, fax.data(), 2, 2);
        EXPECT_EQ(fax[0], c.top ? 0x80 : 0) << int(c.pixel);
        EXPECT_EQ(fax[1], c.bottom ? 0x80 : 0) << int(c.pixel);
    }
}

TEST(FaxConvert, SheetPlacedCentredAndCutToThePage) {
    Bytes page(8 * 6, 7);
    Bytes sheet(4 * 2, 0);
    GenerateDestGrayImg(sheet.data(), 4, 2, page.data(), 8, 6);
    for (std::size_t y = 0; y < 6; ++y) {
        for (std::size_t x = 0; x < 8; ++x) {
            bool inside = y >= 2 && y < 4 && x >= 2 && x < 6;
            ASSERT_EQ(page[y * 8 + x], inside ? 0 : 255) << x << "," << y;
        }
    }
    // A sheet wider and taller than the page starts at 0 and is cut.
    Bytes big(10 * 8);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<std::uint8_t>(i);
    }
    GenerateDestGrayImg(big.data(), 10, 8, page.data(), 8, 6);
    for (std::size_t y = 0; y < 6; ++y) {
        for (std::size_t x = 0; x < 8; ++x) {
            ASSERT_EQ(page[y * 8 + x], big[y * 10 + x]);
        }
    }
}
