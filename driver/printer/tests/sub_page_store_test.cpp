// The N-up sub-page writer: the band of each layout as the turned and
// centred page, and nothing that would silently go missing.
#include "printer/image_ops.h"
#include "printer/page_pipeline.h"

#include "core/page_buffers.h"
#include "core/temp_files.h"
#include "nup/nup.h"
#include "platform/files.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(StoreSubPage, ASubPageBeyondTheSheetOrAFailedStoreFailsThePage)
{
    PDEV* pdev = AllocPDEV();
    ASSERT_NE(pdev, nullptr);
    std::vector<BYTE> page(16 * 16, 255);
    pdev->pGDIImage = page.data();
    pdev->dd.pagesPerSheet = 4;
    pdev->dd.orientation = 1;
    pdev->dd.PrintableSurfacePixel[0] = pdev->dd.PrintableSurfacePixel[1] = 16;

    pdev->subPageIndex = 4;
    SetLastError(0);
    EXPECT_FALSE(StoreSubPage(pdev));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));

    // No "pn" file to write to: the page is not counted as stored.
    pdev->subPageIndex = 0;
    SetLastError(0);
    EXPECT_FALSE(StoreSubPage(pdev));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_EQ(pdev->subPageIndex, 0u);
    EXPECT_EQ(pdev->subPages[0].bytesPerLine, 0u);
    EXPECT_EQ(pdev->nupWritePos, 0u);
    pdev->pGDIImage = nullptr;
    FreePDEV(pdev);
}

// Written a block of lines at a time and turned straight into place, each
// band holds what the page turned by Rotate90_8BPP and centred by
// CenterLines or CenterColumns into a white band holds: every two-up layout
// kind, one that does not fit (white), four up in landscape; bands of more
// than one block.
TEST(StoreSubPage, EachBandIsThePageTurnedAndCentred)
{
    platform_testing::TempMachine machine;
    constexpr LONG w = 1200, h = 1000;
    std::mt19937 random(78);
    std::vector<BYTE> page(static_cast<size_t>(w) * h);
    for (BYTE& p : page) p = static_cast<BYTE>(random());
    struct Case {
        const char* name;
        SHORT perSheet;
        DWORD orientation, kind, sheetW, sheetH;
        bool turned, lines; // centred into lines, else across columns
        LONG bw, bh;
    } cases[] = {
        {"kind 1", 2, 1, 1, 2000, 2600, true, true, h, 1300},
        {"kind 1, too short", 2, 1, 1, 2000, 2200, true, true, h, 1100},
        {"kind 2", 2, 2, 2, 1100, 2500, true, false, 1100, w},
        {"kind 3", 2, 2, 3, 1300, 2600, false, false, 1300, h},
        {"kind 4", 2, 2, 4, 2600, 2200, false, true, w, 1100},
        {"four up, landscape", 4, 2, 0, 2400, 2000, true, true, h, w},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDEV* pdev = AllocPDEV();
        ASSERT_NE(pdev, nullptr);
        std::vector<BYTE> drawn = page;
        pdev->pGDIImage = drawn.data();
        pdev->dd.pagesPerSheet = c.perSheet;
        pdev->dd.orientation = c.orientation;
        pdev->twoUpLayout = c.kind;
        pdev->dd.PrintableSurfacePixel[0] = w;
        pdev->dd.PrintableSurfacePixel[1] = h;
        pdev->dd.sendPageFormat[0] = pdev->dd.OrgSizePix[1] = c.sheetW;
        pdev->dd.sendPageFormat[1] = pdev->dd.OrgSizePix[0] = c.sheetH;
        ASSERT_TRUE(Nup_Init(pdev));
        ASSERT_TRUE(StoreSubPage(pdev));
        EXPECT_EQ(pdev->subPages[0].bytesPerLine, static_cast<DWORD>(c.bw));
        EXPECT_EQ(pdev->subPages[0].lines, static_cast<DWORD>(c.bh));

        std::vector<BYTE> turned = page, expected(static_cast<size_t>(c.bw) * c.bh, 255);
        LONG tw = w, th = h;
        if (c.turned) {
            ASSERT_TRUE(Rotate90_8BPP(turned.data(), w, h, FALSE));
            std::swap(tw, th);
        }
        if (c.lines)
            CenterLines(turned.data(), tw, th, expected.data(), c.bh);
        else
            CenterColumns(turned.data(), tw, th, expected.data(), c.bw);
        std::vector<BYTE> stored(expected.size());
        DWORD read = 0;
        SetFilePointer(pdev->hNupFile, 0, nullptr, FILE_BEGIN);
        ASSERT_TRUE(ReadFile(pdev->hNupFile, stored.data(), static_cast<DWORD>(stored.size()), &read, nullptr));
        EXPECT_EQ(read, stored.size());
        EXPECT_TRUE(stored == expected);
        pdev->pGDIImage = nullptr;
        EndDocumentFiles(pdev);
        FreePDEV(pdev);
    }
}
