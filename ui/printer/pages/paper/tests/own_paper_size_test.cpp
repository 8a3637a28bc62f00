// An application's own paper size on the document sheet: the Paper page
// lists and selects it as a custom size at the page's size, OK hands it
// back, and PrintRender prints the page at it, walked by jobwalk; a size
// wider than long is its paper turned, and a size beyond the driver's limits
// is shown and printed at the nearest it prints.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"
#include "sheet_job.h"

namespace {

using namespace devmode;
using platform::TestUser;

constexpr DWORD kSizeFields = DM_PAPERWIDTH | DM_PAPERLENGTH;

// The application's public part: its own size behind `paper`, the width and
// length named in dmFields.
std::vector<BYTE> OwnSize(short paper, short width, short length) {
    std::vector<BYTE> dm(kPublicSize, 0);
    Set(dm, pub::dmDeviceName, kDriverName);
    Set(dm, pub::dmSpecVersion, static_cast<std::int16_t>(kSpecVersion));
    Set(dm, pub::dmSize, static_cast<std::int16_t>(kPublicSize));
    Set(dm, pub::dmFields, static_cast<std::uint32_t>(DM_ORIENTATION | DM_PAPERSIZE | kSizeFields));
    Set(dm, pub::dmOrientation, DMORIENT_PORTRAIT);
    Set(dm, pub::dmPaperSize, paper);
    Set(dm, pub::dmPaperWidth, width);
    Set(dm, pub::dmPaperLength, length);
    return dm;
}

// Pixels at 600 dpi, as PrintRender sizes a custom paper.
DWORD Pixels(short tenths) { return static_cast<DWORD>(tenths / 10.0 / 25.4 * 600); }

// The handed-back paper and orientation, and the paper PrintRender feeds
// (a custom one by its size, upright).
void ExpectPaper(const std::vector<BYTE>& dm, short paper, short width, short length, short orientation) {
    ASSERT_FALSE(dm.empty()) << "the sheet answered IDOK";
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmPaperSize), paper);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmPaperWidth), width);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmPaperLength), length);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmOrientation), orientation);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmFields) & kSizeFields, paper == DMPAPER_USER ? kSizeFields : 0u);
    const SheetJob job = PrintWithDevmode(dm, 1);
    ASSERT_TRUE(job.printed);
    ASSERT_TRUE(job.stream) << job.error;
    if (paper != DMPAPER_USER) {
        EXPECT_EQ(job.PageItem(0, kItemPaperCode), static_cast<DWORD>(paper));
        return;
    }
    EXPECT_EQ(job.PageItem(0, kItemPaperCode), 0u) << "a custom size";
    EXPECT_EQ(job.PageItem(0, kItemPaperWidth), Pixels(width));
    EXPECT_EQ(job.PageItem(0, kItemPaperHeight), Pixels(length));
}

void ExpectOwnSize(const std::vector<BYTE>& dm, short width, short length) {
    ExpectPaper(dm, DMPAPER_USER, width, length, DMORIENT_PORTRAIT);
}

class OwnPaperSizeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m.ok()) << m.installError(); }
    PrintPropsMachine m{49, PrintPropsMachine::Renderer::PrintRender};
};

// A size wider than long is shown as asked and comes back as its paper
// upright, turned by the orientation.
TEST_F(OwnPaperSizeTest, TheSheetShowsItAndOkKeepsIt) {
    constexpr short kPortrait = DMORIENT_PORTRAIT, kLandscape = DMORIENT_LANDSCAPE;
    struct Case {
        const char* what;
        short paper, width, length;
        const char16_t* shown;
        short outPaper, outWidth, outLength, outOrientation;
    } cases[] = {
        {"DMPAPER_USER", DMPAPER_USER, 1000, 1500, u"Custom Paper Size (100.0 × 150.0 mm)", DMPAPER_USER, 1000, 1500,
         kPortrait},
        {"paper 0", 0, 1000, 1500, u"Custom Paper Size (100.0 × 150.0 mm)", DMPAPER_USER, 1000, 1500, kPortrait},
        {"A4 overridden by its width and length", DMPAPER_A4, 1234, 2345, u"Custom Paper Size (123.4 × 234.5 mm)",
         DMPAPER_USER, 1234, 2345, kPortrait},
        {"beyond the limits", DMPAPER_USER, 500, 4000, u"Custom Paper Size (75.0 × 356.0 mm)", DMPAPER_USER, 750,
         3560, kPortrait},
        {"150 x 100 mm", DMPAPER_USER, 1500, 1000, u"Custom Paper Size (150.0 × 100.0 mm)", DMPAPER_USER, 1000, 1500,
         kLandscape},
        {"6 x 4 in", DMPAPER_USER, 1524, 1016, u"Custom Paper Size (152.4 × 101.6 mm)", DMPAPER_USER, 1016, 1524,
         kLandscape},
        {"A4's size wider than long", DMPAPER_USER, 2970, 2100, u"A4", DMPAPER_A4, 2100, 2970, kLandscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string shown;
        const std::vector<BYTE> out = ChooseOnSheet(
            m.Open(),
            [&](HWND sheet, TestUser& user) {
                ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
                shown = TestUser::Text(SheetItem(sheet, IDC_PAPER_SIZE));
            },
            OwnSize(c.paper, c.width, c.length));
        EXPECT_EQ(shown, c.shown);
        ExpectPaper(out, c.outPaper, c.outWidth, c.outLength, c.outOrientation);
    }
}

// The entry shows the page's size: turned on the Layout page, the own size
// is listed turned; back to portrait, upright again. The device mode keeps
// the paper upright either way.
TEST_F(OwnPaperSizeTest, ItsEntryFollowsTheOrientation) {
    std::u16string turned, upright;
    const std::vector<BYTE> out = ChooseOnSheet(
        m.Open(),
        [&](HWND sheet, TestUser& user) {
            ASSERT_TRUE(user.ChoosePage(sheet, kLayoutTab));
            ASSERT_TRUE(user.Click(SheetItem(sheet, IDC_LAYOUT_LANDSCAPE)));
            ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
            turned = TestUser::Text(SheetItem(sheet, IDC_PAPER_SIZE));
            ASSERT_TRUE(user.ChoosePage(sheet, kLayoutTab));
            ASSERT_TRUE(user.Click(SheetItem(sheet, IDC_LAYOUT_PORTRAIT)));
            ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
            upright = TestUser::Text(SheetItem(sheet, IDC_PAPER_SIZE));
        },
        OwnSize(DMPAPER_USER, 1000, 1500));
    EXPECT_EQ(turned, u"Custom Paper Size (150.0 × 100.0 mm)");
    EXPECT_EQ(upright, u"Custom Paper Size (100.0 × 150.0 mm)");
    ExpectOwnSize(out, 1000, 1500);
}

// Away to a listed paper and back: the own size is the list's last entry.
TEST_F(OwnPaperSizeTest, ChosenAgainAfterAnotherPaper) {
    std::vector<std::u16string> listed;
    const std::vector<BYTE> out = ChooseOnSheet(
        m.Open(),
        [&](HWND sheet, TestUser& user) {
            ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
            HWND papers = SheetItem(sheet, IDC_PAPER_SIZE);
            ASSERT_TRUE(user.Choose(papers, u"A5"));
            listed = TestUser::Items(papers);
            ASSERT_TRUE(user.Choose(papers, u"Custom Paper Size (100.0 × 150.0 mm)"));
        },
        OwnSize(DMPAPER_USER, 1000, 1500));
    ASSERT_EQ(listed.size(), 29u);
    EXPECT_EQ(listed.back(), u"Custom Paper Size (100.0 × 150.0 mm)");
    ExpectOwnSize(out, 1000, 1500);

    // A listed paper chosen instead leaves with its number alone.
    const std::vector<BYTE> a5 = ChooseOnSheet(
        m.Open(),
        [&](HWND sheet, TestUser& user) {
            ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
            ASSERT_TRUE(user.Choose(SheetItem(sheet, IDC_PAPER_SIZE), u"A5"));
        },
        OwnSize(DMPAPER_USER, 1000, 1500));
    ASSERT_FALSE(a5.empty());
    EXPECT_EQ(Get(ConstBytes(a5), pub::dmPaperSize), DMPAPER_A5);
    EXPECT_EQ(Get(ConstBytes(a5), pub::dmPaperWidth), 1480);
    EXPECT_EQ(Get(ConstBytes(a5), pub::dmFields) & kSizeFields, 0u);
    const SheetJob job = PrintWithDevmode(a5, 1);
    ASSERT_TRUE(job.stream) << job.error;
    EXPECT_EQ(job.PageItem(0, kItemPaperCode), static_cast<DWORD>(DMPAPER_A5));
}

} // namespace
