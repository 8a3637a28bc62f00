// The watermark's arithmetic and the bitmap path rule.
#include "printer/watermark.h"

#include <gtest/gtest.h>

TEST(WatermarkBlend, DarknessPercentGivesTheTextGray)
{
    // Darkness indexes 0, 1, 2, 3, 4 map to 10, 30, 50, 70, 90 percent.
    const std::pair<int, int> cases[] = {{10, 229}, {30, 178}, {50, 127}, {70, 76}, {90, 25}};
    for (auto [percent, gray] : cases) EXPECT_EQ(TextWatermarkGray(percent), gray) << percent;
}

TEST(WatermarkBlend, ExamplesOfTheTextWeight)
{
    struct Case {
        BYTE q, m;
        bool blend;
        BYTE want;
    } cases[] = {
        {255, 127, true, 127}, // white paper takes the watermark
        {100, 127, true, 126}, // 100 + 40 x 256 / 383
        {230, 127, true, 246}, // 230 + 25 x 256 / 383
        {0, 127, true, 0},     // black stays black
        {100, 255, true, 100}, // outside the watermark
        {100, 127, false, 100},
        {255, 127, false, 127},
    };
    for (const Case& c : cases) EXPECT_EQ(BlendPixel(c.q, c.m, kTextWeight, c.blend), c.want) << int(c.q);
}

TEST(WatermarkBlend, RulesOverARow)
{
    const BYTE mask[] = {0, 0, 0, 255, 127};
    BYTE page[] = {255, 100, 0, 100, 60};
    BlendWatermark(page, mask, 5, BlendRule::Text, 50);
    EXPECT_EQ(std::vector<BYTE>(page, page + 5), (std::vector<BYTE>{127, 126, 0, 100, 86}));

    BYTE bitmap[] = {255, 100, 0, 100, 60};
    BlendWatermark(bitmap, mask, 5, BlendRule::BitmapBlend, 0);
    // Weight 200: 100 > 55 lifts by (255 - 100) x 383 / 383; 60 by 195 x 256 / 383.
    EXPECT_EQ(std::vector<BYTE>(bitmap, bitmap + 5), (std::vector<BYTE>{0, 255, 0, 100, 190}));

    BYTE cover[] = {255, 100, 0, 100, 255};
    BlendWatermark(cover, mask, 5, BlendRule::BitmapCover, 0);
    EXPECT_EQ(std::vector<BYTE>(cover, cover + 5), (std::vector<BYTE>{0, 100, 0, 100, 127}));
}

TEST(WatermarkPath, OnlyPlainDrivePathsAreOpened)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"C:\\Users\\me\\logo.bmp", true},
        {u"d:/pictures/logo.bmp", true},
        {u"\\\\server\\share\\logo.bmp", false},
        {u"//server/share/logo.bmp", false},
        {u"\\\\.\\C:\\logo.bmp", false},
        {u"\\\\?\\C:\\logo.bmp", false},
        {u"C:\\NUL", false},
        {u"C:\\dir\\com1.bmp", false},
        {u"C:\\dir\\LPT9", false},
        {u"C:\\logo.bmp:stream", false},
        {u"logo.bmp", false},
        {u"\\logo.bmp", false},
        {u"", false},
    };
    for (auto [path, allowed] : cases)
        EXPECT_EQ(IsAllowedWatermarkPath(path), allowed) << std::string(path, path + std::char_traits<char16_t>::length(path));
}
