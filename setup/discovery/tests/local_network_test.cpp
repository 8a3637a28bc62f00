#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ip_helper.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"
#include "setup_discovery/local_network.h"

namespace {

platform::NetworkAdapter Adapter(std::vector<std::string> addresses, bool ipv4 = true, bool ipv6 = true) {
    platform::NetworkAdapter adapter;
    adapter.name = "{a}";
    adapter.ipv4Enabled = ipv4;
    adapter.ipv6Enabled = ipv6;
    for (const std::string& a : addresses)
        adapter.addresses.push_back({a, a.find(':') == std::string::npos ? 24u : 64u});
    return adapter;
}

std::vector<std::string> Slots(int count, const LocalAddressSlots& slots) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(platform::ToUtf8(slots[i]));
    return out;
}

class LocalNetworkTest : public ::testing::Test {
protected:
    platform_testing::TempMachine machine;
};

TEST_F(LocalNetworkTest, EightRowsOfTheSortedTableLoopbackTakingNoSlot) {
    struct Case {
        const char* name;
        std::vector<std::string> addresses;
        std::vector<std::string> slots;
    } cases[] = {
        {"sorted", {"192.168.1.9", "10.0.0.5", "169.254.3.3"}, {"10.0.0.5", "169.254.3.3", "192.168.1.9"}},
        // Loopback is one of the eight rows looked at, so only seven fill.
        {"loopback among the first eight",
         {"128.0.0.1", "126.0.0.1", "126.0.0.2", "126.0.0.3", "128.0.0.2", "128.0.0.3", "126.0.0.4"},
         {"126.0.0.1", "126.0.0.2", "126.0.0.3", "126.0.0.4", "128.0.0.1", "128.0.0.2", "128.0.0.3"}},
        {"more than eight",
         {"10.0.0.9", "10.0.0.8", "10.0.0.7", "10.0.0.6", "10.0.0.5", "10.0.0.4", "10.0.0.3", "10.0.0.2", "10.0.0.1"},
         {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.8"}},
        {"IPv6 only addresses", {"fe80::1"}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::SetMachineAdapters({Adapter(c.addresses)})) << c.name;
        LocalAddressSlots slots{};
        const int count = GetLocalIPv4Addresses(slots);
        EXPECT_EQ(Slots(count, slots), c.slots) << c.name;
    }
    ASSERT_TRUE(platform::SetMachineAdapters({}));
    LocalAddressSlots slots{};
    EXPECT_EQ(GetLocalIPv4Addresses(slots), 0) << "a machine without network";
}

TEST_F(LocalNetworkTest, IPv6OnlyFollowsTheFirstAdapter) {
    struct Case {
        bool firstIpv4, firstIpv6;
        bool expected;
    } cases[] = {{true, true, false}, {true, false, false}, {false, true, true}, {false, false, true}};
    for (const Case& c : cases) {
        // The second adapter has IPv4 on and does not count.
        ASSERT_TRUE(platform::SetMachineAdapters(
            {Adapter({"10.0.0.5", "fe80::5"}, c.firstIpv4, c.firstIpv6), Adapter({"10.0.1.5"})}));
        EXPECT_EQ(IsIPv6Only(), c.expected) << c.firstIpv4 << c.firstIpv6;
    }
}

TEST_F(LocalNetworkTest, MachineAddressAndLookUps) {
    ASSERT_TRUE(platform::SetMachineAdapters({Adapter({"169.254.7.9"}), Adapter({"10.0.1.5"})}));
    EXPECT_EQ(MachineAddress(), u"169.254.7.9");

    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    struct Case {
        const char* host;
        const char* address; // nullptr: no answer
    } cases[] = {{"10.1.2.3", "10.1.2.3"}, {"", "0.0.0.0"}, {"fe80::1", nullptr}};
    for (const Case& c : cases) {
        AddrInfoPtr info = ResolveIPv4(c.host);
        ASSERT_EQ(info != nullptr, c.address != nullptr) << c.host;
        if (!info)
            continue;
        ASSERT_EQ(info->ai_family, AF_INET);
        EXPECT_EQ(platform::ToUtf8(DottedAddress(*reinterpret_cast<const sockaddr_in*>(info->ai_addr))), c.address)
            << c.host;
    }
    WSACleanup();
}

} // namespace
