// Puts a printer driver and a queue into a machine the way the installer
// will: the built files are copied into the driver directory, the driver is
// added at level 3 (its files move into the "3" folder) and a queue is added
// on a port.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "platform_testing/temp_machine.h"

namespace platform_testing {

struct DriverFile {
    std::filesystem::path source; // a built file on the host
    std::u16string name;          // its name in the machine ("PrintRender.dll"); empty: the source's name
};

struct DriverAndQueue {
    std::u16string driverName;
    DriverFile driver, data, config;
    std::vector<DriverFile> dependent;
    std::u16string queueName; // empty: the driver name
    std::u16string port = u"LPT1:";
    std::u16string printProcessor = u"winprint";
    std::u16string environment = u"Windows x64";
};

// ERROR_SUCCESS, or the Windows error of the step that failed. The machine's
// "spoolss.dll" is installed as well when the build has it (binDir).
DWORD InstallDriverAndQueue(const DriverAndQueue& request,
                            const std::filesystem::path& binDir = BuildBinDir());

// Adds a level-3 driver whose files already lie in the driver directory
// (`driverFile` and the others are bare file names), with RAW as its data
// type. The result of AddPrinterDriverW, which leaves the error on failure.
BOOL AddLevel3Driver(const std::u16string& name, const std::u16string& environment,
                     const std::u16string& driverFile, const std::u16string& dataFile,
                     const std::u16string& configFile, const std::vector<std::u16string>& dependent);

// Adds a RAW queue on a port; ERROR_SUCCESS or the error of AddPrinterW.
DWORD AddQueue(const std::u16string& queueName, const std::u16string& driverName, const std::u16string& portName,
               const std::u16string& printProcessor = u"winprint");

// A USB printer plugged into the machine: its port (e.g. "USB001") appears.
DWORD AddUsbPrinterPort(const std::u16string& portName,
                        const std::u16string& description = u"Virtual printer port for USB");

// Copies the build's "spoolss.dll" into C:\Windows\System32 of the machine.
bool InstallSpoolerLibrary(const std::filesystem::path& binDir);

} // namespace platform_testing
