#include "search_fixture.h"

#include <unistd.h>

#include <vector>

#include "peer_devices.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/setup_config.h"

namespace discovery_testing {

std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

std::string Describe(const NetPrinterList& list) {
    std::string out;
    for (const NetPrinterRecord& r : list)
        out += Utf8(r.queueName) + "|" + Utf8(r.address) + "|" + Utf8(r.printerName) + ";";
    return out;
}

std::string Expect(const std::string& what, const std::string& actual, const std::string& expected) {
    return actual == expected ? "" : what + ": got \"" + actual + "\", expected \"" + expected + "\"\n";
}

pid_t StartReadyPeer(const std::function<void(int readyFd)>& serve) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = StartInPeer([&] {
        close(ready[0]);
        serve(ready[1]);
        _exit(4);
    });
    close(ready[1]);
    char byte = 0;
    const bool listening = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return listening ? pid : -1;
}

SearchTest::SearchTest() {
    ResetSetupEngine();
    platform::UseVirtualClock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0});
    EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
    LoadConfig("1", "");
}

SearchTest::~SearchTest() {
    platform::UseRealClock();
    ResetSetupEngine();
}

void SearchTest::LoadConfig(const std::string& netType, const std::string& perModel) {
    const std::string xml = "<SERTUP_INFO><NETPLATFORM><Nettype>" + netType + "</Nettype><NetPrinter ID=\"M7306\">" +
                            perModel +
                            "</NetPrinter></NETPLATFORM><NETMDL><MDL ID=\"M7306\">7306</MDL></NETMDL>"
                            "<PriName><PriModel ID=\"M7306\">base</PriModel></PriName></SERTUP_INFO>";
    ASSERT_TRUE(LoadSetupConfigBytes(xml.data(), xml.size()));
}

NetPrinterList SearchTest::WholeSearch() {
    NetPrinterList records;
    SearchNetworkPrinters(
        u"M7306", records,
        [this](const std::vector<std::u16string>& addresses) {
            for (const std::u16string& address : addresses)
                pinged += Utf8(address) + ";";
            return std::vector<bool>(addresses.size(), true);
        },
        SearchLimits{});
    return records;
}

} // namespace discovery_testing
