// Rotate90_8BPP and GetScanlineBytes, the shared routines on page images.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/page_buffers.h"

namespace {

// The rotation as written: output line x is source column x from the bottom
// up (clockwise), or source column w-1-x from the top down.
std::vector<BYTE> Expected(const std::vector<BYTE>& src, LONG w, LONG h, bool clockwise) {
    std::vector<BYTE> out(src.size());
    for (LONG ox = 0; ox < w; ++ox) {
        for (LONG j = 0; j < h; ++j) {
            out[ox * h + j] = clockwise ? src[(h - 1 - j) * w + ox] : src[j * w + (w - 1 - ox)];
        }
    }
    return out;
}

} // namespace

TEST(Rotate90, TwoByOneBothWays) {
    BYTE cw[2] = {'a', 'b'};
    ASSERT_TRUE(Rotate90_8BPP(cw, 2, 1, TRUE));
    EXPECT_EQ(cw[0], 'a'); // a above b
    EXPECT_EQ(cw[1], 'b');
    BYTE ccw[2] = {'a', 'b'};
    ASSERT_TRUE(Rotate90_8BPP(ccw, 2, 1, FALSE));
    EXPECT_EQ(ccw[0], 'b');
    EXPECT_EQ(ccw[1], 'a');
}

TEST(Rotate90, AsymmetricImagesAcrossTileEdges) {
    // 3 x 2:  1 2 3 / 4 5 6
    std::vector<BYTE> small{1, 2, 3, 4, 5, 6};
    std::vector<BYTE> cw = small;
    ASSERT_TRUE(Rotate90_8BPP(cw.data(), 3, 2, TRUE));
    EXPECT_EQ(cw, (std::vector<BYTE>{4, 1, 5, 2, 6, 3}));
    std::vector<BYTE> ccw = small;
    ASSERT_TRUE(Rotate90_8BPP(ccw.data(), 3, 2, FALSE));
    EXPECT_EQ(ccw, (std::vector<BYTE>{3, 6, 2, 5, 1, 4}));

    for (auto [w, h] : {std::pair<LONG, LONG>{130, 67}, {64, 65}, {1, 129}}) {
        std::vector<BYTE> src(static_cast<std::size_t>(w * h));
        for (std::size_t i = 0; i < src.size(); ++i) {
            src[i] = static_cast<BYTE>(i * 7 + i / 13);
        }
        for (bool clockwise : {true, false}) {
            std::vector<BYTE> img = src;
            ASSERT_TRUE(Rotate90_8BPP(img.data(), w, h, clockwise));
            EXPECT_EQ(img, Expected(src, w, h, clockwise)) << w << "x" << h << " " << clockwise;
        }
        // A turn one way and back gives the image again.
        std::vector<BYTE> img = src;
        ASSERT_TRUE(Rotate90_8BPP(img.data(), w, h, TRUE));
        ASSERT_TRUE(Rotate90_8BPP(img.data(), h, w, FALSE));
        EXPECT_EQ(img, src);
    }
}

TEST(Rotate90, RandomImagesOfEverySmallSizeMatchTheReference) {
    // Odd sizes exercise the partial blocks and tiles at every edge; the large
    // one has whole tiles and a ragged edge both ways.
    std::mt19937 random(14);
    auto check = [&](LONG w, LONG h) {
        std::vector<BYTE> src(static_cast<std::size_t>(w * h));
        for (BYTE& b : src) {
            b = static_cast<BYTE>(random());
        }
        for (bool clockwise : {true, false}) {
            std::vector<BYTE> img = src;
            ASSERT_TRUE(Rotate90_8BPP(img.data(), w, h, clockwise));
            ASSERT_EQ(img, Expected(src, w, h, clockwise)) << w << "x" << h << " " << clockwise;
        }
    };
    for (LONG w = 1; w <= 40; ++w) {
        for (LONG h = 1; h <= 40; ++h) {
            check(w, h);
        }
    }
    check(333, 200);
    check(200, 333);
}

TEST(Rotate90, PageSizedImagesTurnedBySeveralThreadsMatchTheReference) {
    // Large enough to be shared between threads; the width leaves a ragged
    // last band of columns.
    std::mt19937 random(90);
    for (auto [w, h] : {std::pair<LONG, LONG>{2100, 2050}, {1500, 3001}}) {
        std::vector<BYTE> src(static_cast<std::size_t>(w) * h);
        for (BYTE& b : src) {
            b = static_cast<BYTE>(random());
        }
        for (bool clockwise : {true, false}) {
            std::vector<BYTE> img = src;
            ASSERT_TRUE(Rotate90_8BPP(img.data(), w, h, clockwise));
            ASSERT_TRUE(img == Expected(src, w, h, clockwise)) << w << "x" << h << " " << clockwise;
        }
    }
}

TEST(Rotate90, RefusesBadInput) {
    BYTE b[4] = {};
    EXPECT_FALSE(Rotate90_8BPP(nullptr, 2, 2, TRUE));
    EXPECT_FALSE(Rotate90_8BPP(b, 0, 2, TRUE));
    EXPECT_FALSE(Rotate90_8BPP(b, 2, -1, FALSE));
}

TEST(ScanlineBytes, ByFormat) {
    EXPECT_EQ(GetScanlineBytes(64, 1), 8u);
    EXPECT_EQ(GetScanlineBytes(10, 5), 30u);
    EXPECT_EQ(GetScanlineBytes(10, 3), 10u);
}
