// The user's custom papers as the Paper page and the custom paper dialog
// read them from the custom paper store.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pages/paper/custom_paper_record.h"

struct StoredCustomPaper {
    std::u16string entryName; // the name the store keeps the record under
    CustomPaper paper;
};

// Every record that loads, in store order.
std::vector<StoredCustomPaper> ReadStoredCustomPapers();
// The record of that paper id; none for an id that is no custom paper id.
std::optional<CustomPaper> FindStoredCustomPaper(int paperId);
// The record kept under that name.
std::optional<CustomPaper> LoadStoredCustomPaper(std::u16string_view entryName);

// 288 for an empty store, none (-1) for a full one (16 records), else the
// smallest custom paper id no record uses.
int FirstFreeCustomPaperId(std::span<const StoredCustomPaper> papers);
