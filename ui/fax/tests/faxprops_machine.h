// A fax machine for the plug-in core's tests: the fax driver and a queue, the
// configuration file written by the test, the user's country.
#pragma once

#include <string>

#include "fax_test_machine.h"
#include "platform/machine_settings.h"
#include "platform_testing/programs.h"

namespace faxprops_test {

inline const std::u16string kConfigPath = fax_test::kProgramDir + u"\\FaxPropscfg.xml";
inline constexpr DWORD kGermany = 49; // an A4 country
inline constexpr DWORD kUnitedStates = 1;

// A driver node holding the given FeatureList content.
inline std::string WithFeatures(const std::string& featureList) {
    return "<TAGUS_QUENLO><PRINTER_DRIVER><UI><Fax><PrinterFeatures><FeatureList>" + featureList +
           "</FeatureList></PrinterFeatures></Fax></UI></PRINTER_DRIVER></TAGUS_QUENLO>";
}

class FaxPropsMachine : public fax_test::FaxMachine {
protected:
    void SetUp() override {
        FaxMachine::SetUp();
        SetCountry(kGermany);
        StartTrace();
    }
    static void WriteConfig(const std::string& content) { fax_test::PutFile(kConfigPath, content); }
    static void InstallShippedConfig() { platform_testing::InstallProgram("FaxPropscfg.xml", kConfigPath); }
    static void SetCountry(DWORD country) {
        auto settings = platform::GetMachineSettings();
        settings.country = country;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
    }
};

} // namespace faxprops_test
