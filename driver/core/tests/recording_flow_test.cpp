// The core's document flow over the recording back end: which hooks run, in
// which order, and the bands of a poster page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devmode_fixture.h"
#include "core/temp_files.h"
#include "gdi_standin.h"
#include "nup/nup.h"
#include "platform_testing/temp_machine.h"
#include "recording_backend.h"

using namespace devmode;
using Calls = std::vector<std::string>;

namespace {

struct Doc {
    platform_testing::TempMachine machine;
    gdistandin::DeviceContext dc;

    explicit Doc(const PrinterDevmode& dm = testdm::Make(), const recording::Config& config = {}) {
        recording::Reset(config);
        EXPECT_TRUE(gdistandin::Enable(dc, testdm::Bytes(dm)));
    }
    ~Doc() { gdistandin::Disable(dc); }

    template <class F> F Entry(ULONG index) { return gdistandin::Entry<F>(dc, index); }
    BOOL StartDoc(DWORD job = 1) { return Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(dc.surface, nullptr, job); }
    BOOL StartPage() { return Entry<PFN_DrvStartPage>(INDEX_DrvStartPage)(dc.surface); }
    BOOL SendPage() { return Entry<PFN_DrvSendPage>(INDEX_DrvSendPage)(dc.surface); }
    BOOL EndDoc() { return Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(dc.surface, 0); }
    bool Pages(int n) {
        for (int i = 0; i < n; ++i) {
            if (!StartPage() || !SendPage()) {
                return false;
            }
        }
        return true;
    }
    Calls& calls() { return recording::TheLog().calls; }
};

} // namespace

TEST(RecordingFlow, PrinterRecordAndSurface) {
    Doc doc;
    PDEV* pdev = doc.dc.pdev();
    EXPECT_EQ(pdev->size, 19096u);
    EXPECT_EQ(FaxBlock(pdev), nullptr);
    EXPECT_EQ(pdev->dd.xDpi, 600u);
    EXPECT_EQ(doc.dc.gdiInfo.ulAspectXY, 848u);
    EXPECT_EQ(doc.dc.surface->sizlBitmap.cx, 64);
    EXPECT_EQ(doc.dc.surface->sizlBitmap.cy, 48);
    EXPECT_EQ(pdev->imageBytes, 64u * 48u);
}

TEST(RecordingFlow, HooksInOrderForOneAndTwoPageDocuments) {
    Doc doc;
    ASSERT_TRUE(doc.StartDoc());
    EXPECT_TRUE(doc.calls().empty()); // the back end starts with the first page
    ASSERT_TRUE(doc.Pages(1));
    ASSERT_TRUE(doc.EndDoc());
    EXPECT_EQ(doc.calls(), (Calls{"QvStartDoc", "QvSendPage", "SendEntiePage(1)", "QvEndDoc", "SendEntiePage(2)"}));

    doc.calls().clear();
    ASSERT_TRUE(doc.StartDoc());
    ASSERT_TRUE(doc.Pages(2));
    ASSERT_TRUE(doc.EndDoc());
    EXPECT_EQ(doc.calls(), (Calls{"QvStartDoc", "QvSendPage", "SendEntiePage(1)", "QvSendPage", "SendEntiePage(1)",
                                  "QvEndDoc", "SendEntiePage(2)"}));
    EXPECT_EQ(doc.dc.pdev()->sentPageCount, 0u);
}

TEST(RecordingFlow, FailingHooksFailThePageOrDocument) {
    recording::Config config;
    config.failStartDoc = true;
    {
        Doc doc(testdm::Make(), config);
        ASSERT_TRUE(doc.StartDoc());
        EXPECT_FALSE(doc.StartPage());
        EXPECT_EQ(doc.dc.pdev()->dd.docFlags & kDocStarted, 0u);
    }
    config = {};
    config.failSendPage = true;
    {
        Doc doc(testdm::Make(), config);
        ASSERT_TRUE(doc.StartDoc());
        ASSERT_TRUE(doc.StartPage());
        EXPECT_FALSE(doc.SendPage());
        EXPECT_EQ(doc.calls(), (Calls{"QvStartDoc", "QvSendPage"}));
    }
    config = {};
    config.failEndDoc = true;
    {
        Doc doc(testdm::Make(), config);
        ASSERT_TRUE(doc.StartDoc());
        ASSERT_TRUE(doc.Pages(1));
        EXPECT_FALSE(doc.EndDoc());
        // The document is over all the same: the next one starts the back end again.
        EXPECT_EQ(doc.dc.pdev()->dd.docFlags & kDocStarted, 0u);
    }
}

TEST(RecordingFlow, PosterBandsEndAtMinusOne) {
    PrinterDevmode dm = testdm::Make();
    Set(dm.priv(), priv::MultipleUp, 22);
    Doc doc(dm);
    PDEV* pdev = doc.dc.pdev();
    ASSERT_EQ(pdev->dd.banding, 1u);
    EXPECT_TRUE(platform::engine::IsBandingSurface(doc.dc.surface->hsurf));
    EXPECT_EQ(doc.dc.surface->sizlBitmap.cx, 64); // one band: the drawing area

    PERBANDINFO info{};
    ASSERT_TRUE(doc.Entry<PFN_DrvQueryPerBandInfo>(INDEX_DrvQueryPerBandInfo)(doc.dc.surface, &info));
    EXPECT_FALSE(info.bRepeatThisBand);
    EXPECT_EQ(info.szlBand.cx, 64);
    EXPECT_EQ(info.szlBand.cy, 48);
    EXPECT_EQ(info.ulHorzRes, 128u);
    EXPECT_EQ(info.ulVertRes, 96u);

    ASSERT_TRUE(doc.StartDoc());
    POINTL origin{7, 7};
    ASSERT_TRUE(doc.Entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(doc.dc.surface, &origin));
    std::vector<POINTL> origins{origin};
    while (origin.x != -1) {
        ASSERT_LT(origins.size(), 8u);
        ASSERT_TRUE(doc.Entry<PFN_DrvNextBand>(INDEX_DrvNextBand)(doc.dc.surface, &origin));
        origins.push_back(origin);
    }
    ASSERT_EQ(origins.size(), 5u);
    const POINTL expected[] = {{0, 0}, {64, 0}, {0, 48}, {64, 48}, {-1, -1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(origins[i].x, expected[i].x) << i;
        EXPECT_EQ(origins[i].y, expected[i].y) << i;
    }
    // Each quarter left as a page of its own.
    EXPECT_EQ(recording::TheLog().sheets.size(), 4u);
    ASSERT_TRUE(doc.EndDoc());
}

TEST(RecordingFlow, PlainPageIsOneBand) {
    Doc doc;
    ASSERT_TRUE(doc.StartDoc());
    POINTL origin{};
    ASSERT_TRUE(doc.Entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(doc.dc.surface, &origin));
    ASSERT_TRUE(doc.Entry<PFN_DrvNextBand>(INDEX_DrvNextBand)(doc.dc.surface, &origin));
    EXPECT_EQ(origin.x, -1);
    EXPECT_EQ(origin.y, -1);
    EXPECT_EQ(recording::TheLog().sheets.size(), 1u);
}

// The sheet is its own, and white where no sub-page lands once the first
// sheet is composed in it (it is made white then, not before: a record that
// never composes one never touches it).
TEST(RecordingFlow, NupRecordHasItsOwnSheetWhiteForItsFirstComposition) {
    PrinterDevmode dm = testdm::Make();
    Set(dm.priv(), priv::MultipleUp, 4);
    Doc doc(dm);
    PDEV* pdev = doc.dc.pdev();
    ASSERT_NE(pdev->pSheet, nullptr);
    EXPECT_NE(pdev->pSheet, pdev->pGDIImage);
    pdev->dd.nupLayout = 3;
    ASSERT_TRUE(Nup_Init(pdev));
    ASSERT_TRUE(ComposeSubPage(pdev));
    const size_t bytes = static_cast<size_t>(pdev->dd.sendPageFormat[0]) * pdev->dd.sendPageFormat[1];
    EXPECT_TRUE(std::all_of(pdev->pSheet, pdev->pSheet + bytes, [](BYTE b) { return b == 255; }));
    EndDocumentFiles(pdev);
}

TEST(RecordingFlow, ResetBetweenDocumentsCopiesOnlyTheJobId) {
    Doc doc;
    gdistandin::DeviceContext other;
    ASSERT_TRUE(gdistandin::Enable(other, testdm::Bytes(testdm::Make())));
    ASSERT_TRUE(doc.StartDoc(5));
    doc.dc.pdev()->outputPageCount = 3;
    ASSERT_TRUE(DrvResetPDEV(doc.dc.dhpdev, other.dhpdev));
    EXPECT_EQ(other.pdev()->jobId, 5u);
    EXPECT_EQ(other.pdev()->outputPageCount, 0u);
    EXPECT_FALSE(DrvResetPDEV(doc.dc.dhpdev, nullptr));
    gdistandin::Disable(other);
}
