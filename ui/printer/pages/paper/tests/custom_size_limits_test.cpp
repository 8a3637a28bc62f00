// Custom sizes at and past the custom paper dialog's limits, in both units,
// made through the application's sheet: the device mode handed back carries
// a size the next opening keeps and PrintRender prints as that custom paper.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "paper_sheet.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"
#include "sheet_job.h"

namespace {

using namespace devmode;
using platform::TestUser;

struct SizeCase {
    const char16_t* name;
    int unitRadio;
    const char16_t* width;
    const char16_t* length;
    short widthTenths;
    short lengthTenths;
};

// Whole paper in pixels at 600 dpi, as PrintRender sizes a custom paper.
DWORD Pixels(short tenths) {
    return static_cast<DWORD>(tenths / 10.0 / 25.4 * 600);
}

TEST(CustomSizeLimits, EveryLimitInBothUnitsPrintsAsTheCustomPaperShown) {
    PrintPropsMachine m(49, PrintPropsMachine::Renderer::PrintRender);
    ASSERT_TRUE(m.ok()) << m.installError();
    const SizeCase cases[] = {
        {u"MmSmallest", IDC_CPAPER_MM, u"75.0", u"148.0", 750, 1480},
        {u"MmBelow", IDC_CPAPER_MM, u"50", u"100", 750, 1480},
        {u"MmLargest", IDC_CPAPER_MM, u"216.0", u"356.0", 2160, 3560},
        {u"MmAbove", IDC_CPAPER_MM, u"300", u"400", 2160, 3560},
        // The smallest inch size shown, 2.96 x 5.83, is 75.2 x 148.1 mm;
        // 2.95 x 5.82 (74.9 x 147.8 mm, smaller than any paper) is raised to it.
        {u"InSmallest", IDC_CPAPER_INCH, u"2.96", u"5.83", 752, 1481},
        {u"InBelow", IDC_CPAPER_INCH, u"2.95", u"5.82", 752, 1481},
        {u"InCard", IDC_CPAPER_INCH, u"3", u"5", 762, 1481},
        {u"InLargest", IDC_CPAPER_INCH, u"8.50", u"14.00", 2159, 3556},
        {u"InAbove", IDC_CPAPER_INCH, u"9", u"15", 2159, 3556},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.name));
        std::vector<BYTE> chosen(kDevmodeSize, 0);
        ASSERT_EQ(RunDocumentSheet(
                      m.Open(),
                      [&](HWND sheet, TestUser& user) {
                          ASSERT_TRUE(user.ChoosePage(sheet, 1));
                          SaveCustomPaperOnSheet(sheet, user, c.unitRadio, c.width, c.length, c.name);
                          user.PressSheetButton(sheet, IDOK);
                      },
                      AsDevmode(chosen)),
                  IDOK);
        const short paper = Get(ConstBytes(chosen), pub::dmPaperSize);
        EXPECT_TRUE(cpaper::IsCustomPaperId(paper)) << paper;
        EXPECT_EQ(Get(ConstBytes(chosen), pub::dmPaperWidth), c.widthTenths);
        EXPECT_EQ(Get(ConstBytes(chosen), pub::dmPaperLength), c.lengthTenths);

        // The next opening keeps the paper.
        std::vector<BYTE> next(kDevmodeSize, 0);
        std::u16string device = kDriverName;
        ASSERT_EQ(DocumentPropertiesW(nullptr, m.Open(), device.data(), AsDevmode(next), AsDevmode(chosen),
                                      DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        EXPECT_EQ(Get(ConstBytes(next), pub::dmPaperSize), paper);
        EXPECT_EQ(Get(ConstBytes(next), pub::dmPaperWidth), c.widthTenths);
        EXPECT_EQ(Get(ConstBytes(next), pub::dmPaperLength), c.lengthTenths);

        // The printed page is that custom paper.
        const SheetJob job = PrintWithDevmode(chosen, 1);
        ASSERT_TRUE(job.printed);
        ASSERT_TRUE(job.stream) << job.error;
        EXPECT_EQ(job.PageItem(0, kItemPaperCode), 0u) << "paper code of a custom size";
        EXPECT_EQ(job.PageItem(0, kItemPaperWidth), Pixels(c.widthTenths));
        EXPECT_EQ(job.PageItem(0, kItemPaperHeight), Pixels(c.lengthTenths));
    }
}

TEST(CustomSizeLimits, ASizeTypedWithoutANameAsksForItsName) {
    PrintPropsMachine m(49, PrintPropsMachine::Renderer::PrintRender);
    ASSERT_TRUE(m.ok()) << m.installError();
    bool asked = false;
    const std::vector<BYTE> out = ChooseOnSheet(m.Open(), [&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
        user.WhenDialogWaits([&](HWND dialog) {
            HWND width = GetDlgItem(dialog, IDC_CPAPER_WIDTH);
            HWND length = GetDlgItem(dialog, IDC_CPAPER_LENGTH);
            HWND name = GetDlgItem(dialog, IDC_CPAPER_NAME);
            ASSERT_TRUE(user.Replace(width, u"100"));
            ASSERT_TRUE(user.Focus(length));
            ASSERT_TRUE(user.Replace(length, u"150"));
            ASSERT_TRUE(user.Focus(width));
            EXPECT_EQ(TestUser::Text(name), u"Untitled");
            user.Click(GetDlgItem(dialog, IDOK));
            // The dialog stays, with the name field in hand.
            asked = IsWindow(dialog) && (GetFocus() == name || IsChild(name, GetFocus()));
            ASSERT_TRUE(user.Replace(name, u"Card"));
            user.Click(GetDlgItem(dialog, IDOK));
        });
        ASSERT_TRUE(user.Click(TestUser::PageItem(sheet, IDC_PAPER_CUSTOM)));
    });
    EXPECT_TRUE(asked);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(Get(ConstBytes(out), pub::dmPaperSize), 288);
    EXPECT_EQ(Get(ConstBytes(out), pub::dmPaperWidth), 1000);
    EXPECT_EQ(Get(ConstBytes(out), pub::dmPaperLength), 1500);
    const SheetJob job = PrintWithDevmode(out, 1);
    ASSERT_TRUE(job.stream) << job.error;
    EXPECT_EQ(job.PageItem(0, kItemPaperWidth), Pixels(1000));
    EXPECT_EQ(job.PageItem(0, kItemPaperHeight), Pixels(1500));
}

} // namespace
