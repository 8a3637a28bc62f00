// The link list and the transparent texts on a fixture page: link cells
// open their address once clicked and turn visited, plain cells and clicks
// below the rows open nothing, cell items follow their rows and are freed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/test_user.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/temp_machine.h"
#include "setup_wizard/list_ctrl_link.h"
#include "setup_wizard/static_trans.h"

namespace {

// Dialog procedure for the fixture page. It hands list notifications to CListCtrlLink and static
// colour requests to CStaticTrans, and returns FALSE for anything they do not take, so the
// dialog's default handling applies.
INT_PTR LinkPageProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_NOTIFY:
        return CListCtrlLink::ReflectNotify(lParam) ? TRUE : FALSE;
    case WM_CTLCOLORSTATIC: {
        HBRUSH brush = nullptr;
        // For WM_CTLCOLORSTATIC a dialog procedure returns the brush itself, so a brush left null
        // comes back as 0, the default background.
        if (CStaticTrans::ReflectCtlColor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), brush))
            return reinterpret_cast<INT_PTR>(brush);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

class LinkListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dialog template 201 comes from the test program's own resources; its control 110 becomes
        // the link list.
        page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(201), nullptr, LinkPageProc, 0);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(list.SubclassDlgItem(110, page));
        HWND view = list.GetSafeHwnd();
        // Two columns of 150 pixels each; Cell depends on that width.
        for (int c = 0; c < 2; ++c) {
            LVCOLUMNW column{LVCF_WIDTH, 0, 150, nullptr, 0, 0, 0, 0, 0, 0, 0};
            SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        // A found printer with its device page, one without.
        ASSERT_EQ(list.InsertLinkItem(0, u"Office"), 0);
        // Row 0's address cell gets a link. Row 1's cell, given a null address, stays plain.
        EXPECT_TRUE(list.SetLinkItemText(0, 1, u"10.0.0.5", u"http://10.0.0.5/"));
        ASSERT_EQ(list.InsertLinkItem(1, u"Lab"), 1);
        EXPECT_TRUE(list.SetLinkItemText(1, 1, u"10.0.0.6", nullptr));
        list.SetupLinks();
        ShowWindow(page, SW_SHOW);
        user.PumpUntilIdle();
    }
    void TearDown() override {
        if (page)
            DestroyWindow(page);
    }

    // The middle of a cell, in the list's client coordinates.
    POINT Cell(int row, int column) const {
        RECT bounds{};
        SendMessageW(list.GetSafeHwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
        // Takes the item rectangle's left edge, adds 150 per column and then half a column. With
        // left at 0, column 1 is at x 225, halfway down the row.
        return {bounds.left + 150 * column + 75, (bounds.top + bounds.bottom) / 2};
    }
    static std::size_t Opened() { return platform::ShellRequests().size(); }

    // Declared first, so it is built before the page and the list and destroyed after them.
    platform_testing::TempMachine machine;
    platform::TestUser user;
    HWND page = nullptr;
    CListCtrlLink list;
};

TEST_F(LinkListTest, SetUpForOneClickWithThePlainStyleBlack) {
    HWND view = list.GetSafeHwnd();
    const auto extended = static_cast<DWORD>(SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(extended & (LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES),
              static_cast<DWORD>(LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES));
    EXPECT_EQ(SendMessageW(view, LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(GetFocus(), view);
    EXPECT_EQ(list.NormalStyle().underline, 0);
    EXPECT_EQ(list.NormalStyle().colour, 0u);
    EXPECT_EQ(list.LinkStyle().underline, 1);
    EXPECT_EQ(list.LinkStyle().colour, 0xFF0000u);

    // Covers a plain name cell, an address cell with a link, and an address cell without one.
    struct Case {
        int row, column;
        COLORREF colour;
        BYTE underline;
    } cases[] = {{0, 0, 0, 0}, {0, 1, 0xFF0000, 1}, {1, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        // Preset to a value no case expects, so a CellLook that never writes the colour fails.
        COLORREF colour = 1;
        HFONT font = nullptr;
        ASSERT_TRUE(list.CellLook(c.row, c.column, colour, font));
        EXPECT_EQ(colour, c.colour);
        LOGFONTW lf{};
        // GetObjectW returns the number of bytes it wrote, so a full LOGFONTW shows the handle is
        // a font.
        ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_EQ(lf.lfUnderline, c.underline);
    }
    COLORREF colour = 0;
    HFONT font = nullptr;
    // The list has two columns, so column 5 has no cell item.
    EXPECT_FALSE(list.CellLook(1, 5, colour, font)) << "no item, no look of its own";
}

TEST_F(LinkListTest, AClickOnALinkCellOpensItsAddressAndMarksItVisited) {
    HWND view = list.GetSafeHwnd();
    // Shell requests pile up across the test, so counts are compared with this baseline.
    const std::size_t before = Opened();
    // Plain cells, and below the last row: nothing opens.
    for (POINT at : {Cell(0, 0), Cell(1, 1), POINT{20, Cell(1, 1).y + 40}})
        ASSERT_TRUE(user.ClickAt(view, at));
    EXPECT_EQ(Opened(), before);

    ASSERT_TRUE(user.ClickAt(view, Cell(0, 1)));
    const auto requests = platform::ShellRequests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().file, u"http://10.0.0.5/");
    EXPECT_EQ(requests.back().verb, u"");
    EXPECT_EQ(requests.back().showCommand, SW_SHOWNORMAL);
    EXPECT_TRUE(list.GetCellItem(0, 1)->visited);
    COLORREF colour = 0;
    HFONT font = nullptr;
    ASSERT_TRUE(list.CellLook(0, 1, colour, font));
    EXPECT_EQ(colour, 0x800080u);

    // An activation that only reports a state change is not a click.
    NMITEMACTIVATE stateOnly{};
    stateOnly.hdr.hwndFrom = view;
    stateOnly.hdr.code = LVN_ITEMACTIVATE;
    stateOnly.iSubItem = 1;
    // The point lies over the link cell, so only this change mask tells the notification apart
    // from a click.
    stateOnly.uChanged = LVIF_STATE;
    stateOnly.ptAction = Cell(0, 1);
    // ReflectNotify still reports the notification as handled, but the count stays at the one
    // request above.
    EXPECT_TRUE(CListCtrlLink::ReflectNotify(reinterpret_cast<LPARAM>(&stateOnly)));
    EXPECT_EQ(Opened(), before + 1);
}

// Replaced items and those of deleted rows are freed (the sanitizer's leak
// check holds the test to it); the others move with their rows.
TEST_F(LinkListTest, CellItemsFollowTheirRowsAndAreFreed) {
    HWND view = list.GetSafeHwnd();
    EXPECT_TRUE(list.SetLinkItemText(0, 1, u"10.0.0.5", u"http://10.0.0.5/status"));
    EXPECT_EQ(list.GetCellItem(0, 1)->address, u"http://10.0.0.5/status");
    ASSERT_EQ(list.InsertLinkItem(0, u"First"), 0);
    EXPECT_EQ(list.GetCellItem(1, 1)->address, u"http://10.0.0.5/status") << "moved down with its row";
    // The inserted row gets an item for its name cell only.
    EXPECT_EQ(list.GetCellItem(0, 1), nullptr);

    // Deleting row 1, Office's row, lifts Lab to row 1. Lab's null address reads back as empty,
    // and row 2 no longer exists.
    ASSERT_TRUE(SendMessageW(view, LVM_DELETEITEM, 1, 0));
    EXPECT_EQ(list.GetCellItem(1, 1)->address, u"") << "the Lab row moved up";
    EXPECT_NE(list.GetCellItem(1, 0), nullptr);
    EXPECT_EQ(list.GetCellItem(2, 0), nullptr);

    // A fresh item goes on the Lab row, then all rows are deleted: every item must be freed, and
    // no lookup may find one.
    list.SetCellItem(1, 1, std::make_unique<CLinkItem>());
    ASSERT_TRUE(SendMessageW(view, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(list.GetCellItem(0, 0), nullptr);
    EXPECT_EQ(list.GetCellItem(1, 1), nullptr);
}

TEST_F(LinkListTest, TransparentTextsAnswerTheNullBrushUnlessGivenABackground) {
    CStaticTrans onPage, onWhite;
    ASSERT_TRUE(onPage.SubclassDlgItem(111, page));
    ASSERT_TRUE(onWhite.SubclassDlgItem(112, page));
    onWhite.m_crBackground = 0xFFFFFF;
    onWhite.m_crText = 0x0000FF;
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = nullptr;
    ASSERT_TRUE(CStaticTrans::ReflectCtlColor(onPage.GetSafeHwnd(), dc, brush));
    // With no background, the text gets the null brush and transparent drawing; SetBkMode answers
    // with the previous mode.
    EXPECT_EQ(brush, GetStockObject(NULL_BRUSH));
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    // Preset to a non-null value, so a null result shows that ReflectCtlColor wrote it.
    brush = reinterpret_cast<HBRUSH>(1);
    ASSERT_TRUE(CStaticTrans::ReflectCtlColor(onWhite.GetSafeHwnd(), dc, brush));
    EXPECT_EQ(brush, nullptr) << "no brush: the default background";
    EXPECT_EQ(SetBkColor(dc, 0), 0xFFFFFFu);
    EXPECT_EQ(SetTextColor(dc, 0), 0x0000FFu);
    // The list was never subclassed as CStaticTrans, so the call reports false and the page
    // procedure answers FALSE.
    EXPECT_FALSE(CStaticTrans::ReflectCtlColor(list.GetSafeHwnd(), dc, brush)) << "not a transparent text";
    DeleteDC(dc);
    // The page paints with both in place.
    platform::Picture picture;
    EXPECT_TRUE(platform::PictureOfWindow(page, picture));
}

} // namespace
