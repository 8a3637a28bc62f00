// Device modes as applications build them: their own public part of today's
// size or an older one (0x320 with 148 bytes, 0x400 with 156), with no
// private part or another driver's (1,024 bytes). Each is taken field by
// field, whether it goes through DocumentPropertiesW, through the sheet or
// straight to CreateDCW: the application's 3 copies of A5 landscape print so,
// the user's 4 pages per sheet print 4-up, and what comes back is the current
// form; every job walked by jobwalk.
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

struct Form {
    const char* what;
    std::uint16_t specVersion;
    std::uint16_t size;
    std::uint16_t extra;
};

constexpr Form kForms[] = {
    {"today's public part alone", 0x401, 220, 0},
    {"today's public part, another driver's private part", 0x401, 220, 1024},
    {"0x320", 0x320, 148, 0},
    {"0x320, another driver's private part", 0x320, 148, 1024},
    {"0x400", 0x400, 156, 0},
    {"0x400, another driver's private part", 0x400, 156, 1024},
};

constexpr short kCopies = 3;
constexpr short kA5 = 11;
constexpr short kA5Width = 1480;
constexpr short kA5Length = 2100;

// The application's 3 copies of A5 landscape in its own form; its private
// part, when it has one, is another driver's bytes.
std::vector<BYTE> Build(const Form& f) {
    std::vector<BYTE> dm(std::size_t{f.size} + f.extra, 0xA5);
    std::fill_n(dm.begin(), f.size, 0);
    Set(dm, pub::dmDeviceName, kDriverName);
    Set(dm, pub::dmSpecVersion, static_cast<std::int16_t>(f.specVersion));
    Set(dm, pub::dmDriverVersion, 0x0100);
    Set(dm, pub::dmSize, static_cast<std::int16_t>(f.size));
    Set(dm, pub::dmDriverExtra, static_cast<std::int16_t>(f.extra));
    Set(dm, pub::dmFields, static_cast<std::uint32_t>(DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES));
    Set(dm, pub::dmOrientation, DMORIENT_LANDSCAPE);
    Set(dm, pub::dmPaperSize, kA5);
    Set(dm, pub::dmCopies, kCopies);
    return dm;
}

void ExpectCurrentForm(const std::vector<BYTE>& out, short multipleUp) {
    ConstBytes dm = out;
    EXPECT_EQ(static_cast<std::uint16_t>(Get(dm, pub::dmSize)), kPublicSize);
    EXPECT_EQ(static_cast<std::uint16_t>(Get(dm, pub::dmDriverExtra)), kPrivateSize);
    EXPECT_EQ(static_cast<std::uint16_t>(Get(dm, pub::dmSpecVersion)), kSpecVersion);
    EXPECT_EQ(Get(dm, pub::dmCopies), kCopies);
    EXPECT_EQ(Get(dm, pub::dmPaperSize), kA5);
    EXPECT_EQ(Get(dm, pub::dmPaperWidth), kA5Width);
    EXPECT_EQ(Get(dm, pub::dmPaperLength), kA5Length);
    EXPECT_EQ(Get(dm, pub::dmOrientation), DMORIENT_LANDSCAPE);
    EXPECT_EQ(Get(dm.subspan(kPublicSize), priv::Signature), kPrivSignature);
    EXPECT_EQ(Get(dm.subspan(kPublicSize), priv::MultipleUp), multipleUp);
}

// `pages` pages printed with `dm` on `sheets` A5 sheets of 3 copies each.
void ExpectPrinted(const std::vector<BYTE>& dm, int pages, std::size_t sheets) {
    const SheetJob job = PrintWithDevmode(dm, pages);
    ASSERT_TRUE(job.printed);
    ASSERT_TRUE(job.stream) << job.error;
    ASSERT_EQ(job.Count(START_PAGE), sheets);
    EXPECT_EQ(job.PageItem(0, kItemCopies), static_cast<DWORD>(kCopies));
    EXPECT_EQ(job.PageItem(0, kItemPaperCode), static_cast<DWORD>(kA5));
}

class ApplicationDevmodeTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m.ok()) << m.installError(); }
    PrintPropsMachine m{49, PrintPropsMachine::Renderer::PrintRender};
};

TEST_F(ApplicationDevmodeTest, StraightToCreateDC) {
    for (const Form& f : kForms) {
        SCOPED_TRACE(f.what);
        ExpectPrinted(Build(f), 2, 2);
    }
}

TEST_F(ApplicationDevmodeTest, ThroughDocumentProperties) {
    for (const Form& f : kForms) {
        SCOPED_TRACE(f.what);
        std::vector<BYTE> in = Build(f);
        std::vector<BYTE> out(kDevmodeSize, 0);
        std::u16string device = kDriverName;
        ASSERT_EQ(DocumentPropertiesW(nullptr, m.Open(), device.data(), AsDevmode(out), AsDevmode(in),
                                      DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        ExpectCurrentForm(out, 1);
        ExpectPrinted(out, 1, 1);
    }
}

TEST_F(ApplicationDevmodeTest, ThroughTheSheetKeepsWhatTheUserSets) {
    for (const Form& f : kForms) {
        SCOPED_TRACE(f.what);
        std::u16string copiesShown;
        const std::vector<BYTE> out = ChooseOnSheet(
            m.Open(),
            [&](HWND sheet, TestUser& user) {
                copiesShown = TestUser::Text(SheetItem(sheet, IDC_BASIC_COPIES));
                ASSERT_TRUE(user.ChoosePage(sheet, kLayoutTab));
                ASSERT_TRUE(user.Choose(SheetItem(sheet, IDC_LAYOUT_PAGES), u"4 pages"));
            },
            Build(f));
        ASSERT_FALSE(out.empty()) << "the sheet answered IDOK";
        EXPECT_EQ(copiesShown, u"3");
        ExpectCurrentForm(out, 4);
        // Four pages on one sheet.
        ExpectPrinted(out, 4, 1);
    }
}

} // namespace
