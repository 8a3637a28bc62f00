#pragma once

#include <string>

// True when a file or folder exists at the Windows path.
bool PathExists(const std::u16string& path);
