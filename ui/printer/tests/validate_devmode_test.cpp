// Repair of the private part: one table of out-of-range value to repaired value.
#include <gtest/gtest.h>

#include <vector>

#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "fake_system.h"
#include "model/validate_devmode.h"
#include "platform_testing/temp_machine.h"

using namespace devmode;

namespace {

// A fresh private part of kPrivateSize bytes in its default state, made anew for each use so that
// no case sees another's changes.
std::vector<std::uint8_t> Defaults() {
    std::vector<std::uint8_t> p(kPrivateSize, 0);
    WriteDefaultPrivatePart(p, u"Fav", u"None");
    return p;
}

} // namespace

// Each case plants one out-of-range 16-bit value into otherwise default data, validates it and
// expects the repaired value, or the same value for a "kept" case; e.g. MultipleUp 23 and 7 both
// become 1 while 9 and 22 stay.
TEST(ValidatePrivateDevmode, RepairTable) {
    struct Case {
        const char* what;
        std::size_t off; // into the private part
        std::int16_t bad;
        std::int16_t repaired;
    } cases[] = {
        {"Duplex 6", priv::Duplex.offset, 6, 1},
        {"Duplex 5 kept", priv::Duplex.offset, 5, 5},
        {"DuplexIndex 3", priv::DuplexIndex.offset, 3, 0},
        {"ColorMode 2", priv::ColorMode.offset, 2, 1},
        // Pages per sheet and zoom as PrintRender prints them.
        {"MultipleUp 23", priv::MultipleUp.offset, 23, 1},
        {"MultipleUp 7", priv::MultipleUp.offset, 7, 1},
        {"MultipleUp 9 kept", priv::MultipleUp.offset, 9, 9},
        {"MultipleUp 22 kept", priv::MultipleUp.offset, 22, 22},
        {"MultipleUp 0", priv::MultipleUp.offset, 0, 1},
        {"Thickness 3", priv::Thickness.offset, 3, 1},
        {"FavoriteIndex -1", priv::FavoriteIndex.offset, -1, 26},
        {"FavoriteIndex 30", priv::FavoriteIndex.offset, 30, 26},
        {"Side 1182", priv::Side.offset, 1182, 0},
        {"Brightness[2] 101", priv::Brightness.offset + 4, 101, 0},
        {"Mismatch kept", priv::Mismatch.offset, 99, 99},
        {"BookletGutter kept", priv::BookletGutter.offset, -7, -7},
        {"zoom 0", priv::Zoom.offset, 0, 100},
        {"zoom 401", priv::Zoom.offset, 401, 100},
        {"zoom 25 kept", priv::Zoom.offset, 25, 25},
        {"watermark lock kept", priv::WatermarkLock.offset, 9, 9},
        {"watermark id 40", priv::WatermarkData.offset + wm::Id.offset, 40, 0},
        {"watermark font size 601", priv::WatermarkData.offset + wm::FontSize.offset, 601, 72},
        {"watermark position -1", priv::WatermarkData.offset + wm::Position.offset, -1, 0},
        {"watermark x percent kept", priv::WatermarkData.offset + wm::XPercent.offset, 300, 300},
        {"watermark font changed kept", priv::WatermarkData.offset + wm::FontChanged.offset, 9, 9},
        {"custom paper 3 length 2999", priv::CustomPaperEntry(2).offset + 2, 2999, 7015},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> p = Defaults();
        // Only the planted field differs from the defaults, so any other repair cannot mask or
        // cause the result.
        Set(p, I16Field{c.off}, c.bad);
        // ASSERT stops the test at once if validation refuses the data, since the value read back
        // would then mean nothing.
        ASSERT_EQ(ValidatePrivateDevmode(p), S_OK);
        EXPECT_EQ(Get(p, I16Field{c.off}), c.repaired) << c.what;
    }
}

// Text repairs: too long names are cut or replaced, an unterminated monitor name is emptied, and a
// cleared signature is restored.
TEST(ValidatePrivateDevmode, TextFields) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    // The fake library supplies resource string 202, which the test expects to replace the
    // 40-character favourite name.
    system.AddLibrary(u"7306enus.dll", {{202, u"Default Settings"}});
    std::vector<std::uint8_t> p = Defaults();
    // w is read again after p is validated, so it is expected to look at p's own watermark bytes
    // rather than a copy.
    Bytes w = Get(Bytes(p), priv::WatermarkData);
    // A 40-character watermark name is cut to 32 by the forced terminator and kept.
    for (std::size_t i = 0; i < 40; ++i) {
        Set(w, I16Field{wm::Name.offset + i * 2}, 'w');
    }
    Set(p, priv::FavoriteName, std::u16string(40, u'f'));
    for (std::size_t i = 0; i < 256; ++i) {
        // 256 characters fill the monitor field with no room left for a terminator; the test
        // expects it to read back empty.
        Set(p, I16Field{priv::Monitor.offset + i * 2}, 'm');
    }
    // A 25-character custom paper name is expected to come back cut to 24.
    Set(Get(Bytes(p), priv::CustomPaperEntry(0)), cpaper::Name, std::u16string(25, u'c'));
    Set(p, priv::Signature, 0u);
    ValidatePrivateDevmode(p);
    EXPECT_EQ(Get(w, wm::Name), std::u16string(32, u'w'));
    EXPECT_EQ(Get(p, priv::FavoriteName), u"Default Settings");
    EXPECT_EQ(Get(p, priv::Monitor), u"");
    EXPECT_EQ(Get(Get(ConstBytes(p), priv::CustomPaperEntry(0)), cpaper::Name), std::u16string(24, u'c'));
    EXPECT_EQ(Get(p, priv::Signature), kPrivSignature);
    // A name of exactly 32 characters is kept.
    Set(p, priv::FavoriteName, std::u16string(32, u'g'));
    ValidatePrivateDevmode(p);
    EXPECT_EQ(Get(p, priv::FavoriteName), std::u16string(32, u'g'));
    // An empty span is refused with E_PENDING.
    EXPECT_EQ(ValidatePrivateDevmode({}), E_PENDING);
    // The defaults come through unchanged.
    std::vector<std::uint8_t> d = Defaults();
    // Validation must not change a private part already in its default state.
    ValidatePrivateDevmode(d);
    EXPECT_EQ(d, Defaults());
}
