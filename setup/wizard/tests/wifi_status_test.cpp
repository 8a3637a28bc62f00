// What the install pages learn about the computer's wireless side, from
// machines with and without a connected network, library or adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "platform/ip_helper.h"
#include "platform/libraries.h"
#include "platform/wlan.h"
#include "platform_testing/temp_machine.h"
#include "setup_wizard/wifi_status.h"

namespace {

using platform::WlanInterface;

// Builds an interface whose GUID carries `id` in its first field and first trailing byte, so ids
// 1, 2 and 3 give three distinct interfaces that differ only in state and profile name.
WlanInterface Radio(BYTE id, WLAN_INTERFACE_STATE state, std::u16string profile) {
    return {GUID{id, 0, 0, {id}}, u"Radio", state, std::move(profile), "net"};
}

// One machine for GetConnectedWlanProfile: the interfaces it reports, which part of wlanapi.dll is
// taken away, and the profile name it should then return.
struct ProfileCase {
    const char* name;
    std::vector<WlanInterface> interfaces;
    // A non-empty text names a single export of wlanapi.dll to remove through
    // SetSystemLibraryRemoved.
    const char* removedCall; // "" the whole library, null nothing
    std::u16string expected;
};

class ConnectedProfileTest : public ::testing::TestWithParam<ProfileCase> {
protected:
    // GoogleTest builds a new fixture for each parameter, so every case starts from its own
    // TempMachine.
    platform_testing::TempMachine machine;
};

TEST_P(ConnectedProfileTest, FirstConnectedInterfaceGivesTheName) {
    const ProfileCase& c = GetParam();
    // The interface list and any removal are both in place before GetConnectedWlanProfile runs, so
    // each missing-function case has connected interfaces and must still give an empty name.
    ASSERT_TRUE(platform::SetWlanInterfaces(c.interfaces));
    if (c.removedCall) {
        ASSERT_TRUE(platform::SetSystemLibraryRemoved(u"wlanapi.dll", c.removedCall, true));
    }
    EXPECT_EQ(GetConnectedWlanProfile(), c.expected);
}

// Home is disconnected while Office and Lab are both connected, so expecting "Office" shows that
// the first connected interface in list order decides and later ones are ignored.
const std::vector<WlanInterface> kOfficeSecond = {Radio(1, wlan_interface_state_disconnected, u"Home"),
                                                  Radio(2, wlan_interface_state_connected, u"Office"),
                                                  Radio(3, wlan_interface_state_connected, u"Lab")};

// Cases with a removed function reuse the connected list, so their empty result comes from the
// missing function alone. An associating interface does not count as connected. The lambda names
// each instance after its case, such as ".../openMissing".
INSTANTIATE_TEST_SUITE_P(
    Machines, ConnectedProfileTest,
    ::testing::Values(
        ProfileCase{"connected", kOfficeSecond, nullptr, u"Office"},
        ProfileCase{"onlyDisconnected",
                    {Radio(1, wlan_interface_state_disconnected, u"Home"),
                     Radio(2, wlan_interface_state_associating, u"Cafe")},
                    nullptr, u""},
        ProfileCase{"noInterfaces", {}, nullptr, u""},
        ProfileCase{"libraryMissing", kOfficeSecond, "", u""},
        ProfileCase{"openMissing", kOfficeSecond, "WlanOpenHandle", u""},
        ProfileCase{"closeMissing", kOfficeSecond, "WlanCloseHandle", u""},
        ProfileCase{"freeMissing", kOfficeSecond, "WlanFreeMemory", u""},
        ProfileCase{"enumMissing", kOfficeSecond, "WlanEnumInterfaces", u""},
        // Looked up although the profile's XML is never read.
        ProfileCase{"getProfileMissing", kOfficeSecond, "WlanGetProfile", u""},
        ProfileCase{"queryMissing", kOfficeSecond, "WlanQueryInterface", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every adapter gets the same IPv4 address and prefix, so the cases differ only in name, type and
// description.
platform::NetworkAdapter Adapter(const char* name, DWORD type, const char16_t* description) {
    platform::NetworkAdapter a;
    a.name = name;
    a.description = description;
    a.type = type;
    a.addresses = {{"192.168.7.20", 24}};
    return a;
}

// One machine serves all cases, each setting its own adapter list first. The expected result is 1
// when any adapter has type IF_TYPE_IEEE80211, wherever it stands, and 0 for every other type.
TEST(WirelessAdapter, AnyAdapterOfTypeIeee80211Counts) {
    platform_testing::TempMachine machine;
    const struct {
        const char* name;
        std::vector<platform::NetworkAdapter> adapters;
        int expected;
    } cases[] = {
        {"none", {}, 0},
        {"wiredOnly", {Adapter("{a}", IF_TYPE_ETHERNET_CSMACD, u"Gigabit Ethernet")}, 0},
        {"wirelessSecond",
         {Adapter("{a}", IF_TYPE_ETHERNET_CSMACD, u"Gigabit Ethernet"),
          Adapter("{b}", IF_TYPE_IEEE80211, u"Dual Band Wireless")},
         1},
        {"wirelessOnly", {Adapter("{b}", IF_TYPE_IEEE80211, u"Dual Band Wireless")}, 1},
        {"otherTypes", {Adapter("{c}", 23, u"Dial-up"), Adapter("{d}", 131, u"Tunnel")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::SetMachineAdapters(c.adapters));
        EXPECT_EQ(HasWirelessAdapter(), c.expected);
    }
    // More adapters than a first look has room for: the list is read again, whole.
    std::vector<platform::NetworkAdapter> many;
    // Twelve wired adapters give 0. A thirteenth, wireless one appended at the very end gives 1,
    // which needs the list to be read to its last entry.
    for (int n = 0; n < 12; ++n)
        many.push_back(Adapter(("{w" + std::to_string(n) + "}").c_str(), IF_TYPE_ETHERNET_CSMACD, u"Wired"));
    ASSERT_TRUE(platform::SetMachineAdapters(many));
    EXPECT_EQ(HasWirelessAdapter(), 0);
    many.push_back(Adapter("{last}", IF_TYPE_IEEE80211, u"Wireless Last"));
    ASSERT_TRUE(platform::SetMachineAdapters(many));
    EXPECT_EQ(HasWirelessAdapter(), 1);
    // Each adapter looked at leaves its description and type in the trace.
    const std::string log = platform::ReadDebugLog();
    // The log is read once, after every case, so it must still hold entries from the earlier table
    // cases, including the type of a non-wireless adapter printed as a number.
    EXPECT_NE(log.find("Dual Band Wireless"), std::string::npos);
    EXPECT_NE(log.find("Tunnel"), std::string::npos);
    EXPECT_NE(log.find("131"), std::string::npos);
}

} // namespace
