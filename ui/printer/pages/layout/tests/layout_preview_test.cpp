// The sheet preview's picture for the layout settings.
#include <gtest/gtest.h>

#include <set>

#include "devmode/devmode_layout.h"
#include "pages/layout/layout_preview.h"
#include "working_settings.h"

namespace printprops {
namespace {

// One table row: a label that names the row on failure, the settings passed to SheetPreviewBitmap,
// and the bitmap id it must return, or kNoPicture where the preview shows nothing.
struct PreviewCase {
    const char* what;
    SheetPreviewSettings settings;
    int bitmap;
};

// Fields: orientation, MultipleUp, PageBorder, PageOrder, PosterPrint,
// PosterType, CropMarks, Rotate, MixedOrient.
const PreviewCase kCases[] = {
    {"one page portrait", {1, 1, 0, 0, 0, 0, 0, 0, 0}, 888},
    {"one page landscape", {2, 1, 0, 0, 0, 0, 0, 0, 0}, 886},
    {"one page rotated has none", {1, 1, 0, 0, 0, 0, 0, 3, 0}, kNoPicture},
    {"one page ignores mixed orientation", {2, 1, 0, 0, 0, 0, 0, 1, 1}, kNoPicture},
    {"4-up first order", {1, 4, 0, 0, 0, 0, 0, 0, 0}, 835},
    {"4-up order 2 is the first column", {1, 4, 0, 2, 0, 0, 0, 0, 0}, 835},
    {"4-up order 5", {1, 4, 0, 5, 0, 0, 0, 0, 0}, 876},
    {"9-up order 3", {1, 9, 0, 3, 0, 0, 0, 0, 0}, 800},
    {"2-up border landscape order 1", {2, 2, 1, 1, 0, 0, 0, 0, 0}, 868},
    {"poster layout order 3", {1, 22, 0, 3, 0, 0, 0, 0, 0}, 879},
    {"mixed orientation landscape", {2, 4, 0, 0, 0, 0, 0, 0, 1}, 1002},
    {"rotate 1 landscape turns", {2, 2, 0, 0, 0, 0, 0, 1, 0}, 884},
    {"rotate 2 portrait turns", {1, 9, 1, 4, 0, 0, 0, 2, 0}, 819},
    {"rotate 3 mixed portrait", {1, 9, 1, 5, 0, 0, 0, 3, 2}, 990},
    {"rotate 2 mixed landscape", {2, 2, 0, 1, 0, 0, 0, 2, 1}, 1007},
    {"poster print with crop marks", {1, 4, 0, 0, 1, 2, 1, 0, 0}, 155},
    {"poster print landscape turned", {2, 1, 0, 0, 1, 1, 0, 3, 0}, 164},
    // Values the tables have no place for show nothing.
    {"orientation 0", {0, 4, 0, 0, 0, 0, 0, 0, 0}, kNoPicture},
    {"orientation 3", {3, 1, 0, 0, 0, 0, 0, 0, 0}, kNoPicture},
    {"4-up order 1", {1, 4, 0, 1, 0, 0, 0, 0, 0}, kNoPicture},
    {"9-up order 1", {1, 9, 0, 1, 0, 0, 0, 0, 0}, kNoPicture},
    {"4-up order 6", {1, 4, 0, 6, 0, 0, 0, 0, 0}, kNoPicture},
    {"poster order 4", {1, 22, 0, 4, 0, 0, 0, 0, 0}, kNoPicture},
    {"poster order 5", {2, 22, 1, 5, 0, 0, 0, 0, 0}, kNoPicture},
    {"2-up order 2 is not listed", {1, 2, 0, 2, 0, 0, 0, 0, 0}, kNoPicture},
    {"negative order", {1, 2, 0, -1, 0, 0, 0, 0, 0}, kNoPicture},
    {"border 2", {1, 4, 2, 0, 0, 0, 0, 0, 0}, kNoPicture},
    {"rotate 4", {1, 4, 0, 0, 0, 0, 0, 4, 0}, kNoPicture},
    {"rotate -1 on the poster print", {1, 1, 0, 0, 1, 0, 0, -1, 0}, kNoPicture},
    {"crop marks 2", {1, 1, 0, 0, 1, 0, 2, 0, 0}, kNoPicture},
    {"poster type 3", {1, 1, 0, 0, 1, 3, 0, 0, 0}, kNoPicture},
};

// Every row goes through SheetPreviewBitmap. The row's label is streamed into any failure, so the
// report names the failing combination and not just the loop.
TEST(SheetPreview, ChoosesTheBitmapOfTheLayout) {
    for (const auto& c : kCases)
        EXPECT_EQ(SheetPreviewBitmap(c.settings), c.bitmap) << c.what;
}

// Every cell of the N-up table names its own picture: a mistyped cell shows
// as a repeat.
TEST(SheetPreview, EveryLayoutHasItsOwnPicture) {
    // Ids already returned. insert(...).second is false for an id seen before, so two cells that
    // share a picture fail the check.
    std::set<int> seen;
    int cells = 0;
    for (int border : {0, 1})
        for (int o : {1, 2})
            for (int rotate : {0, 3})
                for (int mixed : {0, 1})
                    for (int up : {2, 4, 9, 22})
                        for (int order : {0, 1, 2, 3, 4, 5}) {
                            // 4-up and 9-up at order 0 return the same picture as order 2 (as the
                            // 4-up rows above show). Counting both would report a false repeat.
                            if ((up == 4 || up == 9) && order == 0)
                                continue; // shown as order 2
                            // Mixed orientation: landscape with 1 (or portrait with 2).
                            SheetPreviewSettings s{o, up, border, order, 0, 0, 0, rotate, mixed ? (o == 2 ? 1 : 2) : 0};
                            const int bitmap = SheetPreviewBitmap(s);
                            // Combinations the tables have no cell for, such as 2-up order 2 or
                            // 4-up order 1, are left out of the count.
                            if (bitmap == kNoPicture)
                                continue;
                            ++cells;
                            EXPECT_TRUE(seen.insert(bitmap).second) << bitmap;
                            // Every picture id the tables hold is expected to fall between 771 and
                            // 1048 inclusive.
                            EXPECT_GE(bitmap, 771);
                            EXPECT_LE(bitmap, 1048);
                        }
    // Expects 224 pictures. That is 16 combinations of border, orientation, rotate and mixed
    // (2×2×2×2), each with 14 up/order cells: orders 0–1 at 2-up, orders 2–5 at 4-up and at 9-up,
    // and orders 0–3 for the poster layout.
    EXPECT_EQ(cells, 16 * 14);
}

// Goes through ReadSheetPreviewSettings instead of building SheetPreviewSettings directly, so this
// case also checks which device-mode fields feed each setting.
TEST(SheetPreview, ReadsTheWorkingDeviceMode) {
    printprops_test::WorkingSettings w;
    using namespace devmode;
    // Orientation is read from the public part; the layout values below come from the private
    // part.
    w.setPub(pub::dmOrientation, 2);
    w.setPriv(priv::MultipleUp, 4);
    w.setPriv(priv::PageBorder, 1);
    w.setPriv(priv::PageOrder, 3);
    w.setPriv(priv::MixedOrient, 1);
    // Landscape, border, not turned, mixed, 4-up, second order.
    EXPECT_EQ(SheetPreviewBitmap(ReadSheetPreviewSettings(w.access)), 957);
}

} // namespace
} // namespace printprops
