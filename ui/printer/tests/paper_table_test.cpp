// The plug-in's paper table and the size lookup by id.
#include <gtest/gtest.h>

#include "model/paper_table.h"

TEST(PaperTable, RowsInTenthsOfMillimetre) {
    // {id, tenths of a millimetre, name id} of every row, in list order.
    struct Row {
        int id, width, height;
        UINT nameId;
    } rows[] = {
        {1, 2159, 2794, 108},    {9, 2100, 2970, 116},    {5, 2159, 3556, 110},    {13, 1820, 2570, 118},
        {37, 984, 1905, 123},    {27, 1100, 2200, 120},   {28, 1620, 2290, 121},   {20, 1048, 2413, 122},
        {11, 1480, 2100, 119},   {43, 1000, 1480, 4063},  {264, 1950, 2700, 4064}, {263, 1850, 2600, 4065},
        {260, 1350, 1950, 4067}, {266, 1300, 1850, 4068}, {70, 1050, 1480, 340},   {34, 1760, 2500, 4069},
        {7, 1842, 2667, 111},    {14, 2159, 3302, 109},   {269, 2160, 3430, 4070}, {6, 1397, 2159, 411},
        {31, 1140, 1620, 4072},  {270, 1200, 2300, 4073}, {271, 1250, 1760, 4074}, {276, 1050, 2350, 6001},
        {277, 1480, 2000, 6002}, {278, 1200, 2350, 6003}, {279, 1200, 2350, 6004}, {280, 1140, 1620, 6005},
    };
    auto table = PaperTable();
    ASSERT_EQ(table.size(), 28u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const PaperEntry& e = table[i];
        EXPECT_EQ(e.id, rows[i].id) << i;
        EXPECT_EQ(PixelsToTenthsMm(e.portrait.width), rows[i].width) << i;
        EXPECT_EQ(PixelsToTenthsMm(e.portrait.height), rows[i].height) << i;
        EXPECT_EQ(e.nameId, rows[i].nameId) << i;
        EXPECT_EQ(e.landscape.width, e.portrait.height) << i;
        EXPECT_EQ(e.landscape.height, e.portrait.width) << i;
        EXPECT_EQ(e.portrait.left + e.portrait.top + e.portrait.right + e.portrait.bottom, 4 * 95) << i;
    }
}

TEST(PaperTable, Dimensions) {
    PaperRecord out{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(GetPaperDimensions({}, 9, out), 0);
    EXPECT_EQ(out.width, 4960);
    EXPECT_EQ(out.height, 7015);
    EXPECT_EQ(out.bottom, 95);
    out = PaperRecord{1, 2, 3, 4, 5, 6};
    GetPaperDimensions({}, 300, out); // custom paper without a stored record
    EXPECT_EQ(out.width, 4960);
    EXPECT_EQ(out.height, 7015);
    EXPECT_EQ(out.left, 95);
    out = PaperRecord{1, 2, 3, 4, 5, 6};
    GetPaperDimensions({}, 2, out); // not offered: unchanged
    EXPECT_EQ(out.width, 1);
    EXPECT_EQ(out.bottom, 6);
    EXPECT_TRUE(IsTablePaper(280));
    EXPECT_FALSE(IsTablePaper(41));
}
