// What a built shared library exports, against the one list of its exports.
#pragma once

#include <set>
#include <string>

namespace platform_testing {

// The global names of a linker version script.
std::set<std::string> ListedExports(const std::string& versionScript);
// The defined dynamic symbols of a built library, as the loader sees them.
std::set<std::string> DefinedExports(const std::string& library);

} // namespace platform_testing
