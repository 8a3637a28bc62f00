// Printer data values as size/data pairs, and the records stored in them.
#include <gtest/gtest.h>

#include <vector>

#include "devmode/devmode_layout.h"
#include "fake_system.h"
#include "model/default_devmode.h"
#include "model/printer_data.h"
#include "platform/machine_settings.h"
#include "platform/registry.h"
#include "platform_testing/temp_machine.h"

namespace {

HANDLE const kPrinter = reinterpret_cast<HANDLE>(0x10);

} // namespace

TEST(PrinterData, PairRoundTripAndDamage) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    PrinterDataPair pair = PrinterDataPairNames();
    std::vector<BYTE> record = BuildPrinterDataRecord();
    EXPECT_EQ(record, (std::vector<BYTE>{0x00, 0x06, 0x08, 0x00, 0, 0, 0, 0}));
    ASSERT_TRUE(WritePrinterDataValue(kPrinter, record, pair));
    EXPECT_EQ(system.printerData[u"PrinterDataSize"].type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(system.printerData[u"PrinterDataSize"].data, (std::vector<BYTE>{8, 0, 0, 0}));
    EXPECT_EQ(system.printerData[u"PrinterData"].type, static_cast<DWORD>(REG_BINARY));
    auto back = ReadPrinterDataValue(kPrinter, pair);
    ASSERT_TRUE(back);
    auto parsed = ParsePrinterDataRecord(*back);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, 0x600);
    EXPECT_EQ(parsed->size, 8);

    // A stored record shorter than its fields reads as missing.
    std::vector<BYTE> shortRecord{0x00, 0x06, 0x08};
    ASSERT_TRUE(WritePrinterDataValue(kPrinter, shortRecord, pair));
    back = ReadPrinterDataValue(kPrinter, pair);
    ASSERT_TRUE(back);
    EXPECT_FALSE(ParsePrinterDataRecord(*back));

    // Size value and data value that disagree, a zero or absurd size, a
    // size value of the wrong width: none.
    auto setSize = [&](std::vector<BYTE> size) { system.printerData[u"PrinterDataSize"].data = std::move(size); };
    setSize({8, 0, 0, 0}); // the data holds 3 bytes
    EXPECT_FALSE(ReadPrinterDataValue(kPrinter, pair));
    setSize({2, 0, 0, 0}); // the data holds more
    EXPECT_FALSE(ReadPrinterDataValue(kPrinter, pair));
    setSize({0, 0, 0, 0});
    EXPECT_FALSE(ReadPrinterDataValue(kPrinter, pair));
    setSize({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(ReadPrinterDataValue(kPrinter, pair));
    setSize({3, 0});
    EXPECT_FALSE(ReadPrinterDataValue(kPrinter, pair));
    system.printerData.clear();
    EXPECT_FALSE(ReadPrinterDataValue(kPrinter, pair));
}

TEST(PrinterData, PrivateDevmodePerUser) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    platform::MachineSettings s = platform::GetMachineSettings();
    s.userName = std::u16string(40, u'u');
    ASSERT_TRUE(platform::SetMachineSettings(s));
    std::vector<BYTE> dm(5064, 0);
    ASSERT_TRUE(InitDefaultDevmode(dm, u"P"));
    ASSERT_TRUE(WritePrivateDevmodeData(kPrinter, dm));
    const std::u16string user(31, u'u');
    ASSERT_TRUE(system.printerData.count(u"PrivateDevmodeData" + user));
    ASSERT_TRUE(system.printerData.count(u"PrivateDevmodeDataSize" + user));
    auto back = ReadPrivateDevmodeData(kPrinter);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, dm);

    // Stored sizes and versions from outside are replaced by ours.
    auto& stored = system.printerData[u"PrivateDevmodeData" + user].data;
    stored[68] = 0xFF;
    stored[69] = 0x7F;
    stored[70] = 0xFF;
    stored[71] = 0xFF;
    back = ReadPrivateDevmodeData(kPrinter);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, dm);
    // A stored record that is not whole reads as missing.
    stored.resize(5000);
    system.printerData[u"PrivateDevmodeDataSize" + user].data = {0x88, 0x13, 0, 0};
    EXPECT_FALSE(ReadPrivateDevmodeData(kPrinter));
}
