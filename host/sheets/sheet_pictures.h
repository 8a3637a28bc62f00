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

// A choice the user makes on a page of the document sheet: item `item`
// (from 0) of the page's combo or list box `control`. By position, so the
// same choice holds in every language.
struct SheetChoice {
    int page = 0;
    int control = 0;
    int item = 0;
};

// The document sheet opened as the queue's printing preferences: on each
// page the user makes that page's choices, its picture is taken
// ("document-<n>.png" into `folder`), then the user presses OK and the
// settings become the queue's default device mode, which every job takes
// unless its application says otherwise. The files written; on failure
// none, with one line in `error`, and the queue's settings unchanged.
std::vector<std::filesystem::path> SetPrintingPreferences(const std::u16string& queue,
                                                          const std::vector<SheetChoice>& choices,
                                                          const std::filesystem::path& folder, std::string& error);

} // namespace zeruv_sheet
