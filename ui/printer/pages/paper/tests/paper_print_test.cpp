// End to end: a custom paper made in the custom paper dialog and chosen on
// the Paper page through the spooler's sheet, a page printed on it through
// GDI with PrintRender, the job walked by jobwalk; the capabilities name it.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/spooler.h"
#include "paper_sheet.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"
#include "sheet_job.h"

namespace {

using namespace devmode;
using platform::TestUser;

TEST(PaperPrint, ACustomPaperMadeInTheDialogReachesTheJobAndTheCapabilities) {
    PrintPropsMachine m(49, PrintPropsMachine::Renderer::PrintRender);
    ASSERT_TRUE(m.ok()) << m.installError();
    std::vector<BYTE> chosen(kDevmodeSize, 0);
    std::u16string listed;
    ASSERT_EQ(RunDocumentSheet(
                  m.Open(),
                  [&](HWND sheet, TestUser& user) {
                      ASSERT_TRUE(user.ChoosePage(sheet, 1));
                      SaveCustomPaperOnSheet(sheet, user, 0, u"100", u"150", u"Card");
                      HWND papers = TestUser::PageItem(sheet, IDC_PAPER_SIZE);
                      // Away and back: the paper is chosen on the page itself.
                      ASSERT_TRUE(user.Choose(papers, u"A4"));
                      ASSERT_TRUE(user.Choose(papers, u"Card(100.0 × 150.0 mm)"));
                      listed = TestUser::Items(papers).back();
                      user.PressSheetButton(sheet, IDOK);
                  },
                  AsDevmode(chosen)),
              IDOK);
    EXPECT_EQ(listed, u"Card(100.0 × 150.0 mm)");
    ASSERT_EQ(Get(ConstBytes(chosen), pub::dmPaperSize), 288);
    EXPECT_EQ(Get(ConstBytes(chosen), pub::dmPaperWidth), 1000);
    EXPECT_EQ(Get(ConstBytes(chosen), pub::dmPaperLength), 1500);

    // The capabilities list the new paper after the 28 built-in ones.
    const int count = DeviceCapabilitiesW(kDriverName, u"LPT1:", DC_PAPERNAMES, nullptr, nullptr);
    ASSERT_EQ(count, 29);
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * 64);
    ASSERT_EQ(DeviceCapabilitiesW(kDriverName, u"LPT1:", DC_PAPERNAMES, names.data(), nullptr), 29);
    EXPECT_EQ(std::u16string(names.data() + 28 * 64), u"Card (100 x 150mm)");

    // One page printed on it: the page announces a custom paper of that size.
    const SheetJob job = PrintWithDevmode(chosen, 1);
    ASSERT_TRUE(job.printed);
    ASSERT_TRUE(job.stream) << job.error;
    EXPECT_EQ(job.PageItem(0, kItemPaperCode), 0u) << "paper code of a custom size";
    // 100 x 150 mm at 600 dpi.
    EXPECT_NEAR(job.PageItem(0, kItemPaperWidth), 2362, 2);
    EXPECT_NEAR(job.PageItem(0, kItemPaperHeight), 3543, 2);
}

// An application's device mode naming a stored custom paper, straight to
// CreateDCW: the page is the stored paper, whatever size (or none) the
// device mode carries.
TEST(PaperPrint, ACustomPaperNamedByAnApplicationPrintsAtItsStoredSize) {
    PrintPropsMachine m(49, PrintPropsMachine::Renderer::PrintRender);
    ASSERT_TRUE(m.ok()) << m.installError();
    // 100 x 150 mm and 200 x 300 mm.
    m.AddCustomPapers({{u"Card", 2362, 3543, 288}, {u"Poster", 4724, 7087, 289}});
    const std::vector<BYTE> queue = ApplicationDevmode(m.Open());
    ASSERT_EQ(queue.size(), kDevmodeSize);
    const struct {
        const char* what;
        short paper;
        short width;
        short length;
        bool full;
        DWORD printedWidth;
        DWORD printedHeight;
    } cases[] = {
        {"288 without a size", 288, 0, 0, false, 2362, 3543},
        {"288 with A4's size", 288, 2100, 2970, true, 2362, 3543},
        {"289 with a size of its own", 289, 1000, 1500, false, 4724, 7086},
        {"289 in the full form", 289, 0, 0, true, 4724, 7086},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> dm = queue;
        if (!c.full) {
            dm.resize(kPublicSize);
            Set(dm, pub::dmDriverExtra, 0);
        }
        Set(dm, pub::dmPaperSize, c.paper);
        Set(dm, pub::dmPaperWidth, c.width);
        Set(dm, pub::dmPaperLength, c.length);
        const SheetJob job = PrintWithDevmode(dm, 1);
        ASSERT_TRUE(job.printed);
        ASSERT_TRUE(job.stream) << job.error;
        EXPECT_EQ(job.PageItem(0, kItemPaperCode), 0u) << "paper code of a custom size";
        EXPECT_EQ(job.PageItem(0, kItemPaperWidth), c.printedWidth);
        EXPECT_EQ(job.PageItem(0, kItemPaperHeight), c.printedHeight);
    }
}

} // namespace
