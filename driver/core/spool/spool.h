// Everything a rendering driver sends to the device goes through
// SendToSpooler; chunks of a job that must be replayed (collated copies,
// reverse order, manual duplex) are also kept in the "ps" (page data) and
// "head" (everything else) files and replayed by SP_Send.
#pragma once

#include "platform/win_types.h"

struct PDEV;

struct SP_PARAM {
    HANDLE hPrinter;
    const BYTE* data;
    DWORD dataSize;
    HANDLE hSpFile;
    HANDLE hHeadFile;
    DWORD page;        // 0-based page the chunk belongs to
    DWORD isPageData;  // a chunk of a page's data
    DWORD spooling;    // the job is held for replay
    DWORD alsoSend;    // a kept chunk goes to the printer at once as well
    DWORD* sizeArray;  // the record's per-page byte counts
};

// Replay passes of SP_SendToSpooler.
inline constexpr int SP_ALL_PAGES = 1;
inline constexpr int SP_ODD_PAGES = 2;
inline constexpr int SP_EVEN_PAGES = 3;

// WritePrinter, retried after 150 ms (platform clock) only when a failed
// call wrote nothing; at most four attempts.
BOOL WritePrinterWithRetry(HANDLE hPrinter, const BYTE* data, DWORD size, DWORD* written);
BOOL SendToSpooler(SP_PARAM* psParam);
// Clears the spool block and creates the "ps" and "head" files.
BOOL SP_Init(PDEV* pdev);
BOOL SP_SendToSpooler(PDEV* pdev, int pass);
// The whole replay: all pages, or odd pages, the pause chunk, even pages.
BOOL SP_Send(PDEV* pdev);
// Whether the record's job is replayed (collated copies, reverse order or
// manual duplex).
bool RecordReplays(const PDEV* pdev);
