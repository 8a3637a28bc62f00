// The layout check finds texts wider than their controls and controls
// outside their dialog, measured as the window layer draws them.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/text.h"
#include "platform_testing/dialog_layout.h"
#include "windows_fixture.h"

namespace {

using DialogLayout = WindowsDialogFixture;

std::vector<std::string> Described(const std::vector<platform_testing::LayoutFault>& faults) {
    std::vector<std::string> out;
    for (auto& f : faults)
        out.push_back(platform_testing::Describe(f));
    return out;
}

TEST_F(DialogLayout, TheFixtureDialogsFit) {
    for (int id : {IDD_CLASSIC, IDD_CONTROLS, IDD_GROUPED})
        EXPECT_EQ(Described(platform_testing::CheckDialogLayout(module, id)), std::vector<std::string>{}) << id;
    auto missing = platform_testing::CheckDialogLayout(module, 999);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].problem.rfind("the template makes no dialog", 0), 0u);
}

TEST_F(DialogLayout, EachKindOfTextIsMeasuredInTheRoomItsControlLeaves) {
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(platform_testing::CheckDialogLayout(dialog).empty());
    // Texts just too long for each kind; a drop-down list's item; a control off the dialog's edge.
    const std::u16string longText = u"A text far too long for any of these controls to show whole";
    SetDlgItemTextW(dialog, IDC_DUPLEX, longText.c_str());
    SetDlgItemTextW(dialog, IDOK, u"Apply the settings");
    SendDlgItemMessageW(dialog, IDC_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longText.c_str()));
    RECT client{};
    GetClientRect(dialog, &client);
    SetWindowPos(GetDlgItem(dialog, IDCANCEL), nullptr, client.right - 10, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    auto faults = platform_testing::CheckDialogLayout(dialog);
    std::vector<int> ids;
    for (auto& f : faults)
        ids.push_back(f.controlId);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{IDOK, IDCANCEL, IDC_DUPLEX, IDC_PAPER})) << testing::PrintToString(Described(faults));
    for (auto& f : faults)
        if (f.controlId == IDCANCEL)
            EXPECT_EQ(f.problem.rfind("outside the dialog", 0), 0u);
        else
            EXPECT_NE(f.problem.find("px wide, room for"), std::string::npos) << f.problem;
    DestroyWindow(dialog);
}

// Texts that wrap are broken as their controls break them: ideographs
// anywhere, a link's text without its markup; the lines must fit the box.
TEST_F(DialogLayout, WrappedLinesMustFitTheirBoxInEveryScript) {
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    auto width = [&](std::u16string_view text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    };
    const std::u16string japanese = u"片面の印刷が終わったら、排紙トレイから用紙を取り出し、図のように裏返してトレイに戻してください。";
    const std::u16string chinese = u"第一面打印完毕后，从出纸盘取出纸张，按图示翻转后放回纸盒。然后按打印机上的“继续”键。";
    const std::u16string agree = u"Я принимаю лицензионное соглашение";
    const std::u16string agreeLink = u"Я принимаю <a>лицензионное соглашение</a>";
    const LONG narrow = 120, line = tm.tmHeight;
    const struct {
        const char16_t* cls;
        DWORD style, exStyle;
        std::u16string text;
        LONG cx, cy;
        bool fits;
    } cases[] = {
        {u"Static", SS_LEFT, 0, japanese, narrow, 8 * line, true},
        {u"Static", SS_LEFT, 0, japanese, narrow, 2 * line, false},
        {u"Static", SS_LEFT, 0, chinese, narrow, 8 * line, true},
        {u"Static", SS_LEFT, 0, chinese, narrow, 2 * line, false},
        {u"SysLink", 0, 0, agreeLink, width(agree) + 1, line, true},
        {u"SysLink", 0, 0, agreeLink, width(agree) - 10, line, false},
        {u"SysLink", 0, 0, agreeLink, width(agree) - 10, 2 * line, true},
        {u"Edit", ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, chinese, narrow, 8 * line, true},
        {u"Edit", ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, chinese, narrow, 2 * line, false},
        {u"Edit", ES_MULTILINE | ES_READONLY | WS_VSCROLL, WS_EX_CLIENTEDGE, chinese, narrow, 2 * line, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.cls) + " " + std::to_string(c.cx) + "x" + std::to_string(c.cy) + " " +
                     platform::ToUtf8(c.text));
        HWND control = CreateWindowExW(c.exStyle, c.cls, c.text.c_str(), WS_CHILD | WS_VISIBLE | c.style, 4, 4, c.cx,
                                       c.cy, dialog, nullptr, nullptr, nullptr);
        ASSERT_NE(control, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        const auto faults = platform_testing::CheckDialogLayout(dialog);
        EXPECT_EQ(faults.empty(), c.fits) << testing::PrintToString(Described(faults));
        DestroyWindow(control);
    }
    DeleteDC(dc);
    DestroyWindow(dialog);
}

} // namespace
