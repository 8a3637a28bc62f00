// The searches against real peers in a network namespace pair: snmpd as the
// SNMP device, a small SLP responder over IPv4 broadcast and ff02::116.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "peer_devices.h"
#include "platform/clock.h"
#include "platform/winsock.h"
#include "platform_testing/network_namespace.h"
#include "search_fixture.h"
#include "setup_discovery/local_network.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/ping_address.h"
#include "setup_discovery/receive_phase.h"
#include "slp_responder.h"
#include "snmp_responder.h"

namespace {

using discovery_testing::Describe;
using discovery_testing::Expect;
using discovery_testing::kPeerLinkSetup;
using discovery_testing::StartReadyPeer;
using discovery_testing::StartSnmpd;
using discovery_testing::StopPeerProcess;
using discovery_testing::Utf8;

const std::string kLinkSetup = kPeerLinkSetup;
// A second link to the same device, which answers on it from the same address.
const std::string kSecondLink =
    " && ip link add zw0 type veth peer name zw1 && ip link set zw1 netns $PEER && "
    "ip addr add 10.9.0.3/24 dev zw0 && ip link set zw0 up && "
    "nsenter -t $PEER -n ip addr add 10.9.0.2/24 dev zw1 && nsenter -t $PEER -n ip link set zw1 up";

pid_t StartSlpResponder(const std::string& answer, bool ipv6, int repeatMs = 0) {
    return StartReadyPeer([&](int ready) { discovery_testing::RunSlpResponder(answer, ipv6, ready, repeatMs); });
}

using NetworkSearchTest = discovery_testing::SearchTest;

TEST_F(NetworkSearchTest, SnmpDeviceNamedByItsNameTailOrDescription) {
    const auto body = [this]() -> std::string {
        struct Case {
            const char* sysName;
            const char* sysDescr;
            std::string expected;
        } cases[] = {
            {"PRN-M7306", "Office laser", "M7306|10.9.0.2|;"},     // the name's tail names the model
            {"office-a", "Laser 7306 series", "M7306|10.9.0.2|;"}, // the description does
            {"office-b", "Laser 9000 series", ""},                 // neither does
        };
        std::string failures;
        for (const Case& c : cases) {
            const pid_t snmpd = StartSnmpd(snmpFolder, c.sysName, c.sysDescr);
            if (snmpd < 0)
                return "snmpd did not answer";
            NetPrinterList list = {MakeNetPrinterRecord(u"stale", u"1.2.3.4", u"")};
            SearchPrintersIPv4(list, u"M7306", u"1");
            failures += Expect(c.sysName, Describe(list), c.expected);
            // An SLP search does not see the SNMP device.
            SearchPrintersIPv4(list, u"M7306", u"0");
            failures += Expect(std::string(c.sysName) + " over SLP", Describe(list), "");
            StopPeerProcess(snmpd);
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kLinkSetup, body);
}

// snmpd as the maker's own printer: its agent writes one-byte lengths where
// it can, and long-form ones around a description past 127 characters.
TEST_F(NetworkSearchTest, MakersPrinterFoundWithItsModelAddressAndName) {
    const auto body = [this]() -> std::string {
        const std::string longDescription =
            "ZE-RUV 7306 Series multifunction laser printer: print, copy, scan and fax; firmware 2.14.07; "
            "network module 1.8; engine 600 dpi; duplex unit; 250-sheet tray";
        struct Case {
            const char* sysName;
            std::string sysDescr;
        } cases[] = {
            {"office-c", longDescription}, // found by its description
            {"PRN-M7306", "Office laser"}, // found by its name
        };
        std::string failures;
        for (const Case& c : cases) {
            const pid_t snmpd =
                StartSnmpd(snmpFolder, c.sysName, c.sysDescr, discovery_testing::kMakerDevice);
            if (snmpd < 0)
                return "snmpd did not answer";
            failures += Expect(c.sysName, Describe(WholeSearch()), "base 0000|10.9.0.2|;");
            StopPeerProcess(snmpd);
        }
        return failures + (longDescription.size() > 127 ? "" : "the description is too short\n");
    };
    EXPECT_IN_NETWORK_NAMESPACE(kLinkSetup, body);
}

TEST_F(NetworkSearchTest, PlatformTypeChoosesTheSearch) {
    const auto body = [this]() -> std::string {
        const pid_t snmpd = StartSnmpd(snmpFolder, "PRN-M7306", "Office laser");
        if (snmpd < 0)
            return "snmpd did not answer";
        std::string failures;
        LoadConfig("0", "1"); // the model's own entry selects SNMP
        failures += Expect("NetPrinter 1 over Nettype 0", Describe(WholeSearch()), "base 0000|10.9.0.2|;");
        LoadConfig("0", ""); // an empty entry leaves Nettype in force: SLP finds nothing
        failures += Expect("empty NetPrinter", Describe(WholeSearch()), "");
        failures += Expect("pings", pinged, "");
        StopPeerProcess(snmpd);
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kLinkSetup, body);
}

TEST_F(NetworkSearchTest, DeviceOnTwoInterfacesGivesOneRecord) {
    const auto body = [this]() -> std::string {
        const pid_t snmpd = StartSnmpd(snmpFolder, "PRN-M7306", "Office laser");
        if (snmpd < 0)
            return "snmpd did not answer";
        std::string failures;
        NetPrinterList list;
        SearchPrintersIPv4(list, u"M7306", u"1");
        failures +=
            Expect("both interfaces", Describe(list), "M7306|10.9.0.2|;"); // the second dropped as it came
        failures += Expect("whole search", Describe(WholeSearch()), "base 0000|10.9.0.2|;");
        StopPeerProcess(snmpd);
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kLinkSetup + kSecondLink, body);
}

// Four links to silent peers: the interfaces are searched together, so the
// search waits no longer than on one (on the virtual clock, which moves on
// by exactly the waits).
TEST_F(NetworkSearchTest, FourInterfacesWaitNoLongerThanOne) {
    std::string setup = "true";
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        setup += " && ip link add za" + n + " type veth peer name zb" + n + " && ip link set zb" + n +
                 " netns $PEER && ip addr add 10.9." + n + ".1/24 dev za" + n + " && ip link set za" + n +
                 " up && nsenter -t $PEER -n ip link set zb" + n + " up";
    }
    const auto body = []() -> std::string {
        LocalAddressSlots slots{};
        std::string failures = Expect("interfaces", std::to_string(GetLocalIPv4Addresses(slots)), "4");
        const struct {
            const char16_t* platformType;
            ULONGLONG oneInterfaceMs;
        } cases[] = {{u"1", kSilenceMs}, {u"0", 1000 + 500 + 1000 + 500 + kSilenceMs}};
        for (const auto& c : cases) {
            NetPrinterList list;
            const ULONGLONG start = GetTickCount64();
            SearchPrintersIPv4(list, u"M7306", c.platformType);
            const ULONGLONG took = GetTickCount64() - start;
            if (took > c.oneInterfaceMs + 1) // and the 1 ms after the phase
                failures += "platform type " + Utf8(c.platformType) + ": " + std::to_string(took) + " ms\n";
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(setup, body);
}

// The printer's name is kept when it is a host name within the answer's
// 31-character field; any other name leaves the printer listed by its
// address, never unlisted.
TEST_F(NetworkSearchTest, SlpOverIPv4Broadcast) {
    const auto body = [this]() -> std::string {
        std::string failures;
        const std::string longest = "PRN-" + std::string(26, 'A') + "1"; // 31 characters
        struct Case {
            std::string model, name, expected;
        } cases[] = {
            // One answer to each of the four requests: the device is listed once.
            {"7306", "PRN-01", "M7306|10.9.0.2|PRN-01;"},
            {"7306X", "PRN-01", ""}, // another model
            {"7306", "PRN-7306MF-OFFICE", "M7306|10.9.0.2|PRN-7306MF-OFFICE;"},
            {"7306", longest, "M7306|10.9.0.2|" + longest + ";"},
            {"7306", longest + "2", "M7306|10.9.0.2|;"},          // past the field
            {"7306", "Dr\xC3\xBC" "cker-B\xC3\xBCro", "M7306|10.9.0.2|;"}, // UTF-8
            {"7306", "PRN;rm -rf", "M7306|10.9.0.2|;"},
            {"7306", "-PRN-01", "M7306|10.9.0.2|;"},
            {"7306", "", "M7306|10.9.0.2|;"},
        };
        for (const Case& c : cases) {
            const pid_t responder =
                StartSlpResponder(discovery_testing::SlpAttributeReply(c.model, c.name, "10.9.0.2"), false);
            NetPrinterList list;
            SearchPrintersIPv4(list, u"M7306", u"0");
            failures += Expect(c.model + " " + c.name, Describe(list), c.expected);
            if (c.name == "PRN-01" && !c.expected.empty()) {
                LoadConfig("0", "");
                failures += Expect("whole search", Describe(WholeSearch()), "base 0000|10.9.0.2|PRN-01;");
            }
            StopPeerProcess(responder);
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kLinkSetup, body);
}

// A peer that answers every few milliseconds is handled once: the phase
// ends as on a silent network (the four sends, then 5 s of silence). On the
// real clock: datagrams that keep coming cost no virtual time.
TEST_F(NetworkSearchTest, ChattyPeerCannotHoldTheSearch) {
    const auto body = []() -> std::string {
        platform::UseRealClock();
        const pid_t responder =
            StartSlpResponder(discovery_testing::SlpAttributeReply("7306", "PRN-01", "10.9.0.2"), false, 5);
        NetPrinterList list;
        const ULONGLONG start = GetTickCount64();
        SearchPrintersIPv4(list, u"M7306", u"0");
        const ULONGLONG took = GetTickCount64() - start;
        StopPeerProcess(responder);
        constexpr ULONGLONG kSilentNetworkMs = 1000 + 500 + 1000 + 500 + kSilenceMs;
        std::string failures;
        // A peer that held the phase would keep it open up to its 20 s cap.
        if (took > kSilentNetworkMs + 1500)
            failures += "the peer held the search: " + std::to_string(took) + " ms\n";
        failures += Expect("the chatty device", Describe(list), "M7306|10.9.0.2|PRN-01;");
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kLinkSetup, body);
}

// Devices that answer every request twice or six times, or answer the
// description with junk, are asked each thing once and make the search no
// longer than a silent network does.
TEST_F(NetworkSearchTest, RepeatingOrJunkAnsweringDeviceCannotStallTheSearch) {
    const auto body = [this]() -> std::string {
        const auto timed = [](NetPrinterList& list) {
            const ULONGLONG start = GetTickCount64();
            SearchPrintersIPv4(list, u"M7306", u"1");
            return GetTickCount64() - start;
        };
        NetPrinterList list;
        const ULONGLONG silent = timed(list);
        const std::string log = (machine.root() / "requests").string();
        struct Case {
            int copies;
            bool junk;
            std::string expected;
        } cases[] = {
            {2, false, "M7306|10.9.0.2|;"}, {6, false, "M7306|10.9.0.2|;"}, {1, true, ""}, {6, true, ""}};
        std::string failures;
        for (const Case& c : cases) {
            const std::string name =
                std::to_string(c.copies) + (c.junk ? " answers, junk description" : " answers");
            std::filesystem::remove(log);
            const pid_t peer = StartReadyPeer([&](int ready) {
                discovery_testing::RunSnmpDevices({{"10.9.0.2", c.copies, c.junk}}, "office",
                                                  "Laser 7306 series", ready, log);
            });
            const ULONGLONG took = timed(list);
            failures += Expect(name, Describe(list), c.expected);
            if (took > silent)
                failures +=
                    name + ": " + std::to_string(took) + " ms against " + std::to_string(silent) + " ms\n";
            std::ifstream requests(log);
            std::string all((std::istreambuf_iterator<char>(requests)), std::istreambuf_iterator<char>());
            failures += Expect(name + ", requests", all, "2 255.255.255.255\n5 10.9.0.2\n1 10.9.0.2\n");
            if (c.copies == 6 && !c.junk) { // a search past its ceiling listens no more
                SearchLimits ended;
                ended.endTick = GetTickCount() - 1;
                const ULONGLONG start = GetTickCount64();
                SearchPrintersIPv4(list, u"M7306", u"1", ended);
                if (GetTickCount64() - start > 1 || !list.empty())
                    failures += "a search past its ceiling went on\n";
            }
            StopPeerProcess(peer);
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kLinkSetup, body);
}

TEST_F(NetworkSearchTest, SlpOverIPv6OnlyWhenSlpFoundNothing) {
    const auto body = [this]() -> std::string {
        const pid_t responder =
            StartSlpResponder(discovery_testing::SlpAttributeReply("7306", "PRN-01", "10.9.0.7"), true);
        std::string failures;
        NetPrinterList list;
        SearchPrintersIPv6(list, u"M7306");
        failures += Expect("IPv6 search", Describe(list), "M7306|10.9.0.7|PRN-01;");
        LoadConfig("0", "");
        failures += Expect("SLP falls back to IPv6", Describe(WholeSearch()), "base 0000|10.9.0.7|PRN-01;");
        LoadConfig("1", "");
        failures += Expect("SNMP finding nothing", Describe(WholeSearch()), "");
        StopPeerProcess(responder);
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kLinkSetup + " && sleep 0.2", body);
}

} // namespace

namespace {

// The peer answers pings on 169.254.1.2 and 10.9.0.2; nobody has
// 169.254.1.3 or 10.9.0.4.
const std::string kPingSetup =
    kLinkSetup + " && ip addr add 169.254.1.1/16 dev zv0 && nsenter -t $PEER -n ip addr add 169.254.1.2/16 dev zv1";

std::string Addresses(const NetPrinterList& list) {
    std::string out;
    for (const NetPrinterRecord& r : list)
        out += Utf8(r.address) + ";";
    return out;
}

TEST_F(NetworkSearchTest, PingKeepsOnlyDevicesThatAnswer) {
    const auto body = []() -> std::string {
        std::string failures;
        struct Case {
            const char16_t* address;
            bool answers;
        } pings[] = {{u"169.254.1.2", true}, {u"10.9.0.2", true}, {u"169.254.1.3", false}, {u"10.9.0.4", false}};
        std::vector<std::u16string> addresses;
        for (const Case& c : pings)
            addresses.emplace_back(c.address);
        const std::vector<bool> answered = PingWithOwnStartup(addresses);
        for (std::size_t i = 0; i < std::size(pings); ++i)
            if (answered.at(i) != pings[i].answers)
                failures += Utf8(pings[i].address) + (pings[i].answers ? " did not answer\n" : " answered\n");
        for (const Case& c : pings) // one at a time
            if (PingWithOwnStartup({c.address}) != std::vector<bool>{c.answers})
                failures += Utf8(c.address) + " alone\n";
        WSADATA old{};
        WSAStartup(MAKEWORD(2, 0), &old);
        if (PingAddress(u"10.9.0.2", old))
            failures += "a ping under Windows Sockets 2.0\n";
        WSACleanup();

        const auto found = [] {
            NetPrinterList list;
            for (const char16_t* a : {u"169.254.1.2", u"169.254.1.3", u"10.9.0.2", u"10.9.0.4"})
                list.push_back(MakeNetPrinterRecord(u"M7306", a, u""));
            return list;
        };
        NetPrinterList list = found();
        const PingFunction ping = [](const std::vector<std::u16string>& addresses) {
            return PingWithOwnStartup(addresses);
        };
        KeepAnsweringPrinters(list, u"10.9.0.1", false, ping);
        failures += Expect("ordinary host", Addresses(list), "169.254.1.2;10.9.0.2;10.9.0.4;");
        list = found();
        KeepAnsweringPrinters(list, u"169.254.1.1", false, ping);
        failures += Expect("link-local host", Addresses(list), "169.254.1.2;10.9.0.2;");
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kPingSetup, body);
}

} // namespace
