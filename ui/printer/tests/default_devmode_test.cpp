// The default device mode, byte for byte, for a metric and a Letter country.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_system.h"
#include "model/default_devmode.h"
#include "model/locale_helpers.h"
#include "model/watermark_defaults.h"
#include "platform/machine_settings.h"
#include "golden_devmode.h"
#include "platform_testing/temp_machine.h"

namespace {

using golden::Image;
using golden::Golden;

// Only the country of the temporary machine changes. A failed set ends this helper through its
// ASSERT.
void SetCountry(DWORD country) {
    platform::MachineSettings s = platform::GetMachineSettings();
    s.country = country;
    ASSERT_TRUE(platform::SetMachineSettings(s));
}

} // namespace

TEST(DefaultDevmode, GoldenMetricAndLetter) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    // Ids 202 and 146 are IDS_DEFAULT_FAVORITE and IDS_NO_WATERMARK.
    system.AddLibrary(u"7306enus.dll", {{202, u"Default Settings"}, {146, u"(none)"}});
    for (bool metric : {true, false}) {
        SetCountry(metric ? 49 : 1);
        // The 0xCC fill makes any byte InitDefaultDevmode leaves unwritten differ from the golden
        // image.
        Image dm(5064, 0xCC);
        ASSERT_TRUE(InitDefaultDevmode(dm, u"ZE-RUV Printer"));
        Image golden = Golden(metric);
        // Comparing byte by byte reports the first differing offset and which country failed.
        for (std::size_t i = 0; i < dm.size(); ++i) {
            ASSERT_EQ(dm[i], golden[i]) << (metric ? "metric" : "letter") << " byte " << i;
        }
    }
}

TEST(DefaultDevmode, MissingRecordsAndLongNames) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    std::u16string longName(40, u'n');
    system.AddLibrary(u"7306enus.dll", {{202, u"F"}, {146, longName}});
    // Empty records are refused: the public part with E_FAIL, the private part with E_PENDING.
    EXPECT_EQ(InitPublicDevmode({}, std::nullopt), E_FAIL);
    EXPECT_EQ(InitPrivateDevmode({}), E_PENDING);
    // 5063 bytes is one short of a whole device mode, so this init is refused.
    Image small(5063, 0);
    EXPECT_FALSE(InitDefaultDevmode(small, std::nullopt));
    Image dm(5064, 0xCC);
    ASSERT_TRUE(InitDefaultDevmode(dm, longName));
    // Device name: 31 characters and a zero; watermark name: 31 and a zero.
    EXPECT_EQ(dm[60], 'n');
    EXPECT_EQ(dm[62], 0);
    EXPECT_EQ(dm[220 + 1960 + 4 + 60], 'n');
    EXPECT_EQ(dm[220 + 1960 + 4 + 62], 0);
    // No device name: all 32 characters zero.
    ASSERT_TRUE(InitDefaultDevmode(dm, std::nullopt));
    EXPECT_EQ(Image(dm.begin(), dm.begin() + 64), Image(64, 0));
    // Zero libraries loaded shows that each init frees the language library it loaded.
    EXPECT_EQ(system.loadedLibraries, 0); // loaded for the call only
}

// The no-watermark name is localised once per process: a later language
// does not rename it again. Texts the library lacks are never stored: the
// favourite's name stays empty and the watermark keeps its built-in name.
TEST(DefaultDevmode, WatermarkNameLocalisedOnce) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    Image dm(5064, 0);
    ASSERT_TRUE(InitDefaultDevmode(dm, u"P"));
    // Reads little-endian UTF-16 from off until a two-byte zero.
    auto text = [&](std::size_t off) {
        std::u16string t;
        for (std::size_t i = off; dm[i] != 0 || dm[i + 1] != 0; i += 2) {
            t.push_back(static_cast<char16_t>(dm[i] | dm[i + 1] << 8));
        }
        return t;
    };
    // Without a library, the favourite's name stays empty and the watermark keeps its built-in
    // name.
    EXPECT_EQ(text(220 + 336), u"");
    EXPECT_EQ(text(220 + 1960 + 4), u"[No Watermark]");
    system.AddLibrary(u"7306enus.dll", {{202, u"Fav"}, {146, u"Kein"}});
    ASSERT_TRUE(InitDefaultDevmode(dm, u"P"));
    EXPECT_EQ(text(220 + 336), u"Fav");
    EXPECT_EQ(text(220 + 1960 + 4), u"Kein") << "still the built-in name, so localised now";
    // Even after ResetWatermarkDefaults, the watermark name stays the localised one.
    ResetWatermarkDefaults();
    ASSERT_TRUE(InitDefaultDevmode(dm, u"P"));
    EXPECT_EQ(text(220 + 1960 + 4), u"Kein");
}

// The built-in rows that seed the watermark store.
TEST(DefaultDevmode, BuiltInWatermarkRows) {
    struct Pin {
        std::size_t row, off;
        unsigned value;
    } pins[] = {
        {1, 0, 1}, {1, 2, 1}, {1, 4, 'C'}, {1, 70, 'C'}, {1, 200, 'A'}, {1, 784, 114}, {1, 790, 1},
        {1, 794, 45}, {1, 796, 0}, {1, 798, 5}, {1, 802, 1}, {1, 810, 50}, {1, 814, 1},
        {2, 0, 2}, {2, 4, 'W'}, {3, 0, 3}, {3, 70, '<'}, {3, 200, 'T'}, {3, 784, 72}, {3, 794, 0},
        {4, 0, 3}, {4, 2, 2}, {4, 70, 0}, {4, 200, 0}, {4, 796, 100}, {4, 810, 0}, {4, 812, 0},
        {0, 4, '['}, {0, 784, 54}, {0, 790, 0}, {0, 802, 0},
    };
    for (const Pin& p : pins) {
        // Each pin checks one little-endian 16-bit value at byte off of a built-in row.
        WatermarkRecord rec = WatermarkDefault(p.row);
        EXPECT_EQ(rec[p.off] | rec[p.off + 1] << 8, static_cast<int>(p.value)) << p.row << " @" << p.off;
    }
}

TEST(DefaultDevmode, MetricCountries) {
    struct Case {
        DWORD country;
        BOOL metric;
    } cases[] = {{1, FALSE}, {2, FALSE}, {52, FALSE}, {555, FALSE}, {49, TRUE}, {86, TRUE}, {600, TRUE}, {0, TRUE}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsMetricCountry(c.country), c.metric) << c.country;
    }
    platform_testing::TempMachine machine;
    // IsMetricLocale follows the machine's country setting.
    SetCountry(49);
    EXPECT_TRUE(IsMetricLocale());
    SetCountry(1);
    EXPECT_FALSE(IsMetricLocale());
}
