// Lists whose rows do not fit: the keys move the focus and the selection
// and bring them into view, the wheel and the scroll messages move the
// rows alone, and the picture shows a scroll bar.
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/window_picture.h"
#include "windows_fixture.h"

namespace {

std::vector<int> g_changed; // items of LVN_ITEMCHANGED that newly selected

LRESULT ListParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_ITEMCHANGED) {
        auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
            g_changed.push_back(nm->iItem);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class ListScroll : public WindowsDialogFixture {
protected:
    void SetUp() override {
        WindowsDialogFixture::SetUp();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ListParent;
        wc.lpszClassName = u"ListParent";
        RegisterClassExW(&wc);
        parent = CreateWindowExW(0, u"ListParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        g_changed.clear();
    }
    void TearDown() override {
        DestroyWindow(parent);
        WindowsDialogFixture::TearDown();
    }

    HWND View(int rows, std::vector<int> widths, int width = 200, int height = 120) {
        HWND view = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, width,
                                    height, parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        for (std::size_t c = 0; c < widths.size(); ++c) {
            LVCOLUMNW column{LVCF_WIDTH | LVCF_TEXT, 0, widths[c], const_cast<LPWSTR>(u"Name"), 0, 0, 0, 0, 0, 0, 0};
            SendMessageW(view, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
        }
        for (int i = 0; i < rows; ++i) {
            std::u16string text = u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = text.data();
            SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        return view;
    }
    static int Top(HWND view) { return static_cast<int>(SendMessageW(view, LVM_GETTOPINDEX, 0, 0)); }
    static int Focused(HWND view) {
        return static_cast<int>(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    }
    static int Selected(HWND view) {
        return static_cast<int>(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }

    HWND parent = nullptr;
};

TEST_F(ListScroll, KeysMoveTheFocusAndSelectionAndKeepThemInView) {
    HWND view = View(200, {120});
    const int page = static_cast<int>(SendMessageW(view, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 10);
    ASSERT_TRUE(user.Focus(view));

    struct Step {
        UINT key;
        int focus, top;
    };
    // Page Down goes first to the last row in view, then a page further;
    // Page Up to the first row in view, then a page further up.
    const Step steps[] = {
        {VK_DOWN, 0, 0},
        {VK_DOWN, 1, 0},
        {VK_NEXT, page - 1, 0},
        {VK_NEXT, 2 * page - 2, page - 1},
        {VK_PRIOR, page - 1, page - 1},
        {VK_PRIOR, 0, 0},
        {VK_END, 199, 200 - page},
        {VK_UP, 198, 200 - page},
        {VK_DOWN, 199, 200 - page},
        {VK_DOWN, 199, 200 - page},
        {VK_HOME, 0, 0},
        {VK_UP, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.key << " to " << step.focus);
        g_changed.clear();
        ASSERT_TRUE(user.PressKey(view, step.key));
        EXPECT_EQ(Focused(view), step.focus);
        EXPECT_EQ(Selected(view), step.focus);
        EXPECT_EQ(SendMessageW(view, LVM_GETSELECTEDCOUNT, 0, 0), 1);
        EXPECT_EQ(Top(view), step.top);
    }
    // Each move told the parent of the newly selected row.
    ASSERT_TRUE(user.PressKey(view, VK_END));
    EXPECT_EQ(g_changed, std::vector<int>{199});

    // A click lands on the row shown at that point.
    RECT row{};
    ASSERT_TRUE(SendMessageW(view, LVM_GETITEMRECT, 200 - page, reinterpret_cast<LPARAM>(&row)));
    ASSERT_TRUE(user.ClickAt(view, {row.left + 10, (row.top + row.bottom) / 2}));
    EXPECT_EQ(Selected(view), 200 - page);
}

TEST_F(ListScroll, WheelAndScrollMessagesMoveTheRowsAloneEnsureVisibleTheLeastNeeded) {
    HWND view = View(50, {120});
    const int page = static_cast<int>(SendMessageW(view, LVM_GETCOUNTPERPAGE, 0, 0));
    // Three rows a notch, never past either end.
    ASSERT_TRUE(user.TurnWheel(view, -2));
    EXPECT_EQ(Top(view), 6);
    ASSERT_TRUE(user.TurnWheel(view, 1));
    EXPECT_EQ(Top(view), 3);
    ASSERT_TRUE(user.TurnWheel(view, 5));
    EXPECT_EQ(Top(view), 0);
    ASSERT_TRUE(user.TurnWheel(view, -40));
    EXPECT_EQ(Top(view), 50 - page);
    EXPECT_EQ(Selected(view), -1) << "the wheel selects nothing";

    SendMessageW(view, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Top(view), 0);
    SendMessageW(view, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(Top(view), page);
    SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20), 0);
    EXPECT_EQ(Top(view), 20);

    EXPECT_TRUE(SendMessageW(view, LVM_ENSUREVISIBLE, 40, FALSE));
    EXPECT_EQ(Top(view), 40 - page + 1);
    EXPECT_TRUE(SendMessageW(view, LVM_ENSUREVISIBLE, 38, FALSE));
    EXPECT_EQ(Top(view), 40 - page + 1) << "a row in view moves nothing";
    EXPECT_TRUE(SendMessageW(view, LVM_ENSUREVISIBLE, 5, FALSE));
    EXPECT_EQ(Top(view), 5);
    EXPECT_FALSE(SendMessageW(view, LVM_ENSUREVISIBLE, 50, FALSE));

    // Deleting rows below keeps the view filled.
    while (SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) > page + 2)
        SendMessageW(view, LVM_DELETEITEM, 0, 0);
    EXPECT_EQ(Top(view), 2);
}

TEST_F(ListScroll, ColumnsWiderThanTheViewScrollSideways) {
    HWND view = View(3, {150, 150});
    RECT before{}, after{};
    SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&before));
    SendMessageW(view, WM_HSCROLL, SB_RIGHT, 0);
    SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&after));
    RECT client{};
    GetClientRect(view, &client);
    // The last column's right edge meets the view's inner right edge.
    EXPECT_EQ(after.right, client.right - 2);
    EXPECT_LT(after.left, before.left);
    SendMessageW(view, WM_HSCROLL, SB_LEFT, 0);
    SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(after.left, before.left);
}

TEST_F(ListScroll, ListBoxKeysAndWheel) {
    HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTBOXW, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 150, 100,
                               parent, reinterpret_cast<HMENU>(8), nullptr, nullptr);
    for (int i = 0; i < 40; ++i)
        SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
    const int page = 96 / static_cast<int>(SendMessageW(box, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_TRUE(user.Focus(box));
    ASSERT_TRUE(user.PressKey(box, VK_END));
    EXPECT_EQ(SendMessageW(box, LB_GETCURSEL, 0, 0), 39);
    EXPECT_EQ(SendMessageW(box, LB_GETTOPINDEX, 0, 0), 40 - page);
    ASSERT_TRUE(user.PressKey(box, VK_PRIOR));
    EXPECT_EQ(SendMessageW(box, LB_GETCURSEL, 0, 0), 40 - page);
    ASSERT_TRUE(user.PressKey(box, VK_HOME));
    EXPECT_EQ(SendMessageW(box, LB_GETTOPINDEX, 0, 0), 0);
    ASSERT_TRUE(user.TurnWheel(box, -1));
    EXPECT_EQ(SendMessageW(box, LB_GETTOPINDEX, 0, 0), 3);
    EXPECT_EQ(SendMessageW(box, LB_GETCURSEL, 0, 0), 0);
    // The program's selection comes into view too.
    SendMessageW(box, LB_SETCURSEL, 30, 0);
    EXPECT_EQ(SendMessageW(box, LB_GETTOPINDEX, 0, 0), 30 - page + 1);
}

// Text too wide for its rectangle ends in "..." after what fits, and the
// rows that do not fit show a scroll bar at the view's right edge.
TEST_F(ListScroll, PicturesShowTheScrollBarAndCutTexts) {
    HDC hdc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 120, 20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits[2] = {};
    HBITMAP both[2] = {CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits[0], nullptr, 0),
                       CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits[1], nullptr, 0)};
    std::vector<std::vector<BYTE>> pixels;
    for (int i = 0; i < 2; ++i) {
        SelectObject(hdc, both[i]);
        RECT all{0, 0, 120, 20};
        FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT text{0, 0, 60, 20};
        const char16_t* cut = u"Right, then down";
        SIZE dots{};
        GetTextExtentPoint32W(hdc, u"Right...", 8, &dots);
        if (i == 0) {
            EXPECT_GT(dots.cx, 0);
            DrawTextW(hdc, cut, -1, &text, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        } else {
            // What fits before the dots, drawn as it stands.
            std::u16string expected;
            for (std::u16string head = u"Right, then down"; !head.empty(); head.pop_back()) {
                SIZE size{};
                std::u16string withDots = head + u"...";
                GetTextExtentPoint32W(hdc, withDots.c_str(), static_cast<int>(withDots.size()), &size);
                if (size.cx <= 60) {
                    expected = withDots;
                    break;
                }
            }
            EXPECT_TRUE(expected.ends_with(u"..."));
            DrawTextW(hdc, expected.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX);
        }
        auto* p = static_cast<BYTE*>(bits[i]);
        pixels.emplace_back(p, p + 120 * 20 * 4);
    }
    EXPECT_EQ(pixels[0], pixels[1]);
    DeleteDC(hdc);
    DeleteObject(both[0]);
    DeleteObject(both[1]);

    View(2, {100}, 200, 120);
    HWND many = View(200, {100}, 200, 120);
    SetWindowPos(many, nullptr, 0, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    auto at = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)]; };
    auto pixel = [](COLORREF c) { return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); };
    // Where the bar stands, a list that fits is window white; the other shows
    // its up arrow's button face at the top and its track below the thumb.
    const int bar = 200 - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    EXPECT_EQ(at(bar, 60), pixel(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(at(bar - 6, 130 + 4), pixel(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(at(bar, 130 + 100), pixel(GetSysColor(COLOR_3DLIGHT)));
}

} // namespace
