// The custom paper dialog's work on the user's store and the working device
// mode: opening, saving, the 16-paper limit, picking, deleting and Cancel.
#include <gtest/gtest.h>

#include <array>

#include "cfgfile/settings_store.h"
#include "model/public_values.h"
#include "pages/paper/custom_paper_session.h"
#include "pages/framework/field_text.h"
#include "platform/records.h"
#include "platform_testing/temp_machine.h"
#include "working_devmode.h"

namespace {

using namespace devmode;

class CustomPaperSessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(printprops::PrepareSettingsFile()); }

    static void Store(const CustomPaper& paper) {
        const CustomPaperRecord record = EncodeCustomPaper(paper);
        ASSERT_TRUE(printprops::CCustomPaperStore().Save(paper.name.c_str(), record.data(), 72));
    }
    static int Count() { return printprops::CCustomPaperStore().GetCount(); }

    platform_testing::TempMachine machine;
    WorkingDevmode dm{9, 2100, 2970};
    CustomPaperSession session;
};

const auto kYes = [] { return true; };
const auto kNo = [] { return false; };

TEST_F(CustomPaperSessionTest, EmptyStoreStartsWithA4UnderTheUntitledName) {
    ASSERT_TRUE(session.Open(dm.s, u"Untitled", true));
    EXPECT_EQ(session.unit(), PaperUnit::Millimetres);
    EXPECT_EQ(session.working().name, u"Untitled");
    EXPECT_EQ(session.working().id, 288);
    EXPECT_EQ(session.working().width, 4961);
    EXPECT_EQ(session.working().length, 7016);

    WorkingDevmode letter{1, 2159, 2794};
    CustomPaperSession inches;
    ASSERT_TRUE(inches.Open(letter.s, u"Untitled", false));
    EXPECT_EQ(inches.unit(), PaperUnit::Inches);
    EXPECT_EQ(inches.working().unit, 2);
}

TEST_F(CustomPaperSessionTest, SaveStoresTheRecordAndPutsItInForce) {
    ASSERT_TRUE(session.Open(dm.s, u"Untitled", true));
    session.TakeSize(100, 150);
    ASSERT_EQ(session.Save(u"  Card  ", kNo), SaveOutcome::Saved);

    CustomPaperRecord stored{};
    ASSERT_TRUE(printprops::CCustomPaperStore().Load(u"Card", stored.data(), 72));
    const CustomPaper paper = DecodeCustomPaper(stored);
    EXPECT_EQ(paper.name, u"Card");
    EXPECT_EQ(paper.id, 288);
    EXPECT_EQ(paper.unit, 1);
    EXPECT_EQ(paper.width, 2362); // 100 mm
    EXPECT_EQ(paper.length, 3543); // 150 mm
    EXPECT_EQ(dm.paper(), 288);
    EXPECT_EQ(dm.width(), 1000);
    EXPECT_EQ(dm.length(), 1500);

    // A second paper takes the next free id; a replaced one keeps its id.
    ASSERT_EQ(session.Save(u"Tag", kNo), SaveOutcome::Saved);
    EXPECT_EQ(dm.paper(), 289);
    session.TakeSize(200, 300);
    EXPECT_EQ(session.Save(u"Card", kNo), SaveOutcome::Declined);
    EXPECT_EQ(dm.paper(), 289);
    ASSERT_EQ(session.Save(u"Card", kYes), SaveOutcome::Saved);
    EXPECT_EQ(dm.paper(), 288);
    EXPECT_EQ(dm.width(), 2000);
    EXPECT_EQ(Count(), 2);
}

TEST_F(CustomPaperSessionTest, NamesThatCannotBeSaved) {
    ASSERT_TRUE(session.Open(dm.s, u"Untitled", true));
    EXPECT_EQ(session.Save(u" \u3000 ", kYes), SaveOutcome::NoName);
    EXPECT_EQ(session.Save(u"abcdefghijklmnopqrstuvwxy", kYes), SaveOutcome::NameTooLong);
    EXPECT_EQ(session.Save(u"abcdefghijklmnopqrstuvwx", kYes), SaveOutcome::Saved);
    EXPECT_TRUE(FindStoredCustomPaper(288).has_value());
    EXPECT_EQ(FindStoredCustomPaper(288)->name, u"abcdefghijklmnopqrstuvwx") << "all 24 characters are kept";
}

TEST_F(CustomPaperSessionTest, SeventeenthPaperIsRefused) {
    for (int i = 0; i < 16; ++i) {
        Store(MakeCustomPaper(3000, 4000, u"P" + std::u16string(1, static_cast<char16_t>(u'a' + i)), 288 + 2 * i,
                              PaperUnit::Millimetres));
    }
    ASSERT_TRUE(session.Open(dm.s, u"Untitled", true));
    EXPECT_EQ(FirstFreeCustomPaperId(session.Papers()), -1);
    EXPECT_EQ(session.Save(u"Seventeen", kYes), SaveOutcome::StoreFull);
    EXPECT_EQ(Count(), 16);
    EXPECT_FALSE(LoadStoredCustomPaper(u"Seventeen").has_value());
}

TEST_F(CustomPaperSessionTest, FirstFreeIdSkipsUsedIdsAndIgnoresOthers) {
    auto Stored = [](std::initializer_list<int> ids) {
        std::vector<StoredCustomPaper> papers;
        for (int id : ids) {
            papers.push_back({u"x", MakeCustomPaper(1, 1, u"x", id, PaperUnit::Millimetres)});
        }
        return papers;
    };
    EXPECT_EQ(FirstFreeCustomPaperId(Stored({})), 288);
    EXPECT_EQ(FirstFreeCustomPaperId(Stored({288, 289, 291})), 290);
    EXPECT_EQ(FirstFreeCustomPaperId(Stored({-1, 9, 400, 288})), 289);
}

TEST_F(CustomPaperSessionTest, OpensInTheUnitOfThePaperInForce) {
    Store(MakeCustomPaper(5100, 8400, u"Long", 288, PaperUnit::Millimetres));
    Store(MakeCustomPaper(3000, 6000, u"Inch", 300, PaperUnit::Inches));
    WorkingDevmode inForce{300, 1270, 2540};
    ASSERT_TRUE(session.Open(inForce.s, u"Untitled", true));
    EXPECT_EQ(session.unit(), PaperUnit::Inches);
    EXPECT_EQ(session.working().name, u"Inch");

    // A custom id that no paper has: the first stored paper, in its unit.
    WorkingDevmode missing{320, 1270, 2540};
    CustomPaperSession other;
    ASSERT_TRUE(other.Open(missing.s, u"Untitled", false));
    EXPECT_EQ(other.working().name, u"Long");
    EXPECT_EQ(other.unit(), PaperUnit::Millimetres);
}

TEST_F(CustomPaperSessionTest, CancelPutsBackThePaperInForce) {
    Store(MakeCustomPaper(3000, 4000, u"Card", 288, PaperUnit::Millimetres));
    ASSERT_TRUE(session.Open(dm.s, u"Untitled", true));
    ASSERT_TRUE(session.Pick(288));
    EXPECT_EQ(dm.paper(), 288);
    EXPECT_EQ(dm.width(), 1270);
    EXPECT_FALSE(session.Pick(9));
    EXPECT_FALSE(session.Pick(-5));
    session.Cancel();
    EXPECT_EQ(dm.paper(), 9);
    EXPECT_EQ(dm.width(), 2100);
    EXPECT_EQ(dm.length(), 2970);
}

TEST_F(CustomPaperSessionTest, DeletingThePaperInForceThenCancelLeavesTheUnitsStandardPaper) {
    struct Case {
        PaperUnit unit;
        short expected;
    };
    for (const Case c : {Case{PaperUnit::Millimetres, 9}, Case{PaperUnit::Inches, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        printprops::CCustomPaperStore().Delete(u"Card");
        printprops::CCustomPaperStore().Delete(u"Tag");
        Store(MakeCustomPaper(3000, 4000, u"Card", 288, c.unit));
        Store(MakeCustomPaper(3600, 4800, u"Tag", 289, PaperUnit::Millimetres));
        WorkingDevmode inForce{288, 1270, 1693};
        CustomPaperSession s;
        ASSERT_TRUE(s.Open(inForce.s, u"Untitled", true));
        EXPECT_EQ(s.unit(), c.unit);
        ASSERT_EQ(s.Delete(u"Card"), DeleteOutcome::Deleted);
        EXPECT_TRUE(s.deleted());
        EXPECT_EQ(inForce.paper(), 289) << "the first remaining paper comes into force";
        EXPECT_EQ(s.working().name, u"Tag");
        s.SwitchUnit(c.unit);
        s.Cancel();
        EXPECT_EQ(inForce.paper(), c.expected);
    }
}

TEST_F(CustomPaperSessionTest, DeletingAnotherPaperKeepsCancelsRestore) {
    Store(MakeCustomPaper(3000, 4000, u"Card", 288, PaperUnit::Millimetres));
    Store(MakeCustomPaper(3600, 4800, u"Tag", 289, PaperUnit::Millimetres));
    WorkingDevmode legal{5, 2159, 3556};
    ASSERT_TRUE(session.Open(legal.s, u"Untitled", true));
    EXPECT_EQ(session.Delete(u"Nothing"), DeleteOutcome::NotDeleted);
    EXPECT_EQ(session.Delete(u"  "), DeleteOutcome::NoName);
    ASSERT_EQ(session.Delete(u"Tag"), DeleteOutcome::Deleted);
    EXPECT_FALSE(session.deleted());
    ASSERT_EQ(session.Delete(u"Card"), DeleteOutcome::Deleted);
    EXPECT_EQ(legal.paper(), 9) << "no paper left: the locale's paper";
    EXPECT_EQ(session.working().name, u"Untitled");
    EXPECT_EQ(session.working().width, 4961);
    session.Cancel();
    EXPECT_EQ(legal.paper(), 5);
    EXPECT_EQ(legal.width(), 2159);
    EXPECT_EQ(legal.length(), 3556);
}

TEST_F(CustomPaperSessionTest, DefaultsTakeTheLocalesLargestSize) {
    ASSERT_TRUE(session.Open(dm.s, u"Untitled", true));
    session.Defaults(false);
    EXPECT_EQ(session.unit(), PaperUnit::Inches);
    EXPECT_EQ(WidthFieldText(session.working(), session.unit(), false), u"8.50");
    EXPECT_EQ(LengthFieldText(session.working(), session.unit(), false), u"14.00");
    EXPECT_EQ(dm.paper(), 9) << "the device mode is not touched";
    session.Defaults(true);
    EXPECT_EQ(WidthFieldText(session.working(), session.unit(), false), u"216.0");
    EXPECT_EQ(LengthFieldText(session.working(), session.unit(), false), u"356.0");
}

TEST_F(CustomPaperSessionTest, EditedSizesAreComparedAtOneDecimal) {
    ASSERT_TRUE(session.Open(dm.s, u"Untitled", true));
    EXPECT_FALSE(session.WidthDiffers(210.0));
    EXPECT_TRUE(session.WidthDiffers(210.1));
    EXPECT_FALSE(session.LengthDiffers(297.0));
    session.SwitchUnit(PaperUnit::Inches);
    EXPECT_FALSE(session.WidthDiffers(8.27));
    EXPECT_TRUE(session.LengthDiffers(11.8));
    session.TakeSize(8.5, 14);
    EXPECT_EQ(session.working().width, 5100);
    EXPECT_EQ(session.working().length, 8400);
    EXPECT_EQ(session.working().unit, 2);
}

TEST(CustomPaperNames, TypedNameRules) {
    const std::vector<std::u16string> fixed = {u"Letter (8.5 x 11 in)", u"A4 (210 x 297 mm)", u"Statement"};
    struct Case {
        std::u16string text;
        bool valid;
        NameAction action;
    };
    const Case cases[] = {
        {u"", true, NameAction::DisableSaveAndDelete},
        {u" \u3000", true, NameAction::DisableSaveAndDelete},
        {u"Untitled", true, NameAction::DisableSave},
        {u"a/b", false, NameAction::Repair},
        {u"A4", true, NameAction::DisableSaveAndDelete},
        {u"Letter", true, NameAction::DisableSaveAndDelete},
        {u"Statement", true, NameAction::DisableSaveAndDelete},
        {u"A4 wide", true, NameAction::AllowSave},
        {u"Card", true, NameAction::AllowSave},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyTypedName(c.text, u"Untitled", c.valid, fixed), c.action);
    }
    EXPECT_EQ(page_text::Trim(u"\u3000 a b  "), u"a b");
}

} // namespace
