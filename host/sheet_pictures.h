// Pictures of a queue's property sheet: the document sheet (as an
// application's document settings open it) or the device sheet (the
// queue's properties), each page shown in turn and written as a PNG.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zeruv_sheet {

enum class SheetKind { Document, Device };

// Writes "<kind>-<n>.png" (n from 1, in tab order) into `folder` (made when
// missing) and returns the files; on failure none, with one line in `error`.
std::vector<std::filesystem::path> WriteSheetPictures(const std::u16string& queue, SheetKind kind,
                                                      const std::filesystem::path& folder, std::string& error);

} // namespace zeruv_sheet
