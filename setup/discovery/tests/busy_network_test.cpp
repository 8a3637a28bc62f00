// The searches on slower and busier networks, against scripted peers in a
// network namespace pair: devices answering late, after junk or another
// agent's answer, beside a flood, hundreds of printers answering at once,
// and crowds of answers faster than a search that paused between them read.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "peer_devices.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/sync.h"
#include "platform_testing/network_namespace.h"
#include "search_fixture.h"
#include "setup_discovery/net_printer_record.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/receive_phase.h"
#include "slp_responder.h"
#include "snmp_responder.h"

namespace {

using namespace discovery_testing;

// The addresses, sorted and joined: one listed twice shows twice.
std::string Sorted(std::vector<std::string> addresses) {
    std::sort(addresses.begin(), addresses.end());
    std::string out;
    for (const std::string& a : addresses)
        out += a + ";";
    return out;
}

// The addresses of the records, as Sorted gives them.
std::string SortedAddresses(const NetPrinterList& list) {
    std::vector<std::string> addresses;
    for (const NetPrinterRecord& r : list)
        addresses.push_back(Utf8(r.address));
    return Sorted(std::move(addresses));
}

// Empty when every one of `expected` is listed once and nothing else is;
// else how many were listed and the first few missing or listed twice.
std::string ListedOnce(const std::string& what, const NetPrinterList& list, const std::vector<std::string>& expected) {
    std::map<std::string, int> times;
    for (const NetPrinterRecord& r : list)
        ++times[Utf8(r.address)];
    std::string wrong;
    int shown = 0;
    for (const std::string& a : expected) {
        const auto found = times.find(a);
        const int n = found == times.end() ? 0 : found->second;
        if (n != 1 && shown++ < 5)
            wrong += " " + a + " listed " + std::to_string(n) + " times;";
        if (found != times.end())
            times.erase(found);
    }
    for (const auto& [a, n] : times)
        if (shown++ < 5)
            wrong += " " + a + " not expected;";
    if (shown == 0)
        return "";
    return what + ": " + std::to_string(list.size()) + " rows for " + std::to_string(expected.size()) +
           " devices;" + wrong + "\n";
}

using BusyNetworkTest = SearchTest;

// On the real clock, beside 200 devices of another model that answer the
// broadcast first: 100 devices that answer their name after 1.5 s, one
// whose name doesn't tell, each of its answers coming after 1 s,
// one answering only after the broadcast phase, two whose identity answer
// follows junk or another agent's answer, and one flooding the search with
// junk for 3 s. Every device answering in time is listed once, and the
// waits run together: the search ends with the broadcast phase.
TEST_F(BusyNetworkTest, SnmpDevicesAnsweringLateAfterJunkOrBesideAFloodAreListedOnce) {
    const std::vector<std::string> others = PeerAddresses(4, 200);
    std::vector<ScriptedDevice> devices(others.begin(), others.end());
    for (ScriptedDevice& d : devices) {
        d.sysName = "office";
        d.sysDescr = "Laser 9000 series";
    }
    const std::vector<std::string> slow = PeerAddresses(1, 100);
    for (const std::string& a : slow) {
        devices.emplace_back(a);
        devices.back().answerDelayMs = 1500;
    }
    ScriptedDevice describedLate("10.9.2.1"), tooLate("10.9.2.2"), afterJunk("10.9.2.3"),
        afterOtherAgent("10.9.2.4"), flooding("10.9.2.5");
    describedLate.sysName = "office";
    describedLate.answerDelayMs = 1000;
    tooLate.answerDelayMs = 6000;
    afterJunk.preamble = Preamble::Junk;
    afterOtherAgent.preamble = Preamble::OtherAgent;
    flooding.floodDatagrams = 3000;
    for (const ScriptedDevice& d : {describedLate, tooLate, afterJunk, afterOtherAgent, flooding})
        devices.push_back(d);
    std::vector<std::string> addresses;
    for (const ScriptedDevice& d : devices)
        addresses.push_back(d.address);

    const auto body = [&]() -> std::string {
        platform::UseRealClock();
        const pid_t peer =
            StartReadyPeer([&](int ready) { RunSnmpDevices(devices, "PRN-M7306", "Laser 7306 series", ready); });
        if (peer < 0)
            return "the devices did not start";
        NetPrinterList list;
        const ULONGLONG start = GetTickCount64();
        SearchPrintersIPv4(list, u"M7306", u"1");
        const ULONGLONG took = GetTickCount64() - start;
        StopPeerProcess(peer);
        std::vector<std::string> expected = slow;
        for (const char* a : {"10.9.2.1", "10.9.2.3", "10.9.2.4", "10.9.2.5"})
            expected.emplace_back(a);
        std::string failures = Expect("listed", SortedAddresses(list), Sorted(expected));
        // Waiting for the slow devices one after the other would take minutes.
        if (took >= 2 * kSilenceMs)
            failures += "the devices' waits added up: " + std::to_string(took) + " ms\n";
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(PeerLinkWithAddresses(addresses), body);
}

// 300 printers answering each of the four requests at once, beside one
// whose answer follows junk and another agent's answer: every one is read
// as it comes and listed once. Over IPv6 the same junk and other agent
// come before the printer's answer.
TEST_F(BusyNetworkTest, SlpPrintersBesideHundredsAndAfterJunkAreListedOnce) {
    const std::string junk(120, 'j');
    const std::vector<std::string> many = PeerAddresses(4, 300);
    std::vector<SlpPrinter> printers;
    for (const std::string& a : many)
        printers.push_back({a, {SlpAttributeReply("7306", "PRN-01", a)}});
    printers.push_back({"10.9.3.1",
                        {junk, SlpAttributeReply("9000", "OTHER-1", "10.9.3.1"),
                         SlpAttributeReply("7306", "PRN-J", "10.9.3.1")}});
    std::vector<std::string> addresses = many;
    addresses.emplace_back("10.9.3.1");

    const auto body = [&]() -> std::string {
        std::string failures;
        const pid_t v4 = StartReadyPeer([&](int ready) { RunSlpPrinters(printers, ready); });
        const pid_t v6 = StartReadyPeer([&](int ready) {
            RunSlpResponder({junk, SlpAttributeReply("9000", "OTHER-6", "10.9.0.8"),
                             SlpAttributeReply("7306", "PRN-06", "10.9.0.7")},
                            true, ready);
        });
        if (v4 < 0 || v6 < 0)
            return "the printers did not start";
        NetPrinterList list;
        SearchPrintersIPv4(list, u"M7306", u"0");
        failures += Expect("IPv4 printers", SortedAddresses(list), Sorted(addresses));
        const auto after = std::find_if(list.begin(), list.end(), [](const NetPrinterRecord& r) {
            return std::u16string_view(r.address) == u"10.9.3.1";
        });
        if (after != list.end())
            failures += Expect("after junk", Utf8(after->printerName), "PRN-J");
        SearchPrintersIPv6(list, u"M7306");
        failures += Expect("IPv6", Describe(list), "M7306|10.9.0.7|PRN-06;");
        StopPeerProcess(v4);
        StopPeerProcess(v6);
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(PeerLinkWithAddresses(addresses) + " && sleep 0.2", body);
}

// Crowds whose answers the kernel once dropped while the search slept
// between datagrams, or waited on its stop event before each: 1000 devices
// that each send junk before their identity answer, 300 printers that each
// send junk before every SLP answer, 1000 printers answering each SLP
// request 100 times, one device sending each answer 3000 times and 1000
// devices sending each 100 times. Each is searched as the wizard's pages
// search, with the event that stops the search, which the search looks at
// before every datagram. Every datagram queued is read before the search
// waits again, so every device is listed once. On the real clock; no time
// is asserted.
// The crowds of a thousand come at 50,000 datagrams a second, ten times
// what the search once read: sent as fast as a process here can, their
// pace would be this machine's, and a search under the sanitizers held
// off its processor for some tens of milliseconds loses whole devices.
constexpr int kCrowdDatagramsPerSecond = 50'000;

TEST_F(BusyNetworkTest, CrowdsOfAnswersAreReadWithoutLossByTheWizardsSearch) {
    const std::vector<std::string> thousand = PeerAddresses(1, 1000);
    const std::vector<std::string> hundreds(thousand.begin(), thousand.begin() + 300);
    const auto snmpDevices = [](const std::vector<std::string>& addresses, int copies, Preamble preamble) {
        std::vector<ScriptedDevice> devices;
        for (const std::string& a : addresses) {
            devices.emplace_back(a, copies);
            devices.back().preamble = preamble;
        }
        return devices;
    };
    const auto slpPrinters = [](const std::vector<std::string>& addresses, bool junk, int copies) {
        std::vector<SlpPrinter> printers;
        for (const std::string& a : addresses) {
            printers.push_back({a, {}});
            if (junk)
                printers.back().answers.push_back(std::string(120, 'j'));
            printers.back().answers.insert(printers.back().answers.end(), copies,
                                           SlpAttributeReply("7306", "PRN-01", a));
        }
        return printers;
    };
    const struct {
        const char* name;
        std::function<void(int ready)> serve;
        const char* platformType;
        std::vector<std::string> listed;
    } crowds[] = {
        {"1000 devices with junk before each identity answer",
         [&](int ready) {
             RunSnmpDevices(snmpDevices(thousand, 1, Preamble::Junk), "PRN-M7306", "Laser", ready, "",
                            kCrowdDatagramsPerSecond);
         },
         "1", thousand},
        {"junk before each SLP answer", [&](int ready) { RunSlpPrinters(slpPrinters(hundreds, true, 1), ready); },
         "0", hundreds},
        {"1000 SLP printers answering 100 times",
         [&](int ready) { RunSlpPrinters(slpPrinters(thousand, false, 100), ready, kCrowdDatagramsPerSecond); }, "0",
         thousand},
        {"3000 copies from one device",
         [&](int ready) {
             RunSnmpDevices(snmpDevices({"10.9.1.1"}, 3000, Preamble::None), "PRN-M7306", "Laser", ready);
         },
         "1", {"10.9.1.1"}},
        {"1000 devices answering 100 times",
         [&](int ready) {
             RunSnmpDevices(snmpDevices(thousand, 100, Preamble::None), "PRN-M7306", "Laser", ready, "",
                            kCrowdDatagramsPerSecond);
         },
         "1", thousand},
    };
    const auto body = [&]() -> std::string {
        platform::UseRealClock();
        std::string failures;
        for (const auto& crowd : crowds) {
            LoadConfig(crowd.platformType, "");
            // The devices are machines of their own: they send as fast as
            // they can, but leave this machine's processors to the search.
            const pid_t peer = StartReadyPeer([&](int ready) {
                setpriority(PRIO_PROCESS, 0, 10);
                crowd.serve(ready);
            });
            if (peer < 0)
                return std::string(crowd.name) + ": the devices did not start";
            // The search page's event, never set: the search runs to its end.
            HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            NetPrinterList list;
            SearchNetworkPrinters(u"M7306", list, stop);
            CloseHandle(stop);
            StopPeerProcess(peer);
            failures += ListedOnce(crowd.name, list, crowd.listed);
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(PeerLinkWithAddresses(thousand) + " && sleep 0.2", body);
}

} // namespace
