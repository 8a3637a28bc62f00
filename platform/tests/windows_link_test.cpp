// The link control: markup kept as the text and never shown, links told to
// the parent only when the user clicks one or presses Enter or Space on it.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/text.h"
#include "platform/window_picture.h"
#include "windows_fixture.h"

namespace {

struct Heard {
    UINT code;
    int control;
    int link;
    std::u16string id;
    std::u16string url;
};
std::vector<Heard> heard;
std::vector<int> commands;

INT_PTR Recording(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND) {
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return FALSE;
    auto* link = reinterpret_cast<NMLINK*>(lParam);
    if (link->hdr.code == NM_CLICK || link->hdr.code == NM_RETURN)
        heard.push_back({link->hdr.code, static_cast<int>(link->hdr.idFrom), link->item.iLink, link->item.szID,
                         link->item.szUrl});
    return TRUE;
}

constexpr int kLink = 400;
constexpr int kNextLink = 401;

class LinkControl : public WindowsDialogFixture {
protected:
    void SetUp() override {
        WindowsDialogFixture::SetUp();
        dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, Recording, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        heard.clear();
        commands.clear();
    }
    void TearDown() override {
        DestroyWindow(dialog);
        WindowsDialogFixture::TearDown();
    }

public:
    HWND Add(const char16_t* markup, DWORD style = 0, int id = kLink, int width = 300) {
        HWND link = CreateWindowExW(0, WC_LINKW, markup, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 4, 4 + 30 * (id - kLink),
                                    width, 20, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                                    nullptr);
        EXPECT_NE(link, nullptr);
        user.PumpUntilIdle();
        return link;
    }
    HWND dialog = nullptr;
};

// A point of link `index`, found as the parent would: by asking the control.
POINT PointOfLink(HWND link, int index) {
    RECT r{};
    GetClientRect(link, &r);
    for (LONG y = 0; y < r.bottom; y += 2)
        for (LONG x = 0; x < r.right; x += 2) {
            LHITTESTINFO hit{};
            hit.pt = {x, y};
            if (SendMessageW(link, LM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) && hit.item.iLink == index)
                return {x + 1, y + 1};
        }
    return {-1, -1};
}

std::vector<LITEM> Items(HWND link) {
    std::vector<LITEM> items;
    for (int i = 0;; ++i) {
        LITEM item{};
        item.mask = LIF_ITEMINDEX | LIF_ITEMID | LIF_URL | LIF_STATE;
        item.iLink = i;
        item.stateMask = LIS_ENABLED | LIS_FOCUSED;
        if (!SendMessageW(link, LM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)))
            return items;
        items.push_back(item);
    }
}

TEST(LinkRecords, KeepWindowsLayout) {
    // Records the parent reads field by field must lie as Windows lays them.
    EXPECT_EQ(sizeof(LITEM), 16u + 2u * (MAX_LINKID_TEXT + L_MAX_URL_LENGTH) + 2u);
    EXPECT_EQ(offsetof(LITEM, szUrl), 16u + 2u * MAX_LINKID_TEXT);
    EXPECT_EQ(offsetof(NMLINK, item), sizeof(NMHDR));
    EXPECT_EQ(offsetof(LHITTESTINFO, item), sizeof(POINT));
}

TEST_F(LinkControl, MarkupGivesTheLinksAndStaysTheText) {
    struct Case {
        const char16_t* markup;
        std::vector<std::pair<std::u16string, std::u16string>> links; // id, url
    };
    const Case cases[] = {
        {u"I agree to the <a>licence agreement</a>", {{u"", u""}}},
        {u"<a href=\"https://example.test/guide\" id=\"guide\">Guide</a> and <A ID='b'>B</A>.",
         {{u"guide", u"https://example.test/guide"}, {u"b", u""}}},
        {u"no links here", {}},
        {u"a tag <a bad>that does not parse</a>", {}},
        {u"<a>never closed", {}},
        {u"<abc>not a link</abc>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.markup));
        HWND link = Add(c.markup);
        WCHAR text[256] = {};
        GetWindowTextW(link, text, 256);
        EXPECT_EQ(std::u16string(text), c.markup);
        auto items = Items(link);
        ASSERT_EQ(items.size(), c.links.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].iLink, static_cast<int>(i));
            EXPECT_EQ(std::u16string(items[i].szID), c.links[i].first);
            EXPECT_EQ(std::u16string(items[i].szUrl), c.links[i].second);
            EXPECT_EQ(items[i].state, static_cast<UINT>(LIS_ENABLED));
        }
        DestroyWindow(link);
    }
    // New text, new links.
    HWND link = Add(u"plain");
    SetWindowTextW(link, u"now <a id=\"x\">one</a>");
    ASSERT_EQ(Items(link).size(), 1u);
    EXPECT_EQ(std::u16string(Items(link)[0].szID), u"x");
}

TEST_F(LinkControl, AClickOnALinkTellsTheParentAndPlainTextDoesNot) {
    HWND link = Add(u"Read <a id=\"g\">the guide</a> or <a href=\"file://licence\">the licence</a> now");
    ASSERT_TRUE(user.ClickLink(link, 1));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, static_cast<UINT>(NM_CLICK));
    EXPECT_EQ(heard[0].control, kLink);
    EXPECT_EQ(heard[0].link, 1);
    EXPECT_EQ(heard[0].url, u"file://licence");
    EXPECT_TRUE(user.Click(link)); // the first link
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].link, 0);
    EXPECT_EQ(heard[1].id, u"g");
    EXPECT_FALSE(user.ClickLink(link, 2));

    // "Read" is plain text; so is the space right of the last word.
    heard.clear();
    for (POINT at : {POINT{3, 8}, POINT{295, 8}}) {
        EXPECT_TRUE(user.ClickAt(link, at));
        LHITTESTINFO hit{};
        hit.pt = at;
        EXPECT_FALSE(SendMessageW(link, LM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    }
    EXPECT_TRUE(heard.empty());

    // Pressed on one link, released on another: no click.
    POINT first = PointOfLink(link, 0), second = PointOfLink(link, 1);
    ASSERT_GE(first.x, 0);
    ASSERT_GT(second.x, first.x);
    LHITTESTINFO hit{};
    hit.pt = second;
    ASSERT_TRUE(SendMessageW(link, LM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(std::u16string(hit.item.szID), u"");
    PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
    PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(second.x, second.y));
    user.PumpUntilIdle();
    EXPECT_TRUE(heard.empty());

    // A disabled link, or a disabled control, takes no click.
    LITEM off{};
    off.mask = LIF_ITEMINDEX | LIF_STATE;
    off.iLink = 0;
    off.stateMask = LIS_ENABLED;
    ASSERT_TRUE(SendMessageW(link, LM_SETITEM, 0, reinterpret_cast<LPARAM>(&off)));
    EXPECT_TRUE(user.ClickLink(link, 0));
    EnableWindow(link, FALSE);
    EXPECT_FALSE(user.ClickLink(link, 1));
    EXPECT_TRUE(heard.empty());
}

TEST_F(LinkControl, KeysActOnTheFocusedLinkAndTabWalksTheLinks) {
    HWND link = Add(u"<a>one</a> and <a>two</a>");
    HWND next = Add(u"<a>other</a>", 0, kNextLink);
    ASSERT_TRUE(user.Focus(link));
    user.PressKey(link, VK_RETURN); // the link's, not the default button's
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, static_cast<UINT>(NM_RETURN));
    EXPECT_EQ(heard[0].link, 0);
    EXPECT_TRUE(commands.empty());

    user.PressKey(link, VK_TAB); // to the second link, inside the control
    EXPECT_EQ(GetFocus(), link);
    user.PressKey(link, VK_SPACE);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].code, static_cast<UINT>(NM_CLICK));
    EXPECT_EQ(heard[1].link, 1);
    LITEM item{};
    item.mask = LIF_ITEMINDEX | LIF_STATE;
    item.iLink = 1;
    item.stateMask = LIS_FOCUSED;
    ASSERT_TRUE(SendMessageW(link, LM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.state, static_cast<UINT>(LIS_FOCUSED));

    user.PressKey(link, VK_TAB); // past the last link: on to the next control
    EXPECT_EQ(GetFocus(), next);
    user.PressKey(next, VK_TAB, true); // back: the last link of the first
    EXPECT_EQ(GetFocus(), link);
    user.PressKey(link, VK_RETURN);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2].link, 1);

    // Enter ignored by style goes to the dialog's default button.
    HWND quiet = Add(u"<a>quiet</a>", LWS_IGNORERETURN, kNextLink + 1);
    ASSERT_TRUE(user.Focus(quiet));
    user.PressKey(quiet, VK_RETURN);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(commands, std::vector<int>{IDOK});
}

// Columns of a picture where some pixel differs from the top-left one.
std::pair<LONG, LONG> InkColumns(const platform::Picture& p) {
    LONG first = p.width, last = -1;
    for (LONG y = 0; y < p.height; ++y)
        for (LONG x = 0; x < p.width; ++x)
            if (p.pixels[static_cast<std::size_t>(y * p.width + x)] != p.pixels[0])
                first = std::min(first, x), last = std::max(last, x);
    return {first, last};
}

TEST_F(LinkControl, DrawsLinksUnderlinedInTheLinkColourAndNoMarkup) {
    LOGFONTW lf{};
    lf.lfHeight = -20;
    const std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    HWND link = Add(u"Go <a>here</a>");
    HWND plain = CreateWindowExW(0, WC_STATICW, u"Go here", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 4, 40, 300, 30,
                                 dialog, nullptr, nullptr, nullptr);
    const LRESULT smallHeight = SendMessageW(link, LM_GETIDEALHEIGHT, 0, 0);
    SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(plain, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetWindowPos(link, nullptr, 0, 0, 300, 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GT(SendMessageW(link, LM_GETIDEALHEIGHT, 0, 0), smallHeight); // measured with its font
    platform::Picture shown, expected;
    ASSERT_TRUE(platform::PictureOfWindow(link, shown));
    ASSERT_TRUE(platform::PictureOfWindow(plain, expected));
    // The same words in the same place: the markup takes no room.
    EXPECT_EQ(InkColumns(shown).first, InkColumns(expected).first);
    EXPECT_NEAR(InkColumns(shown).second, InkColumns(expected).second, 1);

    // "here" in the link colour over a row drawn whole (the underline);
    // "Go " not in it.
    const std::uint32_t linkColour = 0x0066CC;
    LONG left = shown.width, right = -1;
    for (LONG y = 0; y < shown.height; ++y)
        for (LONG x = 0; x < shown.width; ++x)
            if (shown.pixels[static_cast<std::size_t>(y * shown.width + x)] == linkColour)
                left = std::min(left, x), right = std::max(right, x);
    ASSERT_GT(right, left);
    EXPECT_GT(left, InkColumns(expected).first + 10);
    bool underline = false;
    for (LONG y = 0; y < shown.height && !underline; ++y) {
        LONG run = 0;
        for (LONG x = left; x <= right; ++x)
            run += shown.pixels[static_cast<std::size_t>(y * shown.width + x)] == linkColour;
        underline = run >= (right - left + 1) * 9 / 10;
    }
    EXPECT_TRUE(underline);
    DestroyWindow(plain);
    DeleteObject(font);
}

} // namespace
