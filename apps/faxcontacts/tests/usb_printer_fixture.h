// A USB printer plugged into the test machine (port USB003) and queues on
// ports, for the tests of the USB link.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/devices.h"
#include "platform/paths.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/windows_baseline.h"

namespace device_test {

inline const platform_testing::UsbPrinter kUsbPrinter{u"VID_2F7A&PID_7306", u"ZR7306A0001", u"ZE-RUV", u"7306MF", 3};

// The path of the printer's USB printing interface.
inline std::u16string UsbInterfacePath() {
    return platform::DeviceInterfacePath(platform_testing::UsbDeviceId(kUsbPrinter), GUID_DEVINTERFACE_USBPRINT);
}

inline void PlugTestUsbPrinter() {
    ASSERT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(platform_testing::PlugUsbPrinter(kUsbPrinter), static_cast<DWORD>(ERROR_SUCCESS));
}

// A queue named `name` on `port` with a stand-in driver.
inline void AddQueueOn(const std::u16string& name, const std::u16string& port) {
    const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\";
    for (const char16_t* file : {u"Render.dll", u"Render.dat", u"Props.dll"}) {
        auto host = platform::HostPath(dir + file);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host) << "x";
    }
    platform_testing::AddLevel3Driver(u"Test Driver", u"Windows x64", u"Render.dll", u"Render.dat", u"Props.dll", {});
    ASSERT_EQ(platform_testing::AddQueue(name, u"Test Driver", port), static_cast<DWORD>(ERROR_SUCCESS));
}

} // namespace device_test
