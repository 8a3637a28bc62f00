// Two-sided printing chosen on the Basic page through the application's
// sheet: the radios and the manual two-sided box exclude each other, and a
// job printed with the device mode handed back is a manual two-sided job
// (the duplex guide starts, PrintRender pauses between the sides).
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

class DuplexPrintTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        InstallFlipsheetRecorder();
    }
    std::vector<BYTE> Run(const SheetAction& act, std::vector<BYTE> in = {}) {
        std::vector<BYTE> out = ChooseOnSheet(m.Open(), act, std::move(in));
        EXPECT_FALSE(out.empty()) << "the sheet answered IDOK";
        return out;
    }

    PrintPropsMachine m{49, PrintPropsMachine::Renderer::PrintRender};
};

TEST_F(DuplexPrintTest, TheManualBoxAndTheRadiosExcludeEachOther) {
    Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.SetCheck(SheetItem(sheet, IDC_BASIC_MANUAL_DUPLEX), BST_CHECKED));
        for (int radio : {IDC_BASIC_NO_DUPLEX, IDC_BASIC_LONG_EDGE, IDC_BASIC_SHORT_EDGE}) {
            EXPECT_FALSE(IsTicked(sheet, radio)) << radio;
        }
        ASSERT_TRUE(user.Click(SheetItem(sheet, IDC_BASIC_LONG_EDGE)));
        EXPECT_TRUE(IsTicked(sheet, IDC_BASIC_LONG_EDGE));
        EXPECT_FALSE(IsTicked(sheet, IDC_BASIC_MANUAL_DUPLEX));
        ASSERT_TRUE(user.SetCheck(SheetItem(sheet, IDC_BASIC_MANUAL_DUPLEX), BST_CHECKED));
        EXPECT_FALSE(IsTicked(sheet, IDC_BASIC_LONG_EDGE));
        ASSERT_TRUE(user.Click(SheetItem(sheet, IDC_BASIC_NO_DUPLEX)));
        EXPECT_TRUE(IsTicked(sheet, IDC_BASIC_NO_DUPLEX));
        EXPECT_FALSE(IsTicked(sheet, IDC_BASIC_MANUAL_DUPLEX));
    });
    // Committed manual duplex shows again as the box alone.
    const std::vector<BYTE> manual = Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.SetCheck(SheetItem(sheet, IDC_BASIC_MANUAL_DUPLEX), BST_CHECKED));
    });
    Run(
        [&](HWND sheet, TestUser& user) {
            EXPECT_TRUE(IsTicked(sheet, IDC_BASIC_MANUAL_DUPLEX));
            EXPECT_FALSE(IsTicked(sheet, IDC_BASIC_NO_DUPLEX));
            EXPECT_FALSE(TestUser::IsEnabled(SheetItem(sheet, IDC_BASIC_REVERSE)));
            // Clearing the box is one-sided printing.
            ASSERT_TRUE(user.SetCheck(SheetItem(sheet, IDC_BASIC_MANUAL_DUPLEX), BST_UNCHECKED));
            EXPECT_TRUE(IsTicked(sheet, IDC_BASIC_NO_DUPLEX));
        },
        manual);
}

TEST_F(DuplexPrintTest, EachChoicePrintsAsThePageShowsIt) {
    const struct {
        const char* what;
        int control;
        short publicDuplex;
        short privateDuplex;
        bool twoSided;
    } cases[] = {
        {"none", IDC_BASIC_NO_DUPLEX, 1, 1, false},
        {"long edge", IDC_BASIC_LONG_EDGE, 2, 1, true},
        {"short edge", IDC_BASIC_SHORT_EDGE, 3, 1, true},
        {"manual two-sided", IDC_BASIC_MANUAL_DUPLEX, 1, 5, true},
    };
    std::size_t guides = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<BYTE> out = Run([&](HWND sheet, TestUser& user) {
            if (c.control == IDC_BASIC_MANUAL_DUPLEX) {
                ASSERT_TRUE(user.SetCheck(SheetItem(sheet, c.control), BST_CHECKED));
            } else {
                ASSERT_TRUE(user.Click(SheetItem(sheet, c.control)));
            }
        });
        EXPECT_EQ(Get(ConstBytes(out), pub::dmDuplex), c.publicDuplex);
        EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::Duplex), c.privateDuplex);

        // Three pages: two-sided, the odd pages, the pause and the even ones
        // with a blank fourth.
        const SheetJob job = PrintWithDevmode(out, 3);
        ASSERT_TRUE(job.printed);
        ASSERT_TRUE(job.stream) << job.error;
        EXPECT_EQ(job.Count(DUPLEX_PAUSE), c.twoSided ? 1u : 0u);
        EXPECT_EQ(job.Count(START_PAGE), c.twoSided ? 4u : 3u);
        guides += c.twoSided ? 1 : 0;
        EXPECT_EQ(FlipsheetRuns(m).size(), guides) << "the duplex guide starts for a two-sided job";
    }
}

} // namespace
