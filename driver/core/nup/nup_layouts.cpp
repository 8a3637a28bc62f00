#include "nup/nup.h"

namespace {

// [order - 1][first sub-page portrait ? 0 : 1]
const NupLayoutTable kTwoUp[2][2] = {
    {{2, 1, {1, 0}}, {2, 1, {0, 1}}},
    {{2, 1, {0, 1}}, {2, 1, {1, 0}}},
};
// [order - 3][portrait ? 0 : 1]
const NupLayoutTable kFourUp[4][2] = {
    {{2, 2, {0, 1, 2, 3}}, {2, 2, {1, 3, 0, 2}}},
    {{2, 2, {0, 2, 1, 3}}, {2, 2, {2, 3, 0, 1}}},
    {{2, 2, {1, 0, 3, 2}}, {2, 2, {0, 2, 1, 3}}},
    {{2, 2, {2, 0, 3, 1}}, {2, 2, {0, 1, 2, 3}}},
};
const NupLayoutTable kNineUp[4][2] = {
    {{3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {3, 3, {2, 5, 8, 1, 4, 7, 0, 3, 6}}},
    {{3, 3, {0, 3, 6, 1, 4, 7, 2, 5, 8}}, {3, 3, {6, 7, 8, 3, 4, 5, 0, 1, 2}}},
    {{3, 3, {2, 1, 0, 5, 4, 3, 8, 7, 6}}, {3, 3, {0, 3, 6, 1, 4, 7, 2, 5, 8}}},
    {{3, 3, {6, 3, 0, 7, 4, 1, 8, 5, 2}}, {3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}}},
};

} // namespace

const NupLayoutTable* NupLayoutFor(DWORD order, SHORT pagesPerSheet, bool firstPortrait) {
    if (order < 1 || order > 6) {
        return nullptr;
    }
    const int side = firstPortrait ? 0 : 1;
    // The table follows the pages per sheet; an order meant for another count
    // (validation accepts every order with every count) takes that count's
    // default order, as the device mode's own default does.
    if (pagesPerSheet == 2) {
        return &kTwoUp[order == 2 ? 1 : 0][side];
    }
    const DWORD fourOrNine = order >= 3 ? order - 3 : 0;
    return pagesPerSheet == 4 ? &kFourUp[fourOrNine][side] : &kNineUp[fourOrNine][side];
}
