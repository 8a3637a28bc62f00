// Merging incoming device modes into the working one, conversion between
// callers of other sizes and the copy out.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "devmode/devmode_layout.h"
#include "fake_system.h"
#include "model/default_devmode.h"
#include "model/devmode_convert.h"
#include "model/devmode_merge.h"
#include "model/paper_table.h"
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
    // A fresh `own` merged with the public part asking for this paper.
    void MergePaper(DWORD country, std::int16_t id, std::int16_t width, std::int16_t length, DWORD sizeFields,
                    std::int16_t orientation = DMORIENT_PORTRAIT) {
        SetUp();
        SetCountry(country);
        Image in = publicOnly;
        constexpr DWORD kSize = DM_PAPERWIDTH | DM_PAPERLENGTH;
        Set(in, pub::dmFields, (Get(in, pub::dmFields) & ~kSize) | sizeFields | DM_ORIENTATION);
        Set(in, pub::dmOrientation, orientation);
        Set(in, pub::dmPaperSize, id);
        Set(in, pub::dmPaperWidth, width);
        Set(in, pub::dmPaperLength, length);
        ASSERT_TRUE(MergePrinterDevmode(own, in));
    }

    platform_testing::TempMachine machine;
    FakeSystem system;
    Image own = Image(5064, 0);
    Image full = Image(5064, 0);
    Image publicOnly;
};

} // namespace

// Each public field asked for comes back as a value the printer lists:
// DC_COPIES' 1 to 999, DC_ENUMRESOLUTIONS' 600 and 1200, DC_BINS' 7, 4 and 1.
TEST_F(DevmodeMerge, PublicFieldsTable) {
    struct Case {
        const char* what;
        I16Field field;
        std::int16_t in;
        std::int16_t expected;
    } cases[] = {
        {"orientation 2", pub::dmOrientation, 2, 2},
        {"orientation 3", pub::dmOrientation, 3, 1},
        {"copies 999", pub::dmCopies, 999, 999},
        {"copies 1000: at most 999", pub::dmCopies, 1000, 999},
        {"copies 10000", pub::dmCopies, 10000, 999},
        {"copies -5: once", pub::dmCopies, -5, 1},
        {"copies 0", pub::dmCopies, 0, 1},
        {"quality 1200", pub::dmPrintQuality, 1200, 1200},
        {"quality 32000: the nearest", pub::dmPrintQuality, 32000, 1200},
        {"quality 300: the nearest", pub::dmPrintQuality, 300, 600},
        {"quality 900, as near to both: the lower", pub::dmPrintQuality, 900, 600},
        {"quality high", pub::dmPrintQuality, -4, 1200},
        {"quality draft", pub::dmPrintQuality, -1, 600},
        {"quality low", pub::dmPrintQuality, -2, 600},
        {"quality medium", pub::dmPrintQuality, -3, 600},
        {"quality -9: none such", pub::dmPrintQuality, -9, 600},
        {"quality 0", pub::dmPrintQuality, 0, 600},
        {"y 1200 gives 600", pub::dmYResolution, 1200, 600},
        {"y 300 ignored", pub::dmYResolution, 300, 600},
        {"duplex 3", pub::dmDuplex, 3, 3},
        {"duplex 4 ignored", pub::dmDuplex, 4, 1},
        {"duplex 0 ignored", pub::dmDuplex, 0, 1},
        {"source manual", pub::dmDefaultSource, 4, 4},
        {"source tray 1", pub::dmDefaultSource, 1, 1},
        {"source 0: automatic", pub::dmDefaultSource, 0, 7},
        {"source 999: automatic", pub::dmDefaultSource, 999, 7},
        {"scale as is", pub::dmScale, 400, 400},
        {"collate 1", pub::dmCollate, 1, 1},
        {"collate 2 ignored", pub::dmCollate, 2, 0},
        {"colour becomes 1", pub::dmColor, 2, 1},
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
    // The media type is taken whenever it is non-zero, as one of the list.
    Set(in, pub::dmFields, DM_ORIENTATION);
    for (auto [media, expected] : {std::pair{259u, 259u}, {0xFFFFu, 1u}, {2u, 2u}, {0u, 2u}}) {
        Set(in, pub::dmMediaType, media);
        ASSERT_TRUE(MergePrinterDevmode(own, in));
        EXPECT_EQ(Get(own, pub::dmMediaType), expected) << media;
    }
}

// The sheet shows the source by the private tray: a source asked for is the
// tray shown, even behind a private part of ours that says another.
TEST_F(DevmodeMerge, TheTrayFollowsTheSourceAskedFor) {
    for (auto [source, tray] : {std::pair<std::int16_t, std::int16_t>{4, 1}, {1, 2}, {7, 0}, {999, 0}}) {
        SetUp();
        Image in = full;
        Set(in, pub::dmDefaultSource, source);
        Set(Bytes(in).subspan(220), priv::SourceTray, static_cast<std::int16_t>(2 - tray));
        ASSERT_TRUE(MergePrinterDevmode(own, in));
        EXPECT_EQ(Get(Bytes(own).subspan(220), priv::SourceTray), tray) << source;
    }
}

// The paper asked for: width and length, when named (or behind paper 0 or
// 256), override the number as Windows documents them; a size of a listed
// paper is that paper, any other an own size brought into 750..2160 x
// 1480..3560; without a size the number, a paper not listed giving the
// locale's. Only an own size leaves with its width and length named.
TEST_F(DevmodeMerge, PaperTable) {
    constexpr DWORD kSize = DM_PAPERWIDTH | DM_PAPERLENGTH;
    struct Case {
        std::int16_t id, width, length;
        DWORD fields;
        DWORD country;
        std::int16_t outId, outWidth, outLength;
    } cases[] = {
        {5, 0, 0, 0, 49, 5, 2159, 3556},               // from the paper table
        {280, 0, 0, 0, 1, 280, 1140, 1620},            // the driver's own paper
        {11, 2100, 2970, 0, 49, 11, 1480, 2100},       // a size not named: the number
        {256, 2000, 3000, 0, 49, 256, 2000, 3000},     // 256 says a size follows
        {0, 1000, 1500, 0, 49, 256, 1000, 1500},       // ... and so does 0
        {0, 1000, 1500, kSize, 1, 256, 1000, 1500},
        {256, 700, 3000, 0, 49, 256, 750, 3000},       // too narrow: the narrowest
        {256, 3000, 5000, kSize, 49, 256, 2160, 3560}, // too big: the biggest
        {256, 0, 3000, kSize, 49, 9, 2100, 2970},      // no width: A4 by country
        {256, 0, 0, 0, 1, 1, 2159, 2794},              // ... or Letter
        {9, 1000, 1500, kSize, 49, 256, 1000, 1500},   // the size overrides the number
        {9, 2159, 2794, kSize, 49, 1, 2159, 2794},     // ... Letter's size is Letter
        {9, 2100, 2970, kSize, 1, 9, 2100, 2970},      // ... the number's own size keeps it
        {13, 1821, 2569, kSize, 49, 13, 1820, 2570},   // ... within its rounding
        {279, 1200, 2350, kSize, 49, 279, 1200, 2350}, // 278 has that size too
        {256, 2100, 2970, kSize, 1, 9, 2100, 2970},    // an own size that is A4
        {8, 2970, 4200, 0, 1, 1, 2159, 2794},          // A3 is not offered
        {8, 2970, 4200, kSize, 49, 256, 2160, 3560},   // ... its size is brought into reach
        {9999, 0, 0, 0, 49, 9, 2100, 2970},            // no such paper
        {-1, 0, 0, 0, 1, 1, 2159, 2794},
        {300, 0, 0, 0, 49, 9, 2100, 2970},             // no such custom paper
        {300, 1000, 1500, kSize, 49, 256, 1000, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.id << " " << c.width << " x " << c.length << " fields "
                                        << c.fields << " country " << c.country);
        MergePaper(c.country, c.id, c.width, c.length, c.fields);
        EXPECT_EQ(Own(pub::dmPaperSize), c.outId);
        EXPECT_EQ(Own(pub::dmPaperWidth), c.outWidth);
        EXPECT_EQ(Own(pub::dmPaperLength), c.outLength);
        EXPECT_EQ(Get(own, pub::dmFields) & (kSize | DM_PAPERSIZE),
                  c.outId == DMPAPER_USER ? kSize | DM_PAPERSIZE : DWORD{DM_PAPERSIZE});
    }
}

// A size wider than long is its paper turned: upright and landscape. A
// width or length named alone overrides its side of the number's size (an
// unlisted number's being the locale paper's).
TEST_F(DevmodeMerge, TurnedSizesAndASideAlone) {
    constexpr DWORD kSize = DM_PAPERWIDTH | DM_PAPERLENGTH;
    constexpr std::int16_t kUp = DMORIENT_PORTRAIT, kTurned = DMORIENT_LANDSCAPE;
    struct Case {
        std::int16_t orientation, id, width, length;
        DWORD fields;
        std::int16_t outId, outWidth, outLength, outOrientation;
    } cases[] = {
        {kUp, 256, 1500, 1000, kSize, 256, 1000, 1500, kTurned},
        {kTurned, 256, 1500, 1000, kSize, 256, 1000, 1500, kTurned},  // landscape asked as well
        {kTurned, 256, 1000, 1500, kSize, 256, 1000, 1500, kTurned},  // upright, turned by the orientation
        {kUp, 0, 2970, 2100, 0, 9, 2100, 2970, kTurned},              // A4 turned
        {kUp, 1, 2794, 2159, kSize, 1, 2159, 2794, kTurned},          // Letter turned
        {kUp, 256, 4000, 500, kSize, 256, 750, 3560, kTurned},        // the limits once turned
        {kUp, 256, 1480, 1480, kSize, 256, 1480, 1480, kUp},          // square: upright
        {kUp, 9, 0, 3556, DM_PAPERLENGTH, 256, 2100, 3556, kUp},      // A4's length alone
        {kUp, 9, 1480, 0, DM_PAPERWIDTH, 256, 1480, 2970, kUp},       // A4's width alone
        {kUp, 9, 2100, 9999, DM_PAPERWIDTH, 9, 2100, 2970, kUp},      // the width alone: A4's own
        {kUp, 11, 2970, 0, DM_PAPERWIDTH, 9, 2100, 2970, kTurned},    // A5 widened: A4 turned
        {kUp, 9999, 1000, 0, DM_PAPERWIDTH, 256, 1000, 2794, kUp},    // Letter's length (country 1)
        {kUp, 9, -5, 3556, kSize, 256, 2100, 3556, kUp},              // a side below zero is not asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.id << " " << c.width << " x " << c.length << " fields "
                                        << c.fields << " orientation " << c.orientation);
        MergePaper(1, c.id, c.width, c.length, c.fields, c.orientation);
        EXPECT_EQ(Own(pub::dmPaperSize), c.outId);
        EXPECT_EQ(Own(pub::dmPaperWidth), c.outWidth);
        EXPECT_EQ(Own(pub::dmPaperLength), c.outLength);
        EXPECT_EQ(Own(pub::dmOrientation), c.outOrientation);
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

namespace {

// The store holds one custom paper, 288, of 100 x 200 mm.
BOOL OneStoredCustomPaper(LONG id, BYTE* record) {
    if (id != 288) {
        return FALSE;
    }
    std::span<BYTE, kCustomPaperSize> r(record, kCustomPaperSize);
    std::fill(r.begin(), r.end(), 0);
    Set(r, cpaper::Width, 2362);
    Set(r, cpaper::Length, 4724);
    Set(r, cpaper::PaperId, 288);
    Set(r, cpaper::WidthF, 2362.2f);
    Set(r, cpaper::LengthF, 4724.4f);
    return TRUE;
}

} // namespace

// Two-sided printing asked for on a paper or medium printed on one side
// only is turned off by the merge, the manual two-sided box included.
TEST_F(DevmodeMerge, OneSidedPapersAndMediaTurnTwoSidedPrintingOff) {
    SetCustomPaperLookup(OneStoredCustomPaper);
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
    SetCustomPaperLookup(nullptr);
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
