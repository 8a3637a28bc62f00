// A machine with the fax driver installed as the installer will: FaxRender
// with FaxProps.dll as its configuration file, the configuration file, the
// TIFF library and the companion programs in the driver's "3" folder, a fax
// queue of the driver's name, and FaxProps loaded as the spooler loads it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fax_test_machine.h"
#include "faxprops_exports.h"
#include "platform_testing/programs.h"

namespace faxprops_plugin_test {

inline const std::u16string kQueue = fax_test::kDriverName; // "ZE-RUV Fax"
inline const std::u16string kContacts = fax_test::kProgramDir + u"\\FaxContacts.exe";
inline const std::u16string kWatch = fax_test::kProgramDir + u"\\FaxWatch.exe";

struct FaxPropsExports {
    decltype(&DrvConvertDevMode) convertDevMode = nullptr;
    decltype(&DrvDeviceCapabilities) deviceCapabilities = nullptr;
    decltype(&DrvDevicePropertySheets) devicePropertySheets = nullptr;
    decltype(&DrvDocumentEvent) documentEvent = nullptr;
    decltype(&DrvDocumentPropertySheets) documentPropertySheets = nullptr;
    decltype(&DrvPrinterEvent) printerEvent = nullptr;
};

class FaxPropsPluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The queue opened with the given access; closed by the fixture.
    HANDLE Open(ACCESS_MASK access = PRINTER_ALL_ACCESS);
    // The recording program as the address book and the fax monitor.
    static void InstallRecordingCompanions();
    static void CompanionExitsWith(int code) { fax_test::PutFile(u"C:\\companion_exit.txt", std::to_string(code)); }
    // The command lines the recording program was started with, in order.
    static std::vector<std::string> CompanionStarts();
    static std::string Trace() { return fax_test::ReadFile(fax_test::kMarker); }

    platform_testing::TempMachine machine_;
    // The TIFF library installed as the driver's "tiffLib.dll".
    const char* tiffLibrary_ = "tiffLib.so";
    FaxPropsExports exports_;
    HMODULE module_ = nullptr;
    std::vector<HANDLE> opened_;
};

} // namespace faxprops_plugin_test
