// PrintRender's page output: the document and page hooks the driver core
// calls (declared by the core), the sheet compressor, the N-up sub-page
// writer and the watermark.
#pragma once

#include "core/pdev.h"
#include "devdata/backend_hooks.h"

// One finished sheet (pSheet, sendPageFormat) as one page of the job
// stream; blank sends a white page.
BOOL CompressAndSend(PDEV* pdev, BOOL blank);

// A page that fails for a reason of its own: the pages handed on before it
// are written first, as they would have been at once without threads; FALSE.
BOOL StopAfterSentPages(PDEV* pdev);

// The page in pGDIImage stored as the next sub-page of the N-up sheet. FALSE
// (with the last error set) when the page cannot be stored: it would be
// missing from its sheet.
BOOL StoreSubPage(PDEV* pdev);

// Whether the record's job is kept for a replay, and whether kept chunks also
// go to the printer at once.
bool PipelineReplays(const PDEV* pdev);
bool PipelineSendsAtOnce(const PDEV* pdev);
