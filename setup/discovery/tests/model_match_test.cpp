#include "setup_discovery/model_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ModelMatch, SlpNeedsTheWholeModelAndSnmpAPartOfTheText) {
    const struct {
        std::string device;
        bool slp, snmp;
    } cases[] = {
        {"ZE-RUV 7306", true, true},
        {"ze-ruv 7306", false, false},
        {"ZE-RUV 7306 Series", false, true},
        {"office ZE-RUV 7306", false, true},
        {"ZE-RUV 730", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlpModelMatches(c.device, u"ZE-RUV 7306"), c.slp) << c.device;
        EXPECT_EQ(SnmpTextNamesModel(c.device, u"ZE-RUV 7306"), c.snmp) << c.device;
    }
    // Device bytes are ANSI (code page 1252 on the test machine).
    EXPECT_TRUE(SlpModelMatches("Imprimante s\xE9rie 7", u"Imprimante s\u00E9rie 7"));
    EXPECT_TRUE(SnmpTextNamesModel("Imprimante s\xE9rie 7 A4", u"s\u00E9rie 7"));
}

} // namespace
