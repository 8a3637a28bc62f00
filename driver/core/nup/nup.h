// N-up composition: the reduction of pages put several to a sheet.
#pragma once

#include "platform/win_types.h"

struct PDEV;

// Reduction in percent for the record's pages per sheet (4: 50, 9: 33.3333,
// 2: from the printable page, which also sets twoUpLayout); 0 otherwise.
double Nup_GetScale(PDEV* pdev);

// Moments of Nup_GetEntiePage are those of SendEntiePage (AT_END_PAGE,
// AT_END_DOC, or both).

// Clears the stored sub-pages and creates the "pn" file.
BOOL Nup_Init(PDEV* pdev);
// Whether Nup_GetEntiePage at `moment` composes a sheet into pSheet: the
// sheet's last sub-page ended, or the document ended with sub-pages stored.
bool Nup_SheetDue(const PDEV* pdev, DWORD moment);
// TRUE when a sheet was composed into pSheet and is ready to leave. FALSE
// both when no sheet is ready and when composing failed; `failed` (when
// given) tells the two apart, so the caller can fail the page.
BOOL Nup_GetEntiePage(PDEV* pdev, DWORD moment, BOOL* failed = nullptr);
// Composes the current sheet from the stored sub-pages.
BOOL ComposeSubPage(PDEV* pdev);
// Rows of sub-pages on a sheet: 2 for 2 or 4 pages per sheet, 3 for 9, else 1.
int NupRowsPerSheet(const PDEV* pdev);

// A sheet layout: rows top to bottom, each listing left to right the storage
// index of the sub-page placed there.
struct NupLayoutTable {
    int rows;
    int columns;
    int index[9];
};
// The layout for an order 1..6, pages per sheet and the first sub-page's
// orientation: 2 pages per sheet take the two-page table (orders 3 to 6 as
// order 1), 4 and 9 their own (orders 1 and 2 as order 3). Null for an order
// outside 1..6.
const NupLayoutTable* NupLayoutFor(DWORD order, SHORT pagesPerSheet, bool firstPortrait);
