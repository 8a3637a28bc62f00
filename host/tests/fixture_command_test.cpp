// The fixture command as tests and the main command run it: a driver
// registered and a queue added in the machine named by ZERUV_MACHINE.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform_testing/temp_machine.h"
#include "spooler_test_support.h"

using namespace spooler_test;

TEST(SpoolerFixture, TheCommandRegistersADriverAndAddsAQueue) {
    platform_testing::TempMachine machine;
    // The one test plug-in supplies all three driver files; each `source=name` argument installs
    // it under the Windows file name after the `=`.
    auto plugin = (platform_testing::BuildBinDir() / "spooler_test_plugin.so").string();
    ASSERT_EQ(
        RunBuiltProgram("zeruv-fixture",
                        {"add-queue", "--driver", "ZE-RUV Printer", "--driver-file",
                         plugin + "=PrintRender.dll", "--data-file", plugin + "=Model.dat", "--config-file",
                         plugin + "=PrintProps.dll", "--queue", "ZE-RUV Office", "--port", "LPT1:"}),
        0);

    HANDLE queue = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"ZE-RUV Office", &queue, nullptr));
    auto buffer = CheckSizeProtocol([&](LPBYTE b, DWORD cb, LPDWORD needed) {
        return GetPrinterDriverW(queue, nullptr, 3, b, cb, needed);
    });
    // Level-3 driver info must name the render file in version folder 3 of the driver folder.
    EXPECT_EQ(std::u16string(As<DRIVER_INFO_3W>(buffer).pDriverPath), kDriverDir + u"\\3\\PrintRender.dll");
    // The configuration file is checked on the host side, because level 3 reports it in a field
    // this test doesn't read.
    EXPECT_TRUE(std::filesystem::exists(platform::HostPath(kDriverDir + u"\\3\\PrintProps.dll")));
    // The command must also have put the spooler's own library in System32 of the machine.
    EXPECT_TRUE(std::filesystem::exists(platform::HostPath(u"C:\\Windows\\System32\\spoolss.dll")));
    ClosePrinter(queue);
}
