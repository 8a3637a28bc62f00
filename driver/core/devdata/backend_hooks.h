// The DriverBackEnd hooks: the fixed names by which the core reaches a build's
// back end. Each build links its own bodies (the fax ones live beside the
// core, the printer ones in the printer back end, a recording set in the
// core's tests); every hook takes the device record.
#pragma once

#include "devdata.h"

struct PDEV;

// Moments of SendEntiePage.
inline constexpr DWORD AT_END_PAGE = 1;
inline constexpr DWORD AT_END_DOC = 2;

// Puts the device mode into range in place; returns TRUE.
BOOL VaildateSetUIData(devmode::PrinterDevmode& dm);
// Page geometry into the record; xDpi, yDpi, orientation, zoom and
// pagesPerSheet are already set.
void CalcPaperSize(PDEV* pdev, const devmode::PrinterDevmode& dm);
// First page of each document.
BOOL QvStartDoc(PDEV* pdev);
// Each page (each band of a banded page): the page prepared for output.
BOOL QvSendPage(PDEV* pdev);
// After QvSendPage: the page handed on, the page buffer white again. One body
// for both builds, in the core.
BOOL QvEndPage(PDEV* pdev);
// End of each document: last sheet out, job finished, temporary files gone.
BOOL QvEndDoc(PDEV* pdev);
// A finished page or N-up sheet passed to the page output; the moment is
// AT_END_PAGE, AT_END_DOC or both. FALSE only when the sheet cannot be
// composed or output.
BOOL SendEntiePage(PDEV* pdev, DWORD moment);
// Lets go of the back end's document buffer (pDocBuffer) and clears it: at
// the end of every document, however it ends, and when the record goes.
void ReleaseDocBuffer(PDEV* pdev);

#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
// The fax back end's page conversion and job start, and the cancelling and
// deleting of the spooler job when a page cannot be converted. An aborted
// document is discarded: nothing is sent and the job's files are removed.
BOOL CompressPage(PDEV* pdev);
BOOL StartFaxJob(PDEV* pdev);
void CancelFaxJob(PDEV* pdev);
void DiscardFaxJob(PDEV* pdev);
#endif
