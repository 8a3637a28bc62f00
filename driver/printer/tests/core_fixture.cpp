// Stand-ins for the driver core's paper table and N-up scale, which the
// printer's device-mode hooks call; only the rows and page counts the tests
// use. They go when the core lands.
#include "printer/paper_geometry.h"

const PAPERINFO PaperTable[] = {
    {9, 2100, 2970, 5, 1, {0, 0}, 0, 0},  // A4
    {1, 2159, 2794, 5, 2, {0, 0}, 0, 0},  // Letter
    {20, 1048, 2413, 5, 9, {0, 0}, 1, 0}, // envelope, fed by hand
    {11, 1480, 2100, 5, 11, {0, 0}, 0, 0}, // A5
    {-1, 0, 0, 0, 0, {0, 0}, 0, 0},
};

int GetPaperArrayIndex(SHORT paperId, const PAPERINFO* table)
{
    for (int i = 0; table[i].id != -1; ++i)
        if (table[i].id == paperId) return i;
    return -1;
}

double Nup_GetScale(GeometryRecord& record)
{
    return record.pagesPerSheet == 4 ? 50 : record.pagesPerSheet == 9 ? 33.3333 : 0;
}
