// The installer's medium as the end-to-end tests lay it in the machine.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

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

} // namespace wizard_test
