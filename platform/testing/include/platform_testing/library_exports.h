// What a built shared library exports, against the one list of its exports,
// and where it put the code its set-up runs.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace platform_testing {

// The global names of a linker version script.
std::set<std::string> ListedExports(const std::string& versionScript);
// The defined dynamic symbols of a built library, as the loader sees them.
std::set<std::string> DefinedExports(const std::string& library);
// The function sections a set-up path script (zeruv_setup_path_first) lists
// that the built library holds no function of inside its .text.setup.
std::vector<std::string> SetupPathMissing(const std::string& library, const std::string& script);

} // namespace platform_testing
