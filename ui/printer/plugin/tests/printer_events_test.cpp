// Printer events and the upgrade of the printer's stored record.
#include <gtest/gtest.h>

#include <filesystem>

#include "devmode/devmode_layout.h"
#include "platform/registry.h"
#include "platform/spooler_testing.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;
namespace spt = platform::spooler_testing;

std::vector<BYTE> PrinterData(HANDLE printer, const std::u16string& name) {
    DWORD type = 0, needed = 0;
    std::vector<BYTE> data(8192);
    if (GetPrinterDataW(printer, name.c_str(), &type, data.data(), static_cast<DWORD>(data.size()), &needed) !=
        ERROR_SUCCESS) {
        return {};
    }
    data.resize(needed);
    return data;
}

void PutPrinterData(HANDLE printer, const std::u16string& name, const std::vector<BYTE>& data) {
    BYTE size[4] = {static_cast<BYTE>(data.size()), 0, 0, 0};
    ASSERT_EQ(SetPrinterDataW(printer, (name + u"Size").c_str(), REG_DWORD, size, 4), ERROR_SUCCESS);
    ASSERT_EQ(SetPrinterDataW(printer, name.c_str(), REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
}


} // namespace

TEST(PrinterEvents, InitialiseStoresTheUsersDevmodeAndThePrintersDefault) {
    // Adding the queue (in the fixture) sent the initialise event.
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    std::vector<BYTE> stored = PrinterData(printer, u"PrivateDevmodeDataUser");
    ASSERT_EQ(stored.size(), kDevmodeSize);
    EXPECT_EQ(PrinterData(printer, u"PrivateDevmodeDataSizeUser"), (std::vector<BYTE>{0xC8, 0x13, 0, 0}));
    EXPECT_EQ(Get(stored, pub::dmDeviceName), kDriverName);
    EXPECT_EQ(QueueDefaultDevmode(printer), stored);

    std::u16string name = kDriverName;
    EXPECT_TRUE(m.exports().printerEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_FALSE(m.exports().printerEvent(std::u16string(u"No Such Printer").data(), PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_TRUE(m.exports().printerEvent(name.data(), PRINTER_EVENT_DELETE, 0, 0));
}

TEST(PrinterEvents, CacheRefreshRestoresTheClientOnEveryPath) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    std::u16string name = kDriverName, unknown = u"No Such Printer";
    spt::ClearImpersonationLog();
    EXPECT_TRUE(m.exports().printerEvent(name.data(), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
    EXPECT_FALSE(m.exports().printerEvent(unknown.data(), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
    EXPECT_EQ(spt::ImpersonationLog().size(), 4u);
    EXPECT_TRUE(spt::ImpersonationPaired());
    EXPECT_EQ(PrinterData(m.Open(), u"PrivateDevmodeDataUser").size(), kDevmodeSize);

    // Without the spooler's library nothing is reverted and the event fails.
    std::filesystem::remove(m.machine().host(u"C:\\Windows\\System32\\spoolss.dll"));
    spt::ClearImpersonationLog();
    EXPECT_FALSE(m.exports().printerEvent(name.data(), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
    EXPECT_TRUE(spt::ImpersonationLog().empty());
}

TEST(UpgradePrinter, TheRecordIsBroughtToVersion0x600) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    std::u16string name = kDriverName;
    DRIVER_UPGRADE_INFO_1 info{name.data(), nullptr};
    auto upgrade = [&] { return m.exports().upgradePrinter(1, reinterpret_cast<LPBYTE>(&info)); };
    struct Case {
        std::vector<BYTE> stored; // empty: none
        std::vector<BYTE> expected;
    };
    const Case cases[] = {
        {{}, {0x00, 0x06, 8, 0, 0, 0, 0, 0}},
        // An old record keeps its first `size` bytes under the new version and size.
        {{0x00, 0x05, 6, 0, 0xAA, 0xBB, 0xCC, 0xDD}, {0x00, 0x06, 8, 0, 0xAA, 0xBB, 0, 0}},
        {{0x10, 0x06, 8, 0, 1, 2, 3, 4}, {0x10, 0x06, 8, 0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        if (!c.stored.empty()) {
            PutPrinterData(printer, u"PrinterData", c.stored);
        }
        EXPECT_TRUE(upgrade());
        EXPECT_EQ(PrinterData(printer, u"PrinterData"), c.expected);
        EXPECT_EQ(PrinterData(printer, u"PrinterDataSize"), (std::vector<BYTE>{8, 0, 0, 0}));
    }
    SetLastError(0);
    EXPECT_FALSE(m.exports().upgradePrinter(2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    std::u16string unknown = u"No Such Printer";
    DRIVER_UPGRADE_INFO_1 other{unknown.data(), nullptr};
    SetLastError(0);
    EXPECT_FALSE(m.exports().upgradePrinter(1, reinterpret_cast<LPBYTE>(&other)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(m.exports().upgradePrinter(1, nullptr));
}
