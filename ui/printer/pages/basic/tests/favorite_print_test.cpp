// Favourites and applications' device modes as the sheet hands them back and
// PrintRender prints them: a custom paper is printed at its stored size.
#include <gtest/gtest.h>

#include <algorithm>

#include "cfgfile/settings_store.h"
#include "devmode/devmode_layout.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"
#include "sheet_job.h"
#include "working_settings.h"

namespace {

using namespace devmode;
using platform::TestUser;

// Whole paper in pixels at 600 dpi, as PrintRender sizes a custom paper.
DWORD Pixels(short tenths) {
    return static_cast<DWORD>(tenths / 10.0 / 25.4 * 600);
}

short Public(const std::vector<BYTE>& dm, I16Field field) {
    return Get(ConstBytes(dm), field);
}
short Private(const std::vector<BYTE>& dm, I16Field field) {
    return Get(ConstBytes(dm).subspan(kPublicSize), field);
}

class FavoritePrintTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m.ok()) << m.installError(); }
    std::vector<BYTE> Run(const SheetAction& act, std::vector<BYTE> in = {}) {
        std::vector<BYTE> out = ChooseOnSheet(m.Open(), act, std::move(in));
        EXPECT_FALSE(out.empty()) << "the sheet answered IDOK";
        return out;
    }
    void ExpectPrintedSize(const std::vector<BYTE>& dm, short width, short length) {
        const SheetJob job = PrintWithDevmode(dm, 1);
        ASSERT_TRUE(job.printed);
        ASSERT_TRUE(job.stream) << job.error;
        EXPECT_EQ(job.PageItem(0, kItemPaperCode), 0u);
        EXPECT_EQ(job.PageItem(0, kItemPaperWidth), Pixels(width));
        EXPECT_EQ(job.PageItem(0, kItemPaperHeight), Pixels(length));
    }

    PrintPropsMachine m{49, PrintPropsMachine::Renderer::PrintRender};
};

TEST_F(FavoritePrintTest, AResizedCustomPaperPrintsAtItsStoredSize) {
    // 100 x 150 mm, saved in a favourite, then resized to 120 x 180 mm.
    m.AddCustomPapers({{u"Card", 2362, 3543, 288}});
    const std::vector<BYTE> saved = Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
        ASSERT_TRUE(user.Choose(SheetItem(sheet, IDC_PAPER_SIZE), u"Card(100.0 × 150.0 mm)"));
        ASSERT_TRUE(user.ChoosePage(sheet, kBasicTab));
        ASSERT_TRUE(user.Replace(SheetItem(sheet, IDC_BASIC_FAVORITES), u"Cards"));
        ASSERT_TRUE(user.Click(SheetItem(sheet, IDC_BASIC_SAVE)));
    });
    EXPECT_EQ(Public(saved, pub::dmPaperWidth), 1000);
    m.AddCustomPapers({{u"Card", 2835, 4252, 288}});

    // The favourite chosen on the Basic page.
    const std::vector<BYTE> chosen = Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.Choose(SheetItem(sheet, IDC_BASIC_FAVORITES), u"Cards"));
    });
    EXPECT_EQ(Public(chosen, pub::dmPaperSize), 288);
    EXPECT_EQ(Public(chosen, pub::dmPaperWidth), 1200);
    EXPECT_EQ(Public(chosen, pub::dmPaperLength), 1800);
    ExpectPrintedSize(chosen, 1200, 1800);

    // The application's device mode of before the resize, merged without
    // and with the sheet.
    std::vector<BYTE> merged(kDevmodeSize, 0);
    std::vector<BYTE> old = saved;
    std::u16string device = kDriverName;
    ASSERT_EQ(DocumentPropertiesW(nullptr, m.Open(), device.data(), AsDevmode(merged), AsDevmode(old),
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(Public(merged, pub::dmPaperWidth), 1200);
    EXPECT_EQ(Public(merged, pub::dmPaperLength), 1800);
    const std::vector<BYTE> shown = Run([](HWND, TestUser&) {}, saved);
    EXPECT_EQ(Public(shown, pub::dmPaperWidth), 1200);
    EXPECT_EQ(Public(shown, pub::dmPaperLength), 1800);
    ExpectPrintedSize(merged, 1200, 1800);
}

TEST_F(FavoritePrintTest, AFavoriteWithADamagedHeaderIsRepairedAndPrints) {
    // A favourite whose stored header is zeros and whose private values are
    // out of range: 7 pages per sheet, page order 40, zoom 0.
    printprops_test::WorkingSettings damaged;
    std::fill_n(damaged.dm.begin(), pub::dmFields.offset + 4, 0);
    damaged.setPub(pub::dmCopies, 2);
    damaged.setPriv(priv::MultipleUp, 7);
    damaged.setPriv(priv::PageOrder, 40);
    damaged.setPriv(priv::Zoom, 0);
    damaged.setFavoriteName(u"Damaged");
    printprops::CFavoriteStore store;
    ASSERT_TRUE(store.Init());
    ASSERT_TRUE(store.Save(u"Damaged", &damaged.access, printprops::kFavoriteRecordSize));

    const std::vector<BYTE> out = Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.Choose(SheetItem(sheet, IDC_BASIC_FAVORITES), u"Damaged"));
    });
    EXPECT_EQ(Get(ConstBytes(out), pub::dmDeviceName), kDriverName);
    EXPECT_EQ(static_cast<std::uint16_t>(Public(out, pub::dmSize)), kPublicSize);
    EXPECT_EQ(static_cast<std::uint16_t>(Public(out, pub::dmDriverExtra)), kPrivateSize);
    EXPECT_EQ(Public(out, pub::dmCopies), 2) << "the favourite's settings are taken";
    EXPECT_EQ(Private(out, priv::MultipleUp), 1);
    EXPECT_EQ(Private(out, priv::PageOrder), 0);
    EXPECT_EQ(Private(out, priv::Zoom), 100);

    const SheetJob job = PrintWithDevmode(out, 1);
    ASSERT_TRUE(job.printed);
    ASSERT_TRUE(job.stream) << job.error;
    EXPECT_EQ(job.PageItem(0, kItemCopies), 2u);
    EXPECT_EQ(job.PageItem(0, kItemPaperCode), 9u) << "A4, the machine's own paper";
}

TEST_F(FavoritePrintTest, ADevmodeTooShortToReadLeavesTheQueuesSettings) {
    // An application's device mode whose header is cut short: nothing of it
    // is taken, and the caller gets the queue's settings in the current form.
    std::vector<BYTE> in = ApplicationDevmode(m.Open());
    Set(Bytes(in), pub::dmCopies, 7);
    Set(Bytes(in), pub::dmSize, static_cast<std::int16_t>(40));
    Set(Bytes(in), pub::dmDriverExtra, static_cast<std::int16_t>(0));
    std::vector<BYTE> out(kDevmodeSize, 0);
    EXPECT_EQ(RunDocumentSheet(
                  m.Open(), [](HWND sheet, TestUser& user) { user.PressSheetButton(sheet, IDOK); },
                  AsDevmode(out), 0, nullptr, AsDevmode(in)),
              IDOK);
    EXPECT_EQ(Public(out, pub::dmCopies), 1);
    EXPECT_EQ(static_cast<std::uint16_t>(Public(out, pub::dmSize)), kPublicSize);
    EXPECT_EQ(static_cast<std::uint16_t>(Public(out, pub::dmDriverExtra)), kPrivateSize);
    std::u16string device = kDriverName;
    std::vector<BYTE> plain(kDevmodeSize, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, m.Open(), device.data(), AsDevmode(plain), AsDevmode(in),
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(Public(plain, pub::dmCopies), 1);
}

TEST_F(FavoritePrintTest, AFavoriteWithItsPartsSwappedIsNotTaken) {
    // A record of the public part first and then the private part, the
    // other way round from a favourite: its bytes read as 116 copies.
    printprops_test::WorkingSettings swapped;
    swapped.setPub(pub::dmCopies, 116);
    std::vector<BYTE> record(swapped.dm.begin(), swapped.dm.end());
    SettingsAccess parts{Bytes(record).subspan(kPrivateSize, kPublicSize), Bytes(record).first(kPrivateSize),
                         swapped.access.table};
    printprops::CFavoriteStore store;
    ASSERT_TRUE(store.Init());
    ASSERT_TRUE(store.Save(u"Swapped", &parts, printprops::kFavoriteRecordSize));

    std::vector<std::u16string> boxes;
    std::vector<std::u16string> listed;
    std::u16string copies;
    const std::vector<BYTE> out = Run([&](HWND sheet, TestUser& user) {
        HWND favorites = SheetItem(sheet, IDC_BASIC_FAVORITES);
        ASSERT_TRUE(user.Choose(favorites, u"Swapped"));
        for (const auto& box : user.MessageBoxes()) {
            boxes.push_back(box.text);
        }
        listed = TestUser::Items(favorites);
        copies = TestUser::Text(SheetItem(sheet, IDC_BASIC_COPIES));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], u"The favorite could not be loaded, or no name was given.");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), u"Swapped"), 0) << "the damaged favourite leaves the box";
    EXPECT_EQ(copies, u"1");
    EXPECT_EQ(Public(out, pub::dmCopies), 1);

    const SheetJob job = PrintWithDevmode(out, 1);
    ASSERT_TRUE(job.printed);
    ASSERT_TRUE(job.stream) << job.error;
    EXPECT_EQ(job.PageItem(0, kItemCopies), 1u);
}

} // namespace
