// An application's own paper size on the document sheet: the Paper page
// lists and selects it as a custom size, OK hands it back, and PrintRender
// prints the page at it, walked by jobwalk; a size beyond the driver's
// limits is shown and printed at the nearest it prints.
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

void ExpectOwnSize(const std::vector<BYTE>& dm, short width, short length) {
    ASSERT_FALSE(dm.empty()) << "the sheet answered IDOK";
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmPaperSize), DMPAPER_USER);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmPaperWidth), width);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmPaperLength), length);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmFields) & kSizeFields, kSizeFields);
    const SheetJob job = PrintWithDevmode(dm, 1);
    ASSERT_TRUE(job.printed);
    ASSERT_TRUE(job.stream) << job.error;
    EXPECT_EQ(job.PageItem(0, kItemPaperCode), 0u) << "a custom size";
    EXPECT_EQ(job.PageItem(0, kItemPaperWidth), Pixels(width));
    EXPECT_EQ(job.PageItem(0, kItemPaperHeight), Pixels(length));
}

class OwnPaperSizeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m.ok()) << m.installError(); }
    PrintPropsMachine m{49, PrintPropsMachine::Renderer::PrintRender};
};

TEST_F(OwnPaperSizeTest, TheSheetShowsItAndOkKeepsIt) {
    struct Case {
        const char* what;
        short paper, width, length;
        const char16_t* shown;
        short outWidth, outLength;
    } cases[] = {
        {"DMPAPER_USER", DMPAPER_USER, 1000, 1500, u"Custom Paper Size (100.0 × 150.0 mm)", 1000, 1500},
        {"paper 0", 0, 1000, 1500, u"Custom Paper Size (100.0 × 150.0 mm)", 1000, 1500},
        {"A4 overridden by its width and length", DMPAPER_A4, 1234, 2345,
         u"Custom Paper Size (123.4 × 234.5 mm)", 1234, 2345},
        {"beyond the limits", DMPAPER_USER, 500, 4000, u"Custom Paper Size (75.0 × 356.0 mm)", 750, 3560},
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
        ExpectOwnSize(out, c.outWidth, c.outLength);
    }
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
