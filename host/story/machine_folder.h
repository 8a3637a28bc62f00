// The main job's folders: the machine folder must be a folder this user can
// write (made when missing), and the pictures folder inside it.
#pragma once

#include <filesystem>
#include <string>

namespace zeruv_run {

// Makes the folder when missing; false with one line saying why when it is
// a file, cannot be made or cannot be written.
bool PrepareFolder(const std::filesystem::path& folder, const std::string& what, std::string& error);

} // namespace zeruv_run
