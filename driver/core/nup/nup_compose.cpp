// The N-up store: sub-pages kept in the "pn" file until a sheet is full or
// the document ends, then put together in the sheet buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/pdev.h"
#include "core/temp_files.h"
#include "devdata/backend_hooks.h"
#include "nup/nup.h"
#include "platform/files.h"
#include "platform/win_errors.h"
#include "trace/driver_trace.h"

namespace {

[[maybe_unused]] int LastError() { return static_cast<int>(GetLastError()); }

bool Empty(const PDEV* pdev, int index) {
    return index < 0 || static_cast<DWORD>(index) >= pdev->subPageIndex || index >= kMaxSubPages ||
           pdev->subPages[index].bytesPerLine == 0;
}

void ResetStore(PDEV* pdev) {
    pdev->subPageIndex = 0;
    pdev->nupWritePos = 0;
    std::memset(pdev->subPages, 0, sizeof pdev->subPages);
    if (pdev->hNupFile) {
        RewindFile(pdev->hNupFile);
    }
}

// The slack of a row of h-byte, l-line sub-pages against the sheet.
void Slack(SHORT pagesPerSheet, long h, long l, long u, long v, long& m, long& o) {
    const long across = pagesPerSheet == 9 ? 3 : pagesPerSheet == 4 ? 2 : 1;
    const long down = pagesPerSheet == 9 ? 3 : 2;
    m = across * h - u;
    o = down * l - v;
}

// Lines [first, first + count) of a stored sub-page from the "pn" file.
BOOL ReadSubPageLines(PDEV* pdev, const NUP_SUBPAGE& sub, long first, long count, BYTE* out,
                      [[maybe_unused]] int row, [[maybe_unused]] int entry) {
    const DWORD size = static_cast<DWORD>(count) * sub.bytesPerLine;
    const DWORD at = sub.offset + static_cast<DWORD>(first) * sub.bytesPerLine;
    DWORD read = 0;
    if (SetFilePointer(pdev->hNupFile, static_cast<LONG>(at), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(pdev->hNupFile, out, size, &read, nullptr)) {
        QV_TRACE(0, "! ComposeSubPage: ReadFile return Fasle.[%d,%d,%d] Last error = %d", row, entry,
                 static_cast<int>(first), LastError());
        return FALSE;
    }
    if (read != size) {
        QV_TRACE(0, "! ComposeSubPage: actually read size!= requirement to read size. (%d!=%d)", static_cast<int>(read),
                 static_cast<int>(size));
        return FALSE;
    }
    return TRUE;
}

// Lines of a row are read in blocks small enough to stay in cache.
constexpr long kLinesPerRead = 256;

} // namespace

int NupRowsPerSheet(const PDEV* pdev) {
    switch (pdev->dd.pagesPerSheet) {
    case 2:
    case 4: return 2;
    case 9: return 3;
    default: return 1;
    }
}

BOOL Nup_Init(PDEV* pdev) {
    std::memset(pdev->subPages, 0, sizeof pdev->subPages);
    pdev->subPageIndex = 0;
    pdev->nupWritePos = 0;
    pdev->hNupFile = nullptr;
    TempFileStep step{};
    pdev->hNupFile = CreateDriverTempFile("pn", pdev->nupFileName, &step);
    if (pdev->hNupFile) {
        return TRUE;
    }
    switch (step) {
    case TempFileStep::Folder: QV_TRACE(0, "! Nup_Init: SHGetFolderPath return E_FAIL. LastError=%d", LastError()); break;
    case TempFileStep::Name: QV_TRACE(0, "! Nup_Init: GetTempFileName return 0. Last error = %d", LastError()); break;
    case TempFileStep::Create: QV_TRACE(0, "! Nup_Init: CreateFileA return NULL. Last error = %d", LastError()); break;
    }
    return FALSE;
}

BOOL ComposeSubPage(PDEV* pdev) {
    const NupLayoutTable* table =
        NupLayoutFor(pdev->dd.nupLayout, pdev->dd.pagesPerSheet, pdev->subPages[0].orientation == DMORIENT_PORTRAIT);
    if (!table) {
        QV_TRACE(0, "! ComposeSubPage: unsupport NUP layout. nupLayout=%d", static_cast<int>(pdev->dd.nupLayout));
        return FALSE;
    }
    if (!pdev->pSheet || !pdev->hNupFile) {
        return FALSE;
    }
    const long u = pdev->dd.sendPageFormat[0];
    const long v = pdev->dd.sendPageFormat[1];
    const long sheetBytes = u * v;
    if (!pdev->sheetWhite) {
        std::memset(pdev->pSheet, 255, static_cast<std::size_t>(sheetBytes));
        pdev->sheetWhite = true;
    }
    const long rowsPerSheet = NupRowsPerSheet(pdev);
    BYTE* sheet = pdev->pSheet;
    std::vector<BYTE> block[3];
    long p = 0;
    for (int row = 0; row < table->rows; ++row) {
        const int* entries = table->index + row * table->columns;
        int first = -1;
        for (int c = 0; c < table->columns && first < 0; ++c) {
            if (!Empty(pdev, entries[c])) {
                first = entries[c];
            }
        }
        if (first < 0) {
            p += v / rowsPerSheet * u;
            continue;
        }
        const long h = pdev->subPages[first].bytesPerLine;
        const long l = pdev->subPages[first].lines;
        long m, o;
        Slack(pdev->dd.pagesPerSheet, h, l, u, v, m, o);
        if (row == 0 && o < 0) {
            p += (-o / 2) * u;
        }
        for (long g0 = 0; g0 < l; g0 += kLinesPerRead) {
            const long lines = std::min(kLinesPerRead, l - g0);
            for (int c = 0; c < table->columns; ++c) {
                if (Empty(pdev, entries[c])) {
                    continue;
                }
                const NUP_SUBPAGE& sub = pdev->subPages[entries[c]];
                // A stored entry shorter than the row's first is refused, not read past.
                if (g0 + lines > static_cast<long>(sub.lines)) {
                    return FALSE;
                }
                block[c].resize(static_cast<std::size_t>(lines) * sub.bytesPerLine);
                if (!ReadSubPageLines(pdev, sub, g0, lines, block[c].data(), row, c)) {
                    return FALSE;
                }
            }
            for (long g = 0; g < lines; ++g) {
                if (m < 0) {
                    p += -m / 2;
                }
                for (int c = 0; c < table->columns; ++c) {
                    if (Empty(pdev, entries[c])) {
                        p += h;
                        continue;
                    }
                    const DWORD bpl = pdev->subPages[entries[c]].bytesPerLine;
                    // Nothing is written past the sheet.
                    if (p < 0 || p + static_cast<long>(bpl) > sheetBytes) {
                        return FALSE;
                    }
                    std::memcpy(sheet + p, block[c].data() + static_cast<std::size_t>(g) * bpl, bpl);
                    p += bpl;
                }
                if (m < 0) {
                    p += -m - (-m / 2);
                } else if (m > 0) {
                    p -= m;
                    if (p < 0 || p + m > sheetBytes) {
                        return FALSE;
                    }
                    std::memset(sheet + p, 255, static_cast<std::size_t>(m));
                }
            }
        }
    }
    return TRUE;
}

namespace {

bool SheetFullAtPageEnd(const PDEV* pdev, DWORD moment) {
    const DWORD perSheet = static_cast<DWORD>(pdev->dd.pagesPerSheet);
    return (moment & AT_END_PAGE) && pdev->subPageIndex == perSheet && (perSheet == 2 || perSheet == 4 || perSheet == 9);
}

} // namespace

bool Nup_SheetDue(const PDEV* pdev, DWORD moment) {
    return SheetFullAtPageEnd(pdev, moment) || ((moment & AT_END_DOC) && pdev->subPageIndex != 0);
}

BOOL Nup_GetEntiePage(PDEV* pdev, DWORD moment, BOOL* failed) {
    BOOL ignored = FALSE;
    BOOL& composeFailed = failed ? *failed : ignored;
    composeFailed = FALSE;
    BOOL composed = FALSE;
    if (SheetFullAtPageEnd(pdev, moment)) {
        if (!ComposeSubPage(pdev)) {
            QV_TRACE(0, "! Nup_GetEntiePage: ComposeSubPage(AT_END_PAGE) return false. ");
            composeFailed = TRUE;
            return FALSE;
        }
        ResetStore(pdev);
        composed = TRUE;
    }
    if (moment & AT_END_DOC) {
        if (pdev->subPageIndex == 0) {
            // A sheet composed at the end of the page is still ready.
            return composed;
        }
        if (!ComposeSubPage(pdev)) {
            QV_TRACE(0, "! Nup_GetEntiePage: ComposeSubPage(AT_END_DOC) return false. ");
            composeFailed = TRUE;
            return FALSE;
        }
        ResetStore(pdev);
        return TRUE;
    }
    return composed;
}
