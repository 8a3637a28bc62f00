// Private settings by name: the slot table and the accessor status codes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_system.h"
#include "model/default_devmode.h"
#include "platform_testing/temp_machine.h"
#include "model/private_field_table.h"
#include "model/public_values.h"

namespace {

// Fixture giving each test a zero-filled 5064-byte devmode set up by InitDefaultDevmode, split
// into the public and private views the accessors take, with the slot table already built from
// that context.
class PrivateFields : public testing::Test {
protected:
    void SetUp() override {
        InitDefaultDevmode(dm, u"P");
        // The public part is the first 220 bytes, so a private offset maps to dm index 220 plus
        // that offset, e.g. Thickness at private 1952 is dm[2172].
        ctx.publicPart = std::span(dm).first(220);
        ctx.privatePart = std::span(dm).subspan(220);
        BuildPrivateFieldTable(ctx);
    }
    platform_testing::TempMachine machine;
    FakeSystem system;
    // 5064 bytes are 220 public plus 4844 private, the bound that SlotsPinned checks every slot
    // against.
    std::vector<std::uint8_t> dm = std::vector<std::uint8_t>(5064, 0);
    SettingsAccess ctx{};
};

} // namespace

// Pins chosen slots by index to their name, size and offset exactly as the table spells them, so
// any reordering, renaming or resizing of the table fails here.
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
    // Counts the slots whose name is not empty; exactly 71 of the table's slots are expected to
    // carry one.
    int named = 0;
    for (const PRIVFIELD& slot : ctx.table) {
        named += slot.name[0] != 0;
        // Each slot must end inside the private part; CustomPaperSize ends exactly at it, since
        // 3404 + 1440 = 4844.
        EXPECT_LE(slot.offset + slot.size, 4844u) << slot.name;
        if (slot.name[0] == 0) {
            // An unnamed slot, such as slot 3, must have zero size and zero offset, checked as
            // their sum.
            EXPECT_EQ(slot.size + slot.offset, 0u);
        }
    }
    EXPECT_EQ(named, 71);
}

// Walks the status codes: S_OK when the byte count equals the slot size,
// STRSAFE_E_INSUFFICIENT_BUFFER when it differs either way (800 against 816, or 4 against
// Thickness's 2), E_INVALIDARG for a name that is not matched, E_PENDING for a null context,
// E_FAIL when the private part is empty.
TEST_F(PrivateFields, StatusTable) {
    std::uint8_t buf[816] = {};
    std::vector<std::uint8_t> before = dm;
    EXPECT_EQ(GetPrivateValue(&ctx, "WatermarkData", buf, 816), S_OK);
    // WatermarkData sits at private offset 1960, so the bytes read must equal dm from index 2180
    // on.
    EXPECT_EQ(std::memcmp(buf, dm.data() + 220 + 1960, 816), 0);
    EXPECT_EQ(GetPrivateValue(&ctx, "WatermarkData", buf, 800), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetPrivateValue(&ctx, "Thickness", buf, 4), STRSAFE_E_INSUFFICIENT_BUFFER);
    // Name matching is case-sensitive: the right size still fails for "thickness".
    EXPECT_EQ(GetPrivateValue(&ctx, "thickness", buf, 2), E_INVALIDARG);
    EXPECT_EQ(GetPrivateValue(&ctx, "Opposite", buf, 2), E_INVALIDARG);
    EXPECT_EQ(GetPrivateValue(&ctx, "", buf, 0), S_OK);
    EXPECT_EQ(GetPrivateValue(nullptr, "Thickness", buf, 2), E_PENDING);
    const std::uint8_t two[2] = {2, 0};
    EXPECT_EQ(SetPrivateValue(&ctx, "Thickness", two, 4), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(SetPrivateValue(&ctx, "THICKNESS", two, 2), E_INVALIDARG);
    EXPECT_EQ(SetPrivateValue(nullptr, "Thickness", two, 2), E_PENDING);
    // A copy of the context whose private span is empty, so the set has nowhere to write and
    // returns E_FAIL.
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

TEST_F(PrivateFields, PublicValues) {
    // Reads a signed little-endian 16-bit value at a dm index; put16 writes one the same way.
    auto at16 = [&](std::size_t off) { return static_cast<std::int16_t>(dm[off] | dm[off + 1] << 8); };
    auto put16 = [&](std::size_t off, int v) {
        dm[off] = v & 0xFF;
        dm[off + 1] = (v >> 8) & 0xFF;
    };
    // Reads with repair: {bit, offset, stored, answered and stored back}.
    struct Read {
        DWORD bit;
        std::size_t off;
        int stored, answered;
    } reads[] = {
        {0x1, 76, 3, 1},         {0x1, 76, 2, 2},           {0x100, 86, 0, 1},      {0x100, 86, 999, 999},
        {0x1000, 94, 6, 1},      {0x1000, 94, 5, 5},        {0x8000, 100, -1, 0},   {0x8000, 100, 7, 7},
        {0x404000, 220 + 10, -2, 0}, {0x2, 78, 4711, 4711}, {0x2000000, 196, 290, 1}, {0x2000000, 196, 289, 289},
    };
    // Each row plants a raw value, reads it by bit and expects the answer to be repaired and
    // written back, e.g. bit 0x1 at 76: 3 becomes 1 while 2 is kept.
    for (const Read& r : reads) {
        put16(r.off, r.stored);
        // -99 is a sentinel that shows whether the call wrote the output.
        SHORT v = -99;
        EXPECT_EQ(GetPublicValue(&ctx, r.bit, &v), S_OK);
        EXPECT_EQ(v, r.answered) << std::hex << r.bit;
        EXPECT_EQ(at16(r.off), r.answered) << std::hex << r.bit;
    }
    SHORT v = -99;
    EXPECT_EQ(GetPublicValue(&ctx, 0x400000, &v), S_OK); // unknown: output untouched
    EXPECT_EQ(v, -99);
    EXPECT_EQ(GetPublicValue(nullptr, 0x1, &v), E_PENDING);

    // Scale goes to both copies; reading it still answers 100.
    EXPECT_EQ(SetPublicValue(&ctx, 0x10, 150), S_OK);
    // The public copy is at 84 and the private copy at private offset 1956, dm index 2176.
    EXPECT_EQ(at16(84), 150);
    EXPECT_EQ(at16(220 + 1956), 150);
    EXPECT_EQ(GetPublicValue(&ctx, 0x10, &v), S_OK);
    EXPECT_EQ(v, 100);
    // The unknown bit that a get answers with S_OK is refused by a set with E_FAIL.
    EXPECT_EQ(SetPublicValue(&ctx, 0x400000, 1), E_FAIL);
    EXPECT_EQ(SetPublicValue(&ctx, 0x404000, 1), S_OK);
    EXPECT_EQ(at16(220 + 10), 1);
    EXPECT_EQ(SetPublicValue(&ctx, 0x2000000, -2), S_OK);
    EXPECT_EQ(dm[196] | dm[197] << 8 | dm[198] << 16 | dm[199] << 24, -2); // sign-extended
    // With bytes 72 to 75 cleared, setting bit 0x7FFF leaves dm[72] = 0x0C, dm[73] = 0 and dm[74]
    // = 1.
    put16(72, 0);
    put16(74, 0);
    EXPECT_EQ(SetPublicValue(&ctx, 0x7FFF, 0), S_OK);
    EXPECT_EQ(dm[72] | dm[73] << 8 | dm[74] << 16, 0x1000C);
    // The form name starts at 102: of 40 characters, the 31st (index 30) is kept and index 31
    // holds the terminator.
    std::u16string form(40, u'f');
    EXPECT_EQ(SetPublicValue(&ctx, 0x10000, 0, form.c_str()), S_OK);
    EXPECT_EQ(at16(102 + 30 * 2), 'f');
    EXPECT_EQ(at16(102 + 31 * 2), 0);
    EXPECT_EQ(SetPublicValue(&ctx, 0x2000, 1200), S_OK);
    EXPECT_EQ(at16(96), 1200);
}
