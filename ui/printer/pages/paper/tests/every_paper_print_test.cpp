// Every paper of the Paper page's list, in both orientations, chosen on the
// sheet and named by an application's own device mode (through
// DocumentPropertiesW and straight to CreateDCW): the device mode carries the
// paper's size, and the job PrintRender prints, walked by jobwalk, is on that
// paper at that size.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "model/paper_table.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"
#include "sheet_job.h"

namespace {

using namespace devmode;
using platform::TestUser;

// The papers the driver's own table lacks print as custom sizes (code 0).
constexpr short kFirstPlugInOnlyPaper = 276;
constexpr short kLastPlugInOnlyPaper = 280;

struct Paper {
    short id;
    short width; // tenths of a millimetre
    short length;
};

std::vector<Paper> EveryPaper() {
    std::vector<Paper> papers;
    for (const PaperEntry& e : PaperTable()) {
        papers.push_back({e.id, PixelsToTenthsMm(e.portrait.width), PixelsToTenthsMm(e.portrait.height)});
    }
    return papers;
}

// Whole paper in pixels at 600 dpi, as PrintRender sizes a custom paper;
// the page record names it upright in either orientation.
DWORD Pixels(short tenths) { return static_cast<DWORD>(tenths / 10.0 / 25.4 * 600); }

// An application's own device mode: the public part only, naming a paper
// and an orientation and no size.
std::vector<BYTE> OwnDevmode(short paper, short orientation) {
    std::vector<BYTE> dm(kPublicSize, 0);
    Set(dm, pub::dmDeviceName, kDriverName);
    Set(dm, pub::dmSpecVersion, static_cast<std::int16_t>(kSpecVersion));
    Set(dm, pub::dmSize, static_cast<std::int16_t>(kPublicSize));
    Set(dm, pub::dmFields, static_cast<std::uint32_t>(DM_PAPERSIZE | DM_ORIENTATION));
    Set(dm, pub::dmPaperSize, paper);
    Set(dm, pub::dmOrientation, orientation);
    return dm;
}

void ExpectCarries(const std::vector<BYTE>& dm, const Paper& paper, short orientation) {
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmPaperSize), paper.id);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmPaperWidth), paper.width);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmPaperLength), paper.length);
    EXPECT_EQ(Get(ConstBytes(dm), pub::dmOrientation), orientation);
}

void ExpectPrintsOn(const std::vector<BYTE>& dm, const Paper& paper) {
    const SheetJob job = PrintWithDevmode(dm, 1);
    ASSERT_TRUE(job.printed);
    ASSERT_TRUE(job.stream) << job.error;
    // A paper of the device's own list goes by its code; any other is
    // announced by its size.
    if (paper.id >= kFirstPlugInOnlyPaper && paper.id <= kLastPlugInOnlyPaper) {
        EXPECT_EQ(job.PageItem(0, kItemPaperCode), 0u);
        EXPECT_EQ(job.PageItem(0, kItemPaperWidth), Pixels(paper.width));
        EXPECT_EQ(job.PageItem(0, kItemPaperHeight), Pixels(paper.length));
    } else {
        EXPECT_EQ(job.PageItem(0, kItemPaperCode), static_cast<DWORD>(paper.id));
    }
}

class EveryPaperPrintTest : public testing::TestWithParam<short> {
  protected:
    void SetUp() override { ASSERT_TRUE(m.ok()) << m.installError(); }
    PrintPropsMachine m{49, PrintPropsMachine::Renderer::PrintRender};
};

TEST_P(EveryPaperPrintTest, ChosenOnTheSheet) {
    const short orientation = GetParam();
    const std::vector<Paper> papers = EveryPaper();
    ASSERT_EQ(papers.size(), kPaperCount);
    for (std::size_t i = 0; i < papers.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "paper " << papers[i].id);
        // The application's device mode names A4 (Letter for the A4 case, so
        // that every paper is a change); the user picks the paper, OK once.
        const short before = papers[i].id == DMPAPER_A4 ? DMPAPER_LETTER : DMPAPER_A4;
        const std::vector<BYTE> out = ChooseOnSheet(
            m.Open(),
            [&](HWND sheet, TestUser& user) {
                ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
                ASSERT_TRUE(user.Choose(SheetItem(sheet, IDC_PAPER_SIZE), static_cast<int>(i)));
            },
            OwnDevmode(before, orientation));
        ASSERT_FALSE(out.empty()) << "the sheet answered IDOK";
        ExpectCarries(out, papers[i], orientation);
        ExpectPrintsOn(out, papers[i]);
    }
}

TEST_P(EveryPaperPrintTest, NamedByAnApplication) {
    const short orientation = GetParam();
    for (const Paper& paper : EveryPaper()) {
        SCOPED_TRACE(testing::Message() << "paper " << paper.id);
        std::vector<BYTE> own = OwnDevmode(paper.id, orientation);
        ExpectPrintsOn(own, paper);

        std::vector<BYTE> merged(kDevmodeSize, 0);
        std::u16string device = kDriverName;
        ASSERT_EQ(DocumentPropertiesW(nullptr, m.Open(), device.data(), AsDevmode(merged), AsDevmode(own),
                                      DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        ExpectCarries(merged, paper, orientation);
    }
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, EveryPaperPrintTest, testing::Values(short{1}, short{2}),
                         [](const testing::TestParamInfo<short>& info) {
                             return info.param == 1 ? "Portrait" : "Landscape";
                         });

} // namespace
