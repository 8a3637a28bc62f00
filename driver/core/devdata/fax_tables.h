// Fax resolution and paper indexes and the fax page size table. Shared by the
// fax rendering driver, the fax plug-in and the address book, so this header
// depends on nothing of the driver.
#pragma once

#include <cstdint>

namespace faxtables {

inline constexpr int kResolutionCount = 4; // 0 standard, 1 fine, 2 superfine, 3 photo
inline constexpr int kPaperCount = 3;      // 0 A4, 1 Letter, 2 Legal

struct FaxResolution {
    std::int16_t yResolution;  // dmYResolution of the fax device mode
    std::int32_t renderDpi;    // x and y resolution the page is drawn at
    double tiffXDpi;
    double tiffYDpi;
};

struct FaxPageSize {
    std::int32_t width;
    std::int32_t height;
};

// Rows 0..3 by resolution index.
extern const FaxResolution kFaxResolutions[kResolutionCount];
// DMPAPER id of each fax paper index.
extern const std::int16_t kFaxPaperIds[kPaperCount];
// Fax page in pixels by [paper index][resolution index].
extern const FaxPageSize kFaxPageSizes[kPaperCount][kResolutionCount];

// Index for a dmYResolution (100, 200, 400, 300), -1 for any other value.
int FaxResolutionIndex(std::int16_t yResolution);
// Index for a dmPaperSize (9, 1, 5), -1 for any other value.
int FaxPaperIndex(std::int16_t paperSize);
// The indexes of a job's dmYResolution and dmPaperSize as FaxRender takes
// them for its page and the cover: any other value gives 0 (standard, A4),
// and `known` tells whether the value was one of the table's.
struct FaxIndexes {
    int resolution = 0;
    int paper = 0;
    bool resolutionKnown = false;
    bool paperKnown = false;
};
FaxIndexes FaxIndexesOf(std::int16_t yResolution, std::int16_t paperSize);
// Height of the gray page drawn for a fax page: twice the table height at
// standard, half at superfine, else the table height. Indexes must be valid.
std::int32_t FaxGrayPageHeight(int paperIndex, int resolutionIndex);

} // namespace faxtables
