// Leaving a search: on the real clock, every wait of the search ends at once
// when the search is stopped, and the pings of link-local devices run
// together within the search's ceiling.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/sync.h"
#include "platform_testing/network_namespace.h"
#include "peer_devices.h"
#include "search_fixture.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/ping_address.h"
#include "snmp_responder.h"

namespace {

using namespace discovery_testing;
using RealClock = std::chrono::steady_clock;

long long MsSince(RealClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(RealClock::now() - start).count();
}

using SearchStopTest = SearchTest;

// Each step stopped while it waits on a silent network: the SNMP broadcast
// phase (5 s), the SLP requests (3 s), the IPv6 search's start (7 s), a
// ping (1 s) and the whole search.
TEST_F(SearchStopTest, StopEndsEveryWaitAtOnce) {
    const auto body = []() -> std::string {
        platform::UseRealClock();
        struct Case {
            const char* name;
            int stopAfterMs;
            std::function<void(const SearchLimits&)> run;
        } cases[] = {
            {"SNMP broadcast phase", 300,
             [](const SearchLimits& l) {
                 NetPrinterList list;
                 SearchPrintersIPv4(list, u"M7306", u"1", l);
             }},
            {"SLP requests", 300,
             [](const SearchLimits& l) {
                 NetPrinterList list;
                 SearchPrintersIPv4(list, u"M7306", u"0", l);
             }},
            {"IPv6 start", 300,
             [](const SearchLimits& l) {
                 NetPrinterList list;
                 SearchPrintersIPv6(list, u"M7306", l);
             }},
            {"ping", 100, [](const SearchLimits& l) { PingWithOwnStartup({u"10.9.0.4"}, l); }},
            {"whole search", 300,
             [](const SearchLimits& l) {
                 NetPrinterList list;
                 SearchNetworkPrinters(u"M7306", list, l.stop);
             }},
        };
        std::string failures;
        for (const Case& c : cases) {
            SearchLimits limits;
            limits.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            RealClock::time_point stoppedAt;
            std::thread stopper([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.stopAfterMs));
                stoppedAt = RealClock::now();
                SetEvent(limits.stop);
            });
            c.run(limits);
            stopper.join();
            const long long after = MsSince(stoppedAt);
            if (after >= 500)
                failures += std::string(c.name) + ": ended " + std::to_string(after) + " ms after the stop\n";
            CloseHandle(limits.stop);
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kPeerLinkSetup, body);
}

// 128 link-local devices that answer SNMP but ignore pings: pinged together
// they cost one wait, not one each; and a search whose ceiling comes while
// they would be pinged ends at its ceiling. The bounds leave a busy machine
// room (one wait is a second, one each would be minutes).
TEST_F(SearchStopTest, LinkLocalPingsRunTogetherWithinTheCeiling) {
    std::vector<std::string> devices;
    for (int i = 1; i <= 128; ++i)
        devices.push_back("169.254.1." + std::to_string(i));
    std::vector<std::string> peerAddresses = devices;
    peerAddresses.emplace_back("10.9.0.2");
    const std::string setup = PeerLinkWithAddresses(peerAddresses) +
                              " && ip addr add 169.254.0.1/16 dev zv0 && "
                              "nsenter -t $PEER -n sysctl -qw net.ipv4.icmp_echo_ignore_all=1";
    const auto body = [&]() -> std::string {
        platform::UseRealClock();
        const pid_t peer = StartReadyPeer([&](int ready) {
            RunSnmpDevices(std::vector<ScriptedDevice>(devices.begin(), devices.end()), "PRN-M7306", "Laser", ready);
        });
        if (peer < 0)
            return "the devices did not start";
        std::string failures;
        std::vector<std::u16string> wide;
        for (const std::string& d : devices)
            wide.emplace_back(d.begin(), d.end());
        RealClock::time_point start = RealClock::now();
        const std::vector<bool> answered = PingWithOwnStartup(wide);
        const long long pingMs = MsSince(start);
        failures += Expect("answered", std::to_string(std::count(answered.begin(), answered.end(), true)), "0");
        if (pingMs >= 4000)
            failures += "128 pings took " + std::to_string(pingMs) + " ms\n";

        constexpr DWORD kCeilingMs = 3000; // within the broadcast phase
        SearchLimits limits;
        limits.endTick = GetTickCount() + kCeilingMs;
        NetPrinterList list;
        start = RealClock::now();
        SearchNetworkPrinters(
            u"M7306", list,
            [&](const std::vector<std::u16string>& found) {
                failures += Expect("pinged", std::to_string(found.size()), "128");
                return PingWithOwnStartup(found, limits);
            },
            limits);
        const long long searchMs = MsSince(start);
        failures += Expect("kept", Describe(list), "");
        if (searchMs >= kCeilingMs + 1500)
            failures += "the search ended " + std::to_string(searchMs) + " ms after its start\n";
        StopPeerProcess(peer);
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(setup, body);
}

} // namespace
