// N-up sheets end to end: every page order the device mode accepts, with 2,
// 4 and 9 pages per sheet, both orientations, with and without borders,
// printed through GDI and the sheets decoded from the spool file.
#include "print_road_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace print_road;
using namespace devmode;

namespace {

struct Layout {
    int rows, columns;
    std::vector<int> index; // storage index of the sub-page in each cell, row by row
};

// Where each stored page goes on a sheet, for the order the sheet uses and
// whether its first page was portrait.
Layout Expected(int order, int perSheet, bool portrait)
{
    if (perSheet == 2) {
        const bool firstOnTop = (order == 2) == portrait;
        return {2, 1, firstOnTop ? std::vector<int>{0, 1} : std::vector<int>{1, 0}};
    }
    static const std::vector<int> kFour[4][2] = {
        {{0, 1, 2, 3}, {1, 3, 0, 2}},
        {{0, 2, 1, 3}, {2, 3, 0, 1}},
        {{1, 0, 3, 2}, {0, 2, 1, 3}},
        {{2, 0, 3, 1}, {0, 1, 2, 3}},
    };
    static const std::vector<int> kNine[4][2] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {2, 5, 8, 1, 4, 7, 0, 3, 6}},
        {{0, 3, 6, 1, 4, 7, 2, 5, 8}, {6, 7, 8, 3, 4, 5, 0, 1, 2}},
        {{2, 1, 0, 5, 4, 3, 8, 7, 6}, {0, 3, 6, 1, 4, 7, 2, 5, 8}},
        {{6, 3, 0, 7, 4, 1, 8, 5, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    const int side = portrait ? 0 : 1;
    if (perSheet == 4) return {2, 2, kFour[order - 3][side]};
    return {3, 3, kNine[order - 3][side]};
}

// The order a sheet of `perSheet` pages uses for a PageOrder: its own orders
// as given, the other count's orders as the default order of this count.
int SheetOrder(int pageOrder, int perSheet)
{
    const int order = pageOrder + 1;
    if (perSheet == 2) return order == 2 ? 2 : 1;
    return order >= 3 ? order : 3;
}

// Page k: a black square in its middle, larger for each later page.
void SquarePage(HDC dc, int width, int height, int page)
{
    const int side = std::min(width, height) * (page + 2) / 24;
    FillGray(dc, (width - side) / 2, (height - side) / 2, side, side, 0);
}

class NupRoad : public ::testing::TestWithParam<int> {
protected:
    PrintRenderMachine machine;
};

TEST_P(NupRoad, EveryOrderOrientationAndBorderPlacesEachPageInItsCell)
{
    const int perSheet = GetParam();
    for (std::int16_t pageOrder = 0; pageOrder <= 5; ++pageOrder)
        for (std::int16_t orientation : {1, 2})
            for (std::int16_t border : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "PageOrder " << pageOrder << ", " << perSheet << " per sheet, orientation "
                                                << orientation << ", border " << border);
                PrinterDevmode dm = SmallDevmode(orientation);
                Set(dm.priv(), priv::MultipleUp, static_cast<std::int16_t>(perSheet));
                Set(dm.priv(), priv::PageOrder, pageOrder);
                Set(dm.priv(), priv::PageBorder, border);
                PrintedJob job = machine.Print(dm, perSheet, SquarePage);
                ASSERT_TRUE(job.printed);
                ASSERT_EQ(job.pages.size(), 1u);
                const BitPage& sheet = job.pages[0];
                const Layout want = Expected(SheetOrder(pageOrder, perSheet), perSheet, orientation == 1);
                const DWORD cellW = sheet.width / want.columns, cellH = sheet.height / want.rows;

                // Each cell: ink in its middle (the square) and in its outer
                // tenth (the border only).
                std::vector<size_t> middle, edge;
                for (int r = 0; r < want.rows; ++r)
                    for (int c = 0; c < want.columns; ++c) {
                        const DWORD x0 = c * cellW, y0 = r * cellH;
                        const DWORD mx = cellW / 5, my = cellH / 5, ex = cellW / 10, ey = cellH / 10;
                        const size_t inner = sheet.BlackIn(x0 + mx, y0 + my, x0 + cellW - mx, y0 + cellH - my);
                        const size_t all = sheet.BlackIn(x0, y0, x0 + cellW, y0 + cellH);
                        const size_t core = sheet.BlackIn(x0 + ex, y0 + ey, x0 + cellW - ex, y0 + cellH - ey);
                        middle.push_back(inner);
                        edge.push_back(all - core);
                    }
                // Squares grow with the page number: ranking the cells by ink
                // names the page in each.
                std::vector<int> cells(middle.size());
                std::iota(cells.begin(), cells.end(), 0);
                std::sort(cells.begin(), cells.end(), [&](int a, int b) { return middle[a] < middle[b]; });
                std::vector<int> placed(middle.size());
                for (size_t rank = 0; rank < cells.size(); ++rank) placed[cells[rank]] = static_cast<int>(rank);
                EXPECT_EQ(placed, want.index);
                for (size_t cell = 0; cell < middle.size(); ++cell) {
                    EXPECT_GT(middle[cell], 0u) << "cell " << cell;
                    EXPECT_EQ(edge[cell] > 0, border == 1) << "cell " << cell;
                }
                // Without borders every bit of ink is a square in a cell's middle.
                if (!border)
                    EXPECT_EQ(sheet.BlackCount(), std::accumulate(middle.begin(), middle.end(), size_t{0}));
            }
}

INSTANTIATE_TEST_SUITE_P(PagesPerSheet, NupRoad, ::testing::Values(2, 4, 9));

} // namespace
