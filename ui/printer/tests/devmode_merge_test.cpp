// Merging incoming device modes into the working one, conversion between
// callers of other sizes and the copy out.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devmode/devmode_layout.h"
#include "fake_system.h"
#include "model/default_devmode.h"
#include "model/devmode_convert.h"
#include "model/devmode_merge.h"
#include "platform/machine_settings.h"
#include "platform/records.h"
#include "platform_testing/temp_machine.h"

using namespace devmode;
using Image = std::vector<std::uint8_t>;

namespace {

class DevmodeMerge : public testing::Test {
protected:
    void SetUp() override {
        SetCountry(49);
        ASSERT_TRUE(InitDefaultDevmode(own, u"Own"));
        ASSERT_TRUE(InitDefaultDevmode(full, u"App"));
        publicOnly.assign(full.begin(), full.begin() + 220);
        Set(publicOnly, pub::dmDriverExtra, 0);
    }
    void SetCountry(DWORD country) {
        platform::MachineSettings s = platform::GetMachineSettings();
        s.country = country;
        ASSERT_TRUE(platform::SetMachineSettings(s));
    }
    std::int16_t Own(I16Field f) const { return Get(own, f); }

    platform_testing::TempMachine machine;
    FakeSystem system;
    Image own = Image(5064, 0);
    Image full = Image(5064, 0);
    Image publicOnly;
};

} // namespace

TEST_F(DevmodeMerge, PublicFieldsTable) {
    struct Case {
        const char* what;
        I16Field field;
        std::int16_t in;
        std::int16_t expected;
    } cases[] = {
        {"orientation 2", pub::dmOrientation, 2, 2},   {"orientation 3", pub::dmOrientation, 3, 1},
        {"copies 999", pub::dmCopies, 999, 999},       {"copies 1000", pub::dmCopies, 1000, 1},
        {"quality as is", pub::dmPrintQuality, -3, -3}, {"y 1200 gives 600", pub::dmYResolution, 1200, 600},
        {"y 300 ignored", pub::dmYResolution, 300, 600}, {"duplex 3", pub::dmDuplex, 3, 3},
        {"duplex 4 ignored", pub::dmDuplex, 4, 1},     {"duplex 0 ignored", pub::dmDuplex, 0, 1},
        {"source 0 ignored", pub::dmDefaultSource, 0, 7}, {"source 15", pub::dmDefaultSource, 15, 15},
        {"scale as is", pub::dmScale, 400, 400},       {"collate 1", pub::dmCollate, 1, 1},
        {"collate 2 ignored", pub::dmCollate, 2, 0},   {"colour becomes 1", pub::dmColor, 2, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        Image in = publicOnly;
        Set(in, c.field, c.in);
        ASSERT_TRUE(MergePrinterDevmode(own, in)) << c.what;
        EXPECT_EQ(Own(c.field), c.expected) << c.what;
    }
    // A field whose bit the incoming record lacks is not taken.
    Image in = publicOnly;
    Set(in, pub::dmCopies, 5);
    Set(in, pub::dmFields, Get(in, pub::dmFields) & ~DWORD{DM_COPIES});
    ASSERT_TRUE(MergePrinterDevmode(own, in));
    EXPECT_EQ(Own(pub::dmCopies), 1);
    // The media type is taken whenever it is non-zero.
    Set(in, pub::dmFields, DM_ORIENTATION);
    Set(in, pub::dmMediaType, 259u);
    ASSERT_TRUE(MergePrinterDevmode(own, in));
    EXPECT_EQ(Get(own, pub::dmMediaType), 259u);
}

TEST_F(DevmodeMerge, PaperTable) {
    struct Case {
        std::int16_t id, width, length;
        DWORD country;
        std::int16_t outId, outWidth, outLength;
    } cases[] = {
        {5, 0, 0, 49, 5, 2159, 3556},             // from the paper table
        {280, 0, 0, 1, 280, 1140, 1620},          // the driver's own paper
        {256, 2000, 3000, 49, 256, 2000, 3000},   // custom size taken as is
        {256, 700, 3000, 49, 9, 2100, 2970},      // too narrow: A4 by country
        {256, 700, 3000, 1, 1, 2159, 2794},       // ... or Letter
        {0, 2000, 3000, 49, 9, 2100, 2970},       // no id
        {8, 2970, 4200, 1, 1, 2159, 2794},        // A3 is not offered
    };
    for (const Case& c : cases) {
        SetUp();
        SetCountry(c.country);
        Image in = publicOnly;
        Set(in, pub::dmPaperSize, c.id);
        Set(in, pub::dmPaperWidth, c.width);
        Set(in, pub::dmPaperLength, c.length);
        ASSERT_TRUE(MergePrinterDevmode(own, in));
        EXPECT_EQ(Own(pub::dmPaperSize), c.outId) << c.id;
        EXPECT_EQ(Own(pub::dmPaperWidth), c.outWidth) << c.id;
        EXPECT_EQ(Own(pub::dmPaperLength), c.outLength) << c.id;
    }
}

TEST_F(DevmodeMerge, PrivatePart) {
    // Public only: our private part stays as it is.
    Set(Bytes(own).subspan(220), priv::Thickness, 2);
    Image before = own;
    ASSERT_TRUE(MergePrinterDevmode(own, publicOnly));
    EXPECT_EQ(Image(own.begin() + 220, own.end()), Image(before.begin() + 220, before.end()));

    // Duplex 5 also takes the private Duplex of a record that carries one...
    Image in = full;
    Set(in, pub::dmDuplex, 5);
    Set(Bytes(in).subspan(220), priv::Duplex, 4);
    Set(Bytes(in).subspan(220), priv::Signature, 0u); // not our format: nothing else taken
    ASSERT_TRUE(MergePrinterDevmode(own, in));
    EXPECT_EQ(Own(pub::dmDuplex), 5);
    EXPECT_EQ(Get(Bytes(own).subspan(220), priv::Duplex), 4);
    EXPECT_EQ(Get(Bytes(own).subspan(220), priv::Thickness), 2);

    // ... but not when dmDriverExtra does not reach it.
    SetUp();
    in = full;
    Set(in, pub::dmDuplex, 5);
    Set(in, pub::dmDriverExtra, 6);
    Set(Bytes(in).subspan(220), priv::Duplex, 4);
    ASSERT_TRUE(MergePrinterDevmode(own, in));
    EXPECT_EQ(Own(pub::dmDuplex), 5);
    EXPECT_EQ(Get(Bytes(own).subspan(220), priv::Duplex), 1);
    // A record whose buffer ends with its public part is not read beyond it.
    Image bare = publicOnly;
    Set(bare, pub::dmDuplex, 5);
    Set(bare, pub::dmDriverExtra, 4844);
    ASSERT_TRUE(MergePrinterDevmode(own, bare));

    // Our full format replaces the private part and is repaired.
    SetUp();
    in = full;
    Set(Bytes(in).subspan(220), priv::MultipleUp, 4);
    Set(Bytes(in).subspan(220), priv::Thickness, 3);
    ASSERT_TRUE(MergePrinterDevmode(own, in));
    EXPECT_EQ(Get(Bytes(own).subspan(220), priv::MultipleUp), 4);
    EXPECT_EQ(Get(Bytes(own).subspan(220), priv::Thickness), 1);
}

// Older public parts (0x320 of 148 bytes, 0x400 of 156) and private parts
// of other sizes: every public field the record has is taken, its private
// bytes are not, and ours stay.
TEST_F(DevmodeMerge, OlderAndSmallerFormsAreTakenFieldByField) {
    struct Form {
        std::uint16_t specVersion, size, extra;
    } forms[] = {{0x320, 148, 0}, {0x400, 156, 1024}, {0x401, 220, 1024}, {0x401, 220, 0}};
    for (const Form& f : forms) {
        SCOPED_TRACE(testing::Message() << f.size << "+" << f.extra);
        SetUp();
        Set(Bytes(own).subspan(220), priv::MultipleUp, 4);
        Image in(std::size_t{f.size} + f.extra, 0x5A);
        std::copy_n(full.begin(), f.size, in.begin());
        Set(in, pub::dmSpecVersion, static_cast<std::int16_t>(f.specVersion));
        Set(in, pub::dmSize, static_cast<std::int16_t>(f.size));
        Set(in, pub::dmDriverExtra, static_cast<std::int16_t>(f.extra));
        // The media bit is set, but a record of 156 bytes or less has no
        // media field.
        Set(in, pub::dmFields, Get(in, pub::dmFields) | DWORD{DM_MEDIATYPE});
        Set(in, pub::dmCopies, 3);
        Set(in, pub::dmOrientation, 2);
        Set(in, pub::dmPaperSize, 11);
        ASSERT_TRUE(MergePrinterDevmode(own, in));
        EXPECT_EQ(Own(pub::dmCopies), 3);
        EXPECT_EQ(Own(pub::dmOrientation), 2);
        EXPECT_EQ(Own(pub::dmPaperSize), 11);
        EXPECT_EQ(Own(pub::dmPaperWidth), 1480);
        EXPECT_EQ(Own(pub::dmPaperLength), 2100);
        EXPECT_EQ(Get(own, pub::dmMediaType), 1u);
        EXPECT_EQ(Get(Bytes(own).subspan(220), priv::MultipleUp), 4) << "our private part stays";
        EXPECT_EQ(Own(pub::dmSize), 220);
        EXPECT_EQ(Own(pub::dmDriverExtra), 4844);
    }
    // Our own private part behind an older public part is ours all the same.
    Image older(148 + 4844, 0);
    std::copy_n(full.begin(), 148, older.begin());
    std::copy_n(full.begin() + 220, 4844, older.begin() + 148);
    Set(older, pub::dmSize, 148);
    Set(older, pub::dmSpecVersion, 0x320);
    Set(Bytes(older).subspan(148), priv::MultipleUp, 9);
    ASSERT_TRUE(MergePrinterDevmode(own, older));
    EXPECT_EQ(Get(Bytes(own).subspan(220), priv::MultipleUp), 9);
}

// Two-sided printing asked for on a paper or medium printed on one side
// only is turned off by the merge, the manual two-sided box included.
TEST_F(DevmodeMerge, OneSidedPapersAndMediaTurnTwoSidedPrintingOff) {
    struct Case {
        std::int16_t paper;
        std::uint32_t media;
        std::int16_t duplex, privateDuplex;
        std::int16_t outDuplex, outPrivate;
    } cases[] = {
        {9, 1, 2, 1, 2, 1},     {9, 1, 5, 5, 5, 5},     // plain A4: kept
        {20, 1, 2, 1, 1, 1},    {34, 1, 3, 1, 1, 1},    {271, 1, 2, 1, 1, 1},
        {276, 1, 5, 5, 1, 1},   {288, 1, 2, 1, 1, 1},   {9, 261, 2, 1, 1, 1},
        {9, 2, 3, 1, 1, 1},     {9, 259, 5, 5, 1, 1},   {9, 263, 2, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " media " << c.media << " duplex " << c.duplex);
        SetUp();
        Image in = full;
        Set(in, pub::dmPaperSize, c.paper);
        Set(in, pub::dmPaperWidth, 1000);
        Set(in, pub::dmPaperLength, 2000);
        Set(in, pub::dmMediaType, c.media);
        Set(in, pub::dmDuplex, c.duplex);
        Set(Bytes(in).subspan(220), priv::Duplex, c.privateDuplex);
        ASSERT_TRUE(MergePrinterDevmode(own, in));
        EXPECT_EQ(Own(pub::dmDuplex), c.outDuplex);
        EXPECT_EQ(Get(Bytes(own).subspan(220), priv::Duplex), c.outPrivate);
    }
}

TEST_F(DevmodeMerge, RefusedLeavesOwnUnchanged) {
    auto with = [&](auto change) {
        Image in = full;
        change(in);
        return in;
    };
    const Image refused[] = {
        with([](Image& in) { Set(in, pub::dmDeviceName, u""); }),
        with([](Image& in) { Set(in, pub::dmSize, 60); }), // no field behind the header
        with([](Image& in) { Set(in, pub::dmSpecVersion, 0); }),
        with([](Image& in) { Set(in, pub::dmFields, 0u); }),
        Image(full.begin(), full.begin() + 100), // cut off inside the public part
    };
    const Image before = own;
    for (const Image& in : refused) {
        EXPECT_FALSE(MergePrinterDevmode(own, in));
        EXPECT_EQ(own, before);
    }
    // Our own record with no dmSpecVersion refuses every merge.
    Set(own, pub::dmSpecVersion, 0);
    const Image zeroVersion = own;
    EXPECT_FALSE(MergePrinterDevmode(own, full));
    EXPECT_EQ(own, zeroVersion);
    // No incoming record: accepted, nothing changes.
    EXPECT_TRUE(MergePrinterDevmode(own, {}));
    EXPECT_EQ(own, zeroVersion);
}

TEST_F(DevmodeMerge, SizesAndVersionsForcedAfterMerge) {
    // A working record loaded from outside with sizes that would drive copies.
    Set(own, pub::dmSize, 0x7FFF);
    Set(own, pub::dmDriverExtra, -1);
    Set(own, pub::dmDriverVersion, 0);
    ASSERT_TRUE(MergePrinterDevmode(own, publicOnly));
    EXPECT_EQ(Own(pub::dmSize), 220);
    EXPECT_EQ(Own(pub::dmDriverExtra), 4844);
    EXPECT_EQ(Own(pub::dmSpecVersion), 0x401);
    EXPECT_EQ(Own(pub::dmDriverVersion), 0x600);
}

TEST(DevmodeConvert, Versions) {
    struct Case {
        std::int16_t size, specVersion;
        WORD version;
    } cases[] = {{192, 7, 0x320}, {216, 7, 0x400}, {224, 7, 0x401}, {220, 0x401, 0x401}, {220, 0, 0}};
    for (const Case& c : cases) {
        Image dm(224, 0);
        Set(dm, pub::dmSize, c.size);
        Set(dm, pub::dmSpecVersion, c.specVersion);
        EXPECT_EQ(GetDevmodeVersion(dm), c.version) << c.size;
    }
    EXPECT_EQ(GetDevmodeVersion({}), 0);
}

TEST(DevmodeConvert, ConvertAndCopyOut) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    Image working(5064, 0);
    ASSERT_TRUE(InitDefaultDevmode(working, u"Printer"));

    // Same private size: all of it is copied.
    Image target(5064, 0xEE);
    Set(target, pub::dmSize, 220);
    Set(target, pub::dmDriverExtra, 4844);
    Set(target, pub::dmSpecVersion, 0x401);
    Set(target, pub::dmDriverVersion, 0); // none: takes the source's
    EXPECT_EQ(ConvertDevmode(target, working), 5064u);
    EXPECT_EQ(target, working);

    // Private sizes differ: the target's private part is zeroed, its sizes kept.
    Image small(220 + 100, 0xEE);
    Set(small, pub::dmSize, 220);
    Set(small, pub::dmDriverExtra, 100);
    Set(small, pub::dmSpecVersion, 0x401);
    Set(small, pub::dmDriverVersion, 0x123);
    EXPECT_EQ(ConvertDevmode(small, working), 220u);
    EXPECT_EQ(Image(small.begin() + 220, small.end()), Image(100, 0));
    EXPECT_EQ(Get(small, pub::dmDriverExtra), 100);
    EXPECT_EQ(Get(small, pub::dmDriverVersion), 0x123);
    EXPECT_EQ(Get(small, pub::dmCopies), 1);

    // A record that claims more than its buffer holds is refused untouched.
    Image liar(220, 0);
    Set(liar, pub::dmSize, 220);
    Set(liar, pub::dmDriverExtra, 4844);
    Set(liar, pub::dmSpecVersion, 0x401);
    const Image liarBefore = liar;
    EXPECT_EQ(ConvertDevmode(liar, working), 0u);
    EXPECT_EQ(liar, liarBefore);

    // Copy out: whole, never more than 5,064 bytes, into an output that
    // holds it.
    Set(working, pub::dmDriverExtra, 0x7FFF);
    Image bigWorking = working;
    bigWorking.resize(220 + 0x7FFF, 0);
    Image out(6000, 0xEE);
    EXPECT_TRUE(CopyDevmodeOut(bigWorking, out));
    EXPECT_EQ(out[5064], 0xEE);
    EXPECT_FALSE(CopyDevmodeOut(bigWorking, {}));
    Set(working, pub::dmDriverExtra, 4844);
    Image shortOut(5063, 0xEE);
    EXPECT_FALSE(CopyDevmodeOut(working, shortOut));
    EXPECT_EQ(shortOut, Image(5063, 0xEE));
    Image whole(5064, 0);
    EXPECT_TRUE(CopyDevmodeOut(working, whole));
    EXPECT_EQ(whole, working);
}
