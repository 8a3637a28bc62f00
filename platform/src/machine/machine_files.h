// Small files of the machine folder that several processes read.
#pragma once

#include <filesystem>
#include <string>

namespace platform::machine {

// Writes `text` through a temporary file of this process and a rename, so a
// reader sees the old contents or the new, never half; false on failure.
bool ReplaceFileContents(const std::filesystem::path& path, const std::string& text);

} // namespace platform::machine
