// The installer's medium as the end-to-end tests lay it in the machine, and
// the programs they start from it.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/win_types.h"

namespace wizard_test {

inline const std::u16string kMedium = u"C:\\ZE-RUV Setup";

// A package configuration for that medium: `own` (the models, their driver
// names, driver files and hardware ids) with what every such package
// shares: a printer-only package, the English setup library and licence,
// the printer INF, the install folders and the folders copied from the
// medium.
std::string MediumConfig(const std::string& own);

std::string ReadHostFile(const std::filesystem::path& path);

// SetupX64 with the English and bitmap libraries, the driver-package
// library, the configuration, the printer INF with `driverFiles` beside it
// in Driver\x64, the icon and the English licence.
void LayInstallerMedium(const std::string& config, std::initializer_list<const char16_t*> driverFiles);

// Starts a machine program by its command line and waits for its exit
// code; -1 when it cannot be started.
DWORD RunToEnd(std::u16string commandLine);

} // namespace wizard_test
