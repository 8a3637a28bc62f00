// Private settings by name: the slot table and the accessor status codes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/default_devmode.h"
#include "model/private_field_table.h"

namespace {

class PrivateFields : public testing::Test {
protected:
    void SetUp() override {
        InitDefaultDevmode(dm, u"P", DefaultDevmodeTexts{u"Fav", u"None"}, true);
        ctx.publicPart = std::span(dm).first(220);
        ctx.privatePart = std::span(dm).subspan(220);
        BuildPrivateFieldTable(ctx);
    }
    std::vector<std::uint8_t> dm = std::vector<std::uint8_t>(5064, 0);
    SettingsAccess ctx{};
};

} // namespace

TEST_F(PrivateFields, SlotsPinned) {
    struct Pin {
        std::size_t slot;
        const char* name;
        DWORD size, offset;
    } pins[] = {
        {0, "OutputSize", 4, 268},        {3, "", 0, 0},
        {18, "BoookletMargins", 2, 318},  {24, "AdjustPrintPosition", 2, 330},
        {29, "FavoriteName", 512, 336},   {32, "WatermarkData", 816, 1960},
        {34, "OverlayFileName", 520, 2782}, {39, "PrintItems", 24, 3378},
        {40, "CustomPaperSize", 1440, 3404}, {46, "HeaderColor", 4, 3372},
        {55, "ImageType", 4, 852},        {59, "Constrast", 8, 868},
        {68, "Monitor", 512, 920},        {76, "Negative", 2, 1954},
    };
    for (const Pin& p : pins) {
        EXPECT_STREQ(ctx.table[p.slot].name, p.name) << p.slot;
        EXPECT_EQ(ctx.table[p.slot].size, p.size) << p.slot;
        EXPECT_EQ(ctx.table[p.slot].offset, p.offset) << p.slot;
    }
    int named = 0;
    for (const PRIVFIELD& slot : ctx.table) {
        named += slot.name[0] != 0;
        EXPECT_LE(slot.offset + slot.size, 4844u) << slot.name;
        if (slot.name[0] == 0) {
            EXPECT_EQ(slot.size + slot.offset, 0u);
        }
    }
    EXPECT_EQ(named, 71);
}

TEST_F(PrivateFields, StatusTable) {
    std::uint8_t buf[816] = {};
    std::vector<std::uint8_t> before = dm;
    EXPECT_EQ(GetPrivateValue(&ctx, "WatermarkData", buf, 816), S_OK);
    EXPECT_EQ(std::memcmp(buf, dm.data() + 220 + 1960, 816), 0);
    EXPECT_EQ(GetPrivateValue(&ctx, "WatermarkData", buf, 800), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetPrivateValue(&ctx, "Thickness", buf, 4), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetPrivateValue(&ctx, "thickness", buf, 2), E_INVALIDARG);
    EXPECT_EQ(GetPrivateValue(&ctx, "Opposite", buf, 2), E_INVALIDARG);
    EXPECT_EQ(GetPrivateValue(&ctx, "", buf, 0), S_OK);
    EXPECT_EQ(GetPrivateValue(nullptr, "Thickness", buf, 2), E_PENDING);
    const std::uint8_t two[2] = {2, 0};
    EXPECT_EQ(SetPrivateValue(&ctx, "Thickness", two, 4), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(SetPrivateValue(&ctx, "THICKNESS", two, 2), E_INVALIDARG);
    EXPECT_EQ(SetPrivateValue(nullptr, "Thickness", two, 2), E_PENDING);
    SettingsAccess noPrivate = ctx;
    noPrivate.privatePart = {};
    EXPECT_EQ(SetPrivateValue(&noPrivate, "Thickness", two, 2), E_FAIL);
    EXPECT_EQ(dm, before); // refused calls change nothing
    EXPECT_EQ(SetPrivateValue(&ctx, "Thickness", two, 2), S_OK);
    EXPECT_EQ(dm[220 + 1952], 2);
    std::uint8_t back[2] = {};
    EXPECT_EQ(GetPrivateValue(&ctx, "Thickness", back, 2), S_OK);
    EXPECT_EQ(back[0], 2);
}
