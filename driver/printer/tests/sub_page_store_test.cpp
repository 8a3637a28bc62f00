// The N-up sub-page writer refuses what would silently go missing.
#include "printer/page_pipeline.h"

#include "platform/win_errors.h"

#include <gtest/gtest.h>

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
