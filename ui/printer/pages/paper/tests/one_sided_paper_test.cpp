// Papers printed on one side only (envelopes, postcards, the first custom
// sizes) chosen on the Paper page while two-sided printing is on: the page
// turns two-sided printing off with its notice, the Basic page keeps it off,
// and the job PrintRender prints is one-sided.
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

TEST(OneSidedPaper, ChoosingOneTurnsTwoSidedPrintingOff) {
    PrintPropsMachine m(49, PrintPropsMachine::Renderer::PrintRender);
    ASSERT_TRUE(m.ok()) << m.installError();
    m.AddCustomPapers({{u"Card", 2362, 3543, 288}, {u"Poster", 4724, 7087, 309}});
    const struct {
        const char* what;
        int duplexControl;
        const char16_t* paper;
        bool oneSided;
    } cases[] = {
        {"DL envelope, long edge", IDC_BASIC_LONG_EDGE, u"Envelope DL", true},
        {"driver's envelope, short edge", IDC_BASIC_SHORT_EDGE, u"Envelope 105 x 235 mm", true},
        {"first custom paper, manual", IDC_BASIC_MANUAL_DUPLEX, u"Card(100.0 × 150.0 mm)", true},
        {"later custom paper", IDC_BASIC_LONG_EDGE, u"Poster(200.0 × 300.0 mm)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> notices;
        const std::vector<BYTE> out = ChooseOnSheet(m.Open(), [&](HWND sheet, TestUser& user) {
            if (c.duplexControl == IDC_BASIC_MANUAL_DUPLEX) {
                ASSERT_TRUE(user.SetCheck(SheetItem(sheet, c.duplexControl), BST_CHECKED));
            } else {
                ASSERT_TRUE(user.Click(SheetItem(sheet, c.duplexControl)));
            }
            ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
            ASSERT_TRUE(user.Choose(SheetItem(sheet, IDC_PAPER_SIZE), c.paper));
            for (const auto& box : user.MessageBoxes()) {
                notices.push_back(box.text);
            }
            if (c.oneSided) {
                EXPECT_TRUE(TestUser::IsEnabled(SheetItem(sheet, IDC_PAPER_MEDIA)))
                    << "one-sided: any medium";
            }
            ASSERT_TRUE(user.ChoosePage(sheet, kBasicTab));
            EXPECT_EQ(TestUser::IsEnabled(SheetItem(sheet, IDC_BASIC_LONG_EDGE)), !c.oneSided);
            EXPECT_EQ(IsTicked(sheet, IDC_BASIC_NO_DUPLEX), c.oneSided);
            EXPECT_FALSE(c.oneSided && IsTicked(sheet, IDC_BASIC_MANUAL_DUPLEX));
        });
        ASSERT_FALSE(out.empty());
        if (c.oneSided) {
            const std::u16string name = std::u16string(c.paper);
            EXPECT_EQ(notices, std::vector<std::u16string>{
                                   name + u" cannot be printed on both sides. Two-sided printing "
                                          u"is turned off."});
            EXPECT_EQ(Get(ConstBytes(out), pub::dmDuplex), 1);
            EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::Duplex), 1);
        } else {
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(Get(ConstBytes(out), pub::dmDuplex), 2);
        }

        const SheetJob job = PrintWithDevmode(out, 3);
        ASSERT_TRUE(job.printed);
        ASSERT_TRUE(job.stream) << job.error;
        EXPECT_EQ(job.Count(DUPLEX_PAUSE), c.oneSided ? 0u : 1u);
        EXPECT_EQ(job.Count(START_PAGE), c.oneSided ? 3u : 4u);
    }
}

} // namespace
