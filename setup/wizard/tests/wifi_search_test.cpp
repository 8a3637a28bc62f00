// The one-step wireless page's searches against real peers: each case runs
// the wizard in a network namespace of its own, beside a peer namespace
// where the SNMP devices and SLP printers of the discovery tests answer.
// Where namespaces are refused the tests are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "../../discovery/tests/slp_responder.h"
#include "../../discovery/tests/snmp_responder.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/ip_helper.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform_testing/network_namespace.h"
#include "setup_ids.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/install_page.h"
#include "setup_wizard/pages/wifi_config_page.h"
#include "wifi_test_support.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

std::string Expect(const std::string& what, const std::string& actual, const std::string& expected) {
    return actual == expected ? "" : what + ": got \"" + actual + "\", expected \"" + expected + "\"\n";
}

enum Peer { kSnmp, kSlpV4, kSlpV6 };

pid_t StartDevice(Peer peer) {
    switch (peer) {
    case kSnmp:
        return StartPeer([](int ready) { discovery_testing::RunSnmpResponders({"10.9.0.2"}, "PRN-7306", "Laser", ready); });
    case kSlpV4:
        return StartPeer([](int ready) {
            discovery_testing::RunSlpResponder(discovery_testing::SlpAttributeReply("7306", "PRN-01", "10.9.0.2"), false,
                                               ready);
        });
    case kSlpV6:
        return StartPeer([](int ready) {
            discovery_testing::RunSlpResponder(discovery_testing::SlpAttributeReply("7306", "PRN-06", "10.9.0.7"), true,
                                               ready);
        });
    }
    return -1;
}

class WifiSearchTest : public WizardTest {
protected:
    WifiSearchTest() {
        platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0});
        PutInstallerFile(u"printer.inf", "[Version]\r\n");
        PutLanguageLibraries();
        PutBitmapLibrary();
    }
    ~WifiSearchTest() override { platform::UseRealClock(); }

    struct Outcome {
        LONG state = -1;
        std::string entries; // "queue|address|port;"
        std::string boxes;   // texts, "|" after each
        std::string status;  // status texts after the first
        std::size_t tries = 0;
        ULONGLONG virtualMs = 0;
    };

    // Opens the wizard on the one-step wireless page, answers the boxes in
    // order and follows the page until it hands over.
    Outcome RunSetUpPage(const std::vector<int>& answers) {
        Outcome out;
        const std::size_t triesBefore = CountOf(platform::ReadDebugLog(), "***GetHostnameByIP***");
        const std::size_t boxesBefore = user.MessageBoxes().size();
        for (int answer : answers)
            user.AnswerMessageBox(answer);
        CDlg_MainManage frame(nullptr, u"English");
        RunWizard(frame, [&](CDlg_MainManage& f) {
            const ULONGLONG start = GetTickCount64();
            ShowSetUpPage(f);
            StatusRecorder status(f.m_pWificonfig->GetDlgItem(IDC_WIFI_LABEL));
            PumpWhile(user, [&] { return f.m_state == WIZ_WIFICONFIG; });
            out.virtualMs = GetTickCount64() - start;
            out.state = f.m_state;
            out.status = status.Texts();
            for (const NetInstallEntry& e : f.m_context.netInstallList)
                out.entries += Utf8(e.queueName) + "|" + Utf8(e.address) + "|" + Utf8(e.portName) + ";";
            // The page's boxes only: the install that may follow has its own.
            const auto boxes = user.MessageBoxes();
            for (std::size_t n = boxesBefore; n < boxes.size(); ++n)
                out.boxes += Utf8(boxes[n].text) + "|";
        });
        out.tries = CountOf(platform::ReadDebugLog(), "***GetHostnameByIP***") - triesBefore;
        return out;
    }
};

const std::string kAgain = "Configured, but the printer was not found. Search again?|";
const std::string kNotFound = "Configured, but the printer was not found.|";
const std::string kSlow = "The network is slow, please wait...|";

// The address kind and the platform type choose the search: SNMP or SLP on
// IPv4 for a non-zero kind, SLP on IPv6 for zero; the device at the tool's
// address becomes the one entry, addressed by its name or, from SNMP, its
// IP address, on a standard port only for platform type "1".
TEST_F(WifiSearchTest, KindAndPlatformTypeChooseTheSearchAndMakeTheEntry) {
    const auto body = [this]() -> std::string {
        platform::UseHostAdapters(); // the namespace's own links
        struct Case {
            const char* name;
            Peer peer;
            const char* netType;
            std::uint32_t kind;
            const char* ipv4;
            const char* ipv6;
            std::string entries; // a regular expression; empty: not found
        } cases[] = {
            {"SNMP on IPv4", kSnmp, "1", 1, "10.9.0.2", "", "Model Two 0000\\|10\\.9\\.0\\.2\\|PNET[0-9]{3};"},
            {"SLP on IPv4", kSlpV4, "0", 1, "10.9.0.2", "", "Model Two 0000\\|PRN-01\\|;"},
            {"SLP on IPv6, type 1", kSlpV6, "1", 0, "", "10.9.0.7", "Model Two 0000\\|PRN-06\\|PNET[0-9]{3};"},
            {"SLP on IPv6, type 0", kSlpV6, "0", 0, "", "10.9.0.7", "Model Two 0000\\|PRN-06\\|;"},
            {"type 1 does not ask SLP on IPv4", kSlpV4, "1", 1, "10.9.0.2", "", ""},
            {"kind 0 does not ask SNMP", kSnmp, "1", 0, "10.9.0.2", "10.9.0.2", ""},
            {"another address", kSlpV4, "0", 1, "10.9.0.9", "", ""},
        };
        std::string failures;
        for (const Case& c : cases) {
            const pid_t device = StartDevice(c.peer);
            if (device < 0)
                return std::string(c.name) + ": the device did not start\n";
            PutConfig(WifiConfigText(c.netType));
            PutWifiTool(ToolResult(0, c.kind, c.ipv4, c.ipv6));
            const Outcome out = RunSetUpPage(c.entries.empty() ? std::vector<int>{IDCANCEL} : std::vector<int>{});
            StopPeer(device);
            const std::string name = c.name;
            if (c.entries.empty()) {
                failures += Expect(name + ": boxes", out.boxes, kAgain);
                failures += Expect(name + ": state", std::to_string(out.state), std::to_string(WIZ_MAIN));
                failures += Expect(name + ": entries", out.entries, "");
                failures += Expect(name + ": tries", std::to_string(out.tries), "3");
            } else {
                if (!std::regex_match(out.entries, std::regex(c.entries)))
                    failures += name + ": entries \"" + out.entries + "\"\n";
                failures += Expect(name + ": boxes", out.boxes, "");
                failures += Expect(name + ": tries", std::to_string(out.tries), "1");
                if (out.state != WIZ_INSTALLING && out.state != WIZ_COMPLETE)
                    failures += name + ": ended on step " + std::to_string(out.state) + "\n";
            }
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kWifiLinkSetup, body);
}

// A tool that cannot start or writes nothing leaves the zeroed result: code
// 0, so the page searches (over IPv6) for an empty address, finds nothing
// and asks; OK runs three more tries, after which it gives up.
TEST_F(WifiSearchTest, ZeroedResultSearchesThenAsksAndGivesUpAfterARetry) {
    const auto body = [this]() -> std::string {
        platform::UseHostAdapters();
        PutConfig(WifiConfigText("1"));
        struct Case {
            const char* name;
            bool tool; // the tool is on the medium and writes nothing
            std::vector<int> answers;
            std::string boxes;
            std::string status;
            std::size_t tries;
        } cases[] = {
            {"no tool, Cancel", false, {IDCANCEL}, kAgain, "Connecting...|" + kSlow + kSlow + kSlow, 3},
            {"nothing written, OK", true, {IDOK, IDOK}, kAgain + kNotFound,
             "Connecting...|" + kSlow + kSlow + kSlow + "Connecting...|" + kSlow + kSlow + kSlow, 6},
        };
        std::string failures;
        for (const Case& c : cases) {
            if (c.tool)
                PutWifiTool({});
            const Outcome out = RunSetUpPage(c.answers);
            const std::string name = c.name;
            failures += Expect(name + ": boxes", out.boxes, c.boxes);
            failures += Expect(name + ": status", out.status, c.status);
            failures += Expect(name + ": tries", std::to_string(out.tries), std::to_string(c.tries));
            failures += Expect(name + ": state", std::to_string(out.state), std::to_string(WIZ_MAIN));
            failures += Expect(name + ": entries", out.entries, "");
            if (out.virtualMs < 5000 + c.tries * 3000)
                failures += name + ": only " + std::to_string(out.virtualMs) + " ms passed\n";
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE("", body);
}

// Close while the search thread runs: the wizard goes at once, the thread
// is stopped and waited for, and nothing of it comes after.
TEST_F(WifiSearchTest, CloseWhileSearching) {
    const auto body = [this]() -> std::string {
        platform::UseHostAdapters();
        PutConfig(WifiConfigText("0"));
        PutWifiTool(ToolResult(0, 0, "", "10.9.0.99"));
        user.AnswerMessageBox(IDOK);
        std::string status;
        CDlg_MainManage frame(nullptr, u"English");
        const INT_PTR result = RunWizard(frame, [&](CDlg_MainManage& f) {
            ShowSetUpPage(f);
            HWND label = f.m_pWificonfig->GetDlgItem(IDC_WIFI_LABEL);
            PumpWhile(user, [&] { return platform::TestUser::Text(label) == u"Configuring..."; });
            status = Utf8(platform::TestUser::Text(label));
            PostMessageW(f.GetSafeHwnd(), WM_CLOSE, 0, 0);
            user.PumpUntilIdle();
        });
        std::string failures = Expect("searching when closed", status, "Connecting...");
        failures += Expect("closed", std::to_string(result), std::to_string(IDCANCEL));
        const auto boxes = user.MessageBoxes();
        failures += Expect("boxes", std::to_string(boxes.size()), "1");
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE("", body);
}

// Close while a search listens on a silent network: the search's waits end
// at once, so the wizard goes without the rest of its 5 s receive phase
// passing (on the platform clock) and within a second on the real one.
TEST_F(WifiSearchTest, CloseEndsTheSearchAtOnce) {
    // The search listens once the page's wait for the printer to join its
    // network (5 s) and the IPv6 search's start delay (7 s) have passed.
    // Both pass at once on the platform clock, but on the search's thread:
    // closing before they have would count them as time the close took.
    constexpr ULONGLONG kSearchListensAfterMs = 5000 + 7000;
    const auto body = [this]() -> std::string {
        platform::UseHostAdapters(); // 10.9.0.1: the search listens there
        PutConfig(WifiConfigText("1"));
        PutWifiTool(ToolResult(0, 0, "", "10.9.0.99"));
        user.AnswerMessageBox(IDOK);
        ULONGLONG closedAt = 0;
        std::chrono::steady_clock::time_point realClosedAt;
        CDlg_MainManage frame(nullptr, u"English");
        const INT_PTR result = RunWizard(frame, [&](CDlg_MainManage& f) {
            const ULONGLONG shownAt = GetTickCount64();
            ShowSetUpPage(f);
            HWND label = f.m_pWificonfig->GetDlgItem(IDC_WIFI_LABEL);
            PumpWhile(user, [&] {
                return platform::TestUser::Text(label) == u"Configuring..." ||
                       GetTickCount64() < shownAt + kSearchListensAfterMs;
            });
            closedAt = GetTickCount64();
            realClosedAt = std::chrono::steady_clock::now();
            PostMessageW(f.GetSafeHwnd(), WM_CLOSE, 0, 0);
            user.PumpUntilIdle();
        });
        const ULONGLONG took = GetTickCount64() - closedAt;
        const auto realTook = std::chrono::steady_clock::now() - realClosedAt;
        std::string failures = Expect("closed", std::to_string(result), std::to_string(IDCANCEL));
        if (took >= 1000)
            failures += "the search held Close for " + std::to_string(took) + " ms\n";
        if (realTook >= std::chrono::seconds(1))
            failures += "Close took a second or more on the real clock\n";
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kWifiLinkSetup, body);
}

} // namespace
