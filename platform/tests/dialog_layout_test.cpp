// The layout check finds texts wider than their controls and controls
// outside their dialog, measured as the window layer draws them.
#include <gtest/gtest.h>

#include "platform/controls.h"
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

} // namespace
