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
        {"B5 envelope", IDC_BASIC_LONG_EDGE, u"Envelope B5", true},
        {"125 x 176 mm envelope", IDC_BASIC_SHORT_EDGE, u"Envelope 125 x 176 mm", true},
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

// A two-sided device mode of an application on a paper or medium printed on
// one side only: DocumentPropertiesW hands it back one-sided, and neither
// that nor the application's own record straight to CreateDCW prints a
// second side.
TEST(OneSidedPaper, AnApplicationsTwoSidedDevmodePrintsOneSided) {
    PrintPropsMachine m(49, PrintPropsMachine::Renderer::PrintRender);
    ASSERT_TRUE(m.ok()) << m.installError();
    std::vector<BYTE> queue = ApplicationDevmode(m.Open());
    ASSERT_EQ(queue.size(), kDevmodeSize);
    const struct {
        const char* what;
        short paper;
        std::uint32_t media;
        short publicDuplex;
        short privateDuplex;
    } cases[] = {
        {"No. 10 envelope", 20, 1, 2, 1},
        {"B5 envelope", 34, 1, 3, 1},
        {"125 x 176 mm envelope", 271, 1, 2, 1},
        {"105 x 235 mm envelope, manual two-sided", 276, 1, 1, 5},
        {"labels", 9, 261, 2, 1},
        {"transparency", 9, 2, 3, 1},
        {"thick paper, manual two-sided", 9, 259, 1, 5},
        {"the envelope medium", 9, 263, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> in = queue;
        Set(in, pub::dmPaperSize, c.paper);
        Set(in, pub::dmMediaType, c.media);
        Set(in, pub::dmDuplex, c.publicDuplex);
        Set(Bytes(in).subspan(kPublicSize), priv::Duplex, c.privateDuplex);

        const SheetJob straight = PrintWithDevmode(in, 3);
        ASSERT_TRUE(straight.stream) << straight.error;
        EXPECT_EQ(straight.Count(DUPLEX_PAUSE), 0u);
        EXPECT_EQ(straight.Count(START_PAGE), 3u);

        std::vector<BYTE> out(kDevmodeSize, 0);
        std::u16string device = kDriverName;
        ASSERT_EQ(DocumentPropertiesW(nullptr, m.Open(), device.data(), AsDevmode(out), AsDevmode(in),
                                      DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        EXPECT_EQ(Get(ConstBytes(out), pub::dmDuplex), 1);
        EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::Duplex), 1);
        const SheetJob merged = PrintWithDevmode(out, 3);
        ASSERT_TRUE(merged.stream) << merged.error;
        EXPECT_EQ(merged.Count(DUPLEX_PAUSE), 0u);
        EXPECT_EQ(merged.Count(START_PAGE), 3u);
    }
}

} // namespace
