// What the discovery tests against real peers share: the configuration of
// the chosen model "M7306", records as text, and peers started in the peer
// namespace once they listen.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform_testing/temp_machine.h"
#include "setup_discovery/network_search.h"

namespace discovery_testing {

std::string Utf8(std::u16string_view text);
// "queue|address|printer name" per record.
std::string Describe(const NetPrinterList& list);
// Empty when `actual` is `expected`, else a line that says what differs.
std::string Expect(const std::string& what, const std::string& actual, const std::string& expected);

// Runs `serve(readyFd)` in the peer namespace; its id once it listens, else -1.
pid_t StartReadyPeer(const std::function<void(int readyFd)>& serve);

class SearchTest : public ::testing::Test {
protected:
    // On the virtual clock, with the configuration of platform type "1".
    SearchTest();
    ~SearchTest() override;

    // The chosen model "M7306" is announced as "7306" and installed on the
    // driver model "base".
    static void LoadConfig(const std::string& netType, const std::string& perModel);

    // What the whole search finds; pinged addresses are noted, every one answers.
    NetPrinterList WholeSearch();

    platform_testing::TempMachine machine;
    std::filesystem::path snmpFolder = machine.root() / "snmp";
    std::string pinged;
};

} // namespace discovery_testing
