// N-up composition: the reduction of pages put several to a sheet.
#pragma once

#include "platform/win_types.h"

struct PDEV;

// Reduction in percent for the record's pages per sheet (4: 50, 9: 33.3333,
// 2: from the printable page, which also sets twoUpLayout); 0 otherwise.
double Nup_GetScale(PDEV* pdev);
