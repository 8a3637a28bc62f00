// The device record (PDEV): one heap block per device context, handed to GDI
// as the DHPDEV and back in every surface object. The block has a fixed size
// per build and is bracketed by "DPts" at its start and "DPne" at a fixed
// place; the fax build's fax block lies behind the end identifier.
#pragma once

#include <cstddef>

#include "devdata/devdata.h"
#include "platform/ddi_types.h"

class PageOutput;

inline constexpr DWORD kPdevBeginId = 0x73745044; // "DPts" in memory order
inline constexpr DWORD kPdevEndId = 0x656E5044;   // "DPne"
inline constexpr DWORD kPrinterPdevSize = 19096;
inline constexpr DWORD kFaxPdevSize = 22528;
inline constexpr DWORD kFaxBlockSize = kFaxPdevSize - kPrinterPdevSize; // 3,432
// The end identifier is the last word of the printer build's record, so both
// builds keep it at the same place.
inline constexpr std::size_t kPdevEndIdOffset = kPrinterPdevSize - 4;

#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
inline constexpr DWORD kPdevSize = kFaxPdevSize;
#else
inline constexpr DWORD kPdevSize = kPrinterPdevSize;
#endif

// docFlags bit 0: the back end's QvStartDoc has run for this document.
inline constexpr DWORD kDocStarted = 1;

inline constexpr int kMaxSubPages = 9;
inline constexpr int kMaxSpoolPages = 3000;
inline constexpr std::size_t kTempPathSize = 260;

// One stored N-up sub-page in the "pn" file.
struct NUP_SUBPAGE {
    DWORD bytesPerLine; // 0: empty entry
    DWORD lines;
    DWORD bytes;
    DWORD offset;       // of its first line in the "pn" file
    DWORD orientation;  // of the record when it was stored
};

// The replay spool: the "ps" and "head" files and what was kept in them.
struct SPOOLBLOCK {
    HANDLE hSpFile;
    HANDLE hHeadFile;
    DWORD pageCount; // pages kept for replay in this document
    DWORD headBytesSent; // of the "head" file, already replayed to the printer
    DWORD sizeArray[kMaxSpoolPages];
    char spFileName[kTempPathSize];
    char headFileName[kTempPathSize];
};

struct PDEV {
    DWORD beginId;
    DWORD size;
    HANDLE hPrinter;
    DWORD jobId;
    HPALETTE hPalette;
    HDEV hdev;
    HBITMAP hBitmap;
    HSURF hSurface;
    SURFOBJ* psoBitmap;
    DWORD outputPageCount;
    DWORD sentPageCount;
    PVOID pDocBuffer;
    DWORD cxDither;
    DWORD cyDither;
    SURFOBJ* psoLast;
    BYTE* pGDIImage;
    DWORD imageBytes;
    BYTE* pSheet;

    // What the device mode gave the record (FillDevData and CalcPaperSize).
    DEVDATA dd;

    HANDLE hNupFile;
    char nupFileName[kTempPathSize];
    DWORD twoUpLayout;
    DWORD nupWritePos;
    DWORD subPageIndex;
    NUP_SUBPAGE subPages[kMaxSubPages];

    SPOOLBLOCK spool;
    BYTE bandIndex;
    bool sheetWhite; // a separate sheet (pSheet) has been made white for its first composition
    // Pages of the document not written yet (owned; see core/page_output.h).
    PageOutput* pageOutput;
    // endId is not a member: it lies at kPdevEndIdOffset of the block.
};
static_assert(sizeof(PDEV) <= kPdevEndIdOffset, "the record's fields must fit before the end identifier");
static_assert(sizeof(FAXBLOCK) <= kFaxBlockSize, "the fax block must fit its 3,432 bytes");

// A zero-filled record of this build's size with its identifiers written;
// null when memory cannot be had.
PDEV* AllocPDEV();
void FreePDEV(PDEV* pdev);

// Writes "DPts", this build's size and "DPne".
void SetPdevIds(PDEV* pdev);
DWORD PdevEndId(const PDEV* pdev);
// Fax build: the fax block behind the end identifier (null in the printer
// build, whose record has none).
FAXBLOCK* FaxBlock(PDEV* pdev);

// Identifiers only; sets no error code.
BOOL bValidatePDEV(const PDEV* pdev);
// The record behind a surface object: identifiers and this build's size, else
// ERROR_INVALID_HANDLE; an aborted job yields null without an error code.
PDEV* ValidatePDEVFromSurfObj(SURFOBJ* pso);
