#include "fax_tables.h"

namespace faxtables {

const FaxResolution kFaxResolutions[kResolutionCount] = {
    {100, 200, 204.0, 98.0},
    {200, 200, 204.0, 196.0},
    {400, 200, 204.0, 391.0},
    {300, 300, 300.0, 300.0},
};

const std::int16_t kFaxPaperIds[kPaperCount] = {9, 1, 5};

const FaxPageSize kFaxPageSizes[kPaperCount][kResolutionCount] = {
    {{1728, 1169}, {1728, 2338}, {1728, 4677}, {2592, 3507}},
    {{1728, 1100}, {1728, 2200}, {1728, 4400}, {2592, 3300}},
    {{1728, 1400}, {1728, 2800}, {1728, 5600}, {2592, 4200}},
};

int FaxResolutionIndex(std::int16_t yResolution) {
    for (int i = 0; i < kResolutionCount; ++i) {
        if (kFaxResolutions[i].yResolution == yResolution) {
            return i;
        }
    }
    return -1;
}

FaxIndexes FaxIndexesOf(std::int16_t yResolution, std::int16_t paperSize) {
    FaxIndexes indexes;
    const int resolution = FaxResolutionIndex(yResolution);
    const int paper = FaxPaperIndex(paperSize);
    indexes.resolutionKnown = resolution >= 0;
    indexes.paperKnown = paper >= 0;
    indexes.resolution = indexes.resolutionKnown ? resolution : 0;
    indexes.paper = indexes.paperKnown ? paper : 0;
    return indexes;
}

int FaxPaperIndex(std::int16_t paperSize) {
    for (int i = 0; i < kPaperCount; ++i) {
        if (kFaxPaperIds[i] == paperSize) {
            return i;
        }
    }
    return -1;
}

std::int32_t FaxGrayPageHeight(int paperIndex, int resolutionIndex) {
    std::int32_t h = kFaxPageSizes[paperIndex][resolutionIndex].height;
    if (resolutionIndex == 0) {
        return h * 2;
    }
    if (resolutionIndex == 2) {
        return h / 2;
    }
    return h;
}

} // namespace faxtables
