#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/text.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"
#include "setup_discovery/found_printers.h"
#include "setup_discovery/net_port_names.h"
#include "setup_discovery/receive_phase.h"
#include "setup_discovery/search_settings.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/setup_config.h"

namespace {

std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

void LoadConfig(const std::string& netPlatform, const std::string& rest = "") {
    const std::string xml = "<SERTUP_INFO><NETPLATFORM>" + netPlatform + "</NETPLATFORM>" + rest + "</SERTUP_INFO>";
    ASSERT_TRUE(LoadSetupConfigBytes(xml.data(), xml.size()));
}

NetPrinterList Records(std::initializer_list<std::pair<const char16_t*, const char16_t*>> addressAndName) {
    NetPrinterList list;
    for (const auto& [address, name] : addressAndName)
        list.push_back(MakeNetPrinterRecord(u"M", address, name));
    return list;
}

std::vector<std::string> Addresses(const NetPrinterList& list) {
    std::vector<std::string> out;
    for (const NetPrinterRecord& r : list)
        out.push_back(Utf8(r.address));
    return out;
}

class SearchSettingsTest : public ::testing::Test {
protected:
    SearchSettingsTest() { ResetSetupEngine(); }
    ~SearchSettingsTest() override { ResetSetupEngine(); }
    platform_testing::TempMachine machine;
};

TEST_F(SearchSettingsTest, PlatformTypeFromNettypeAndPerModelEntry) {
    const std::string longType(200, '7');
    struct Case {
        const char* name;
        std::string netPlatform;
        std::string expected;
    } cases[] = {
        {"per-model 1 over Nettype 0", "<Nettype>0</Nettype><NetPrinter ID=\"M\">1</NetPrinter>", "1"},
        {"empty per-model entry", "<Nettype>1</Nettype><NetPrinter ID=\"M\"></NetPrinter>", "1"},
        {"another model's entry", "<Nettype>0</Nettype><NetPrinter ID=\"Other\">1</NetPrinter>", "0"},
        {"entry before Nettype", "<NetPrinter ID=\"M\">2</NetPrinter><Nettype>1</Nettype>", "2"},
        {"per-model cut to 129", "<Nettype>1</Nettype><NetPrinter ID=\"M\">" + longType + "</NetPrinter>",
         longType.substr(0, 129)},
        {"no Nettype", "<NetPrinter ID=\"Other\">1</NetPrinter>", ""},
    };
    for (const Case& c : cases) {
        LoadConfig(c.netPlatform);
        EXPECT_EQ(Utf8(ReadPlatformType(u"M")), c.expected) << c.name;
    }
    EXPECT_TRUE(IsSnmpPlatform(u"1"));
    for (const char16_t* other : {u"0", u"", u"1 ", u"01", u"2"})
        EXPECT_FALSE(IsSnmpPlatform(other)) << Utf8(other);
}

TEST_F(SearchSettingsTest, NothingReadWithoutConfiguration) {
    EXPECT_EQ(ReadPlatformType(u"M"), u"");
    EXPECT_EQ(ReadNetModelText(u"M"), u"");
    EXPECT_EQ(ReadQueueBaseName(u"M"), u"");
}

TEST_F(SearchSettingsTest, ModelTextAndQueueBaseSelectedByModel) {
    const std::string longModel(300, 'x');
    LoadConfig("<Nettype>1</Nettype>",
               "<NETMDL><MDL ID=\"Other\">Z1</MDL><MDL ID=\"M\">7306MF</MDL><MDL ID=\"L\">" + longModel +
                   "</MDL></NETMDL><PriName><PriModel ID=\"M\">Maker M Series</PriModel></PriName>");
    EXPECT_EQ(ReadNetModelText(u"M"), u"7306MF");
    EXPECT_EQ(ReadNetModelText(u"L").size(), kModelTextChars);
    EXPECT_EQ(ReadNetModelText(u"Unknown"), u"");
    EXPECT_EQ(ReadQueueBaseName(u"M"), u"Maker M Series");
    EXPECT_EQ(ReadQueueBaseName(u"Other"), u"");
}

TEST(FoundPrinters, DuplicatesKeepTheFirstRecord) {
    NetPrinterList list = Records({{u"10.0.0.1", u"first"},
                                   {u"10.0.0.2", u"b"},
                                   {u"10.0.0.1", u"second"},
                                   {u"10.0.0.1", u"third"},
                                   {u"10.0.0.10", u"c"},
                                   {u"10.0.0.2", u"b2"}});
    RemoveDuplicateAddresses(list);
    EXPECT_EQ(Addresses(list), (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.10"}));
    EXPECT_EQ(std::u16string(list[0].printerName), u"first");
    EXPECT_EQ(std::u16string(list[1].printerName), u"b");
}

TEST(FoundPrinters, AddressPrefixIsTheTextBeforeTheSecondDot) {
    EXPECT_EQ(AddressPrefix(u"169.254.3.4"), u"169.254");
    EXPECT_EQ(AddressPrefix(u"169.2545.3.4"), u"169.2545");
    EXPECT_EQ(AddressPrefix(u"169.254"), u"169.254");
    EXPECT_EQ(AddressPrefix(u"host"), u"host");
    EXPECT_EQ(AddressPrefix(u""), u"");
}

class PingFilterTest : public ::testing::Test {
protected:
    // 169.254.0.7 and 10.0.0.7 answer, every other address stays silent.
    PingFunction Ping() {
        return [this](const std::vector<std::u16string>& addresses) {
            ++calls;
            std::vector<bool> answered;
            for (const std::u16string& address : addresses) {
                pinged.push_back(Utf8(address));
                answered.push_back(address == u"169.254.0.7" || address == u"10.0.0.7");
            }
            return answered;
        };
    }
    platform_testing::TempMachine machine;
    std::vector<std::string> pinged;
    int calls = 0; // the devices are pinged together, in one call
};

TEST_F(PingFilterTest, OnlyLinkLocalDevicesArePingedOnAnOrdinaryHost) {
    struct Case {
        const char16_t* machineAddress;
        bool ipv6Only;
        std::vector<std::string> kept, pinged;
    } cases[] = {
        {u"192.168.1.5", false, {"169.254.0.7", "10.0.0.8"}, {"169.254.0.7", "169.254.0.8"}},
        {u"", false, {"169.254.0.7", "10.0.0.8"}, {"169.254.0.7", "169.254.0.8"}},
        {u"192.168.1.5", true, {"169.254.0.7", "169.254.0.8", "10.0.0.8"}, {}},
        // A link-local host pings every device, whatever its first adapter says.
        {u"169.254.9.9", true, {"169.254.0.7"}, {"169.254.0.7", "169.254.0.8", "10.0.0.8"}},
    };
    for (const Case& c : cases) {
        pinged.clear();
        calls = 0;
        NetPrinterList list = Records({{u"169.254.0.7", u""}, {u"169.254.0.8", u""}, {u"10.0.0.8", u""}});
        KeepAnsweringPrinters(list, c.machineAddress, c.ipv6Only, Ping());
        EXPECT_EQ(Addresses(list), c.kept) << Utf8(c.machineAddress) << c.ipv6Only;
        EXPECT_EQ(pinged, c.pinged) << Utf8(c.machineAddress) << c.ipv6Only;
        EXPECT_EQ(calls, c.pinged.empty() ? 0 : 1) << Utf8(c.machineAddress) << c.ipv6Only;
    }
}

TEST_F(PingFilterTest, LinkLocalHostLogsEachPing) {
    NetPrinterList list = Records({{u"10.0.0.7", u""}, {u"10.0.0.8", u""}});
    KeepAnsweringPrinters(list, u"169.254.1.1", false, Ping());
    EXPECT_EQ(Addresses(list), std::vector<std::string>{"10.0.0.7"});
    const std::string log = platform::ReadDebugLog();
    const std::size_t success = log.find("ping sucess"), error = log.find("ping error");
    ASSERT_NE(success, std::string::npos) << log;
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_LT(success, error);
}

TEST_F(PingFilterTest, EmptyListPingsNothing) {
    NetPrinterList list;
    KeepAnsweringPrinters(list, u"169.254.1.1", false, Ping());
    EXPECT_EQ(calls, 0);
}

class QueueNamesTest : public ::testing::Test {
protected:
    QueueNamesTest() {
        ResetSetupEngine();
        platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 15, 9, 0, 0, 0});
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        LoadConfig("<Nettype>1</Nettype>",
                   "<PriName><PriModel ID=\"M\">base</PriModel><PriModel ID=\"N\">other</PriModel></PriName>");
    }
    ~QueueNamesTest() override {
        platform::UseRealClock();
        ResetSetupEngine();
    }
    void AddQueue(const std::u16string& name) {
        for (const char16_t* file : {u"Render.dll", u"Render.dat", u"Props.dll"}) {
            auto host = machine.host(std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64\\") + file);
            std::filesystem::create_directories(host.parent_path());
            std::ofstream(host) << "x";
        }
        platform_testing::AddLevel3Driver(u"Test Driver", u"Windows x64", u"Render.dll", u"Render.dat", u"Props.dll",
                                          {});
        ASSERT_EQ(platform_testing::AddQueue(name, u"Test Driver", u"LPT1:"), static_cast<DWORD>(ERROR_SUCCESS));
    }
    static std::vector<std::string> QueueNames(const NetPrinterList& list) {
        std::vector<std::string> out;
        for (const NetPrinterRecord& r : list)
            out.push_back(Utf8(r.queueName));
        return out;
    }
    platform_testing::TempMachine machine;
};

TEST_F(QueueNamesTest, NamesFollowListOrder) {
    NetPrinterList list = Records({{u"10.0.0.1", u""}, {u"10.0.0.2", u""}});
    AssignQueueNames(list);
    EXPECT_EQ(QueueNames(list), (std::vector<std::string>{"base 0000", "base 0001"}));
}

TEST_F(QueueNamesTest, ExistingQueuesAreSkippedAndEachKeyHasItsBase) {
    AddQueue(u"base 0000");
    AddQueue(u"base 0002");
    NetPrinterList list = Records({{u"10.0.0.1", u""}, {u"10.0.0.2", u""}});
    list.push_back(MakeNetPrinterRecord(u"N", u"10.0.0.3", u""));
    AssignQueueNames(list);
    // One counter for the whole search: it goes on past existing numbers
    // and by one per record, whatever the base.
    EXPECT_EQ(QueueNames(list), (std::vector<std::string>{"base 0003", "base 0004", "other 0005"}));
}

TEST(NetPortNames, RowsCountOnFromTheNextFreeName) {
    struct Case {
        const char16_t* nextFree;
        std::size_t row;
        const char* expected;
    } cases[] = {
        {u"PNET004", 0, "PNET004"},   {u"PNET004", 1, "PNET005"},   {u"PNET004", 3, "PNET007"},
        {u"PNET999", 1, "PNET1000"},  {u"PNET1000", 0, "PNET1000"}, {u"PNET1000", 1, "PNET1001"},
        {u"PNET000", 2, "PNET002"},   {u"", 0, ""},                 {u"", 1, ""},
        {u"PNET", 1, ""},             {u"PNETx1", 1, ""},           {u"LPT001", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(NetPortNameForRow(c.nextFree, c.row)), c.expected) << Utf8(c.nextFree) << " row " << c.row;
}

TEST(ReceivePhase, EndsAfterSilenceFromNewRespondersOrAtTheCap) {
    constexpr DWORD t0 = 0xFFFFF000u; // the tick count wraps during the phase
    ReceivePhase phase(t0);
    EXPECT_EQ(phase.NextTimeout(t0), kSilenceMs);
    EXPECT_EQ(phase.NextTimeout(t0 + 3000), 2000u) << "answers of known responders count nothing";
    EXPECT_EQ(phase.NextTimeout(t0 + 5000), 0u);
    ReceivePhase busy(t0);
    for (DWORD at = 4000; at <= 16000; at += 4000)
        busy.NewResponder(t0 + at);
    EXPECT_EQ(busy.NextTimeout(t0 + 16000), 4000u) << "the cap comes first";
    EXPECT_EQ(busy.NextTimeout(t0 + 19999), 1u);
    EXPECT_EQ(busy.NextTimeout(t0 + 20000), 0u);
    EXPECT_EQ(busy.NextTimeout(t0 + 60000), 0u);
    // The end of the whole search comes before the phase's own cap.
    const ReceivePhase late(t0, kSilenceMs, kPhaseCapMs, t0 + 3000);
    EXPECT_EQ(late.NextTimeout(t0 + 1000), 2000u);
    EXPECT_EQ(late.NextTimeout(t0 + 3000), 0u);
    for (DWORD ended : {t0, t0 - 1, t0 - 60000}) { // the search's end already passed
        const ReceivePhase over(t0, kSilenceMs, kPhaseCapMs, ended);
        EXPECT_EQ(over.NextTimeout(t0), 0u) << t0 - ended;
    }
}

} // namespace
