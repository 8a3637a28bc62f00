// The engine's two capability records, answered from the device record.
#pragma once

#include "platform/ddi_types.h"

struct PDEV;

// Fills a GDIINFO and copies at most cjCaps bytes of it (never more than the
// record's 320); returns TRUE.
BOOL FillDevCaps(PDEV* pdev, ULONG cjCaps, ULONG* pGdiInfo);
// Fills a DEVINFO with a new 256-entry gray palette (the record's earlier one
// deleted first) and copies at most cjDevInfo bytes of it; FALSE when the
// engine cannot create the palette.
BOOL FillDevInfo(PDEV* pdev, ULONG cjDevInfo, DEVINFO* pDevInfo);
