// Skinned buttons and control texts on a fixture page, with the bitmap
// library as the current resource module.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/setup_config.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/skin_button.h"

namespace {

std::map<int, int> g_clicks;

INT_PTR FixtureProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM)
        return CxSkinButton::ReflectDrawItem(lParam) ? TRUE : FALSE;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        ++g_clicks[LOWORD(wParam)];
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class SkinButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSetupEngine();
        g_clicks.clear();
        platform_testing::InstallProgram("Bmprcx64.dll", u"C:\\Setup\\Bmprcx64.dll");
        bitmaps = LoadLibraryExW(u"C:\\Setup\\Bmprcx64.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(bitmaps, nullptr);
        page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200), nullptr, FixtureProc, 0);
        ASSERT_NE(page, nullptr);
        SetLangResourceModule(bitmaps);
        for (int id = 101; id <= 105; ++id) {
            ASSERT_TRUE(buttons[id].SubclassDlgItem(id, page));
            buttons[id].SetSkin(0, 0, 0);
        }
        ShowWindow(page, SW_SHOW);
        user.PumpUntilIdle();
    }
    void TearDown() override {
        buttons.clear();
        if (page)
            DestroyWindow(page);
        SetLangResourceModule(nullptr);
        if (bitmaps)
            FreeLibrary(bitmaps);
        ResetSetupEngine();
    }

    platform_testing::TempMachine machine;
    platform::TestUser user;
    HMODULE bitmaps = nullptr;
    HWND page = nullptr;
    std::map<int, CxSkinButton> buttons;
};

TEST_F(SkinButtonTest, BitmapFollowsTheState) {
    EXPECT_EQ(buttons[101].ButtonType(), CxSkinButton::Push);
    EXPECT_EQ(buttons[102].ButtonType(), CxSkinButton::Check);
    EXPECT_EQ(buttons[103].ButtonType(), CxSkinButton::Radio);
    EXPECT_EQ(buttons[101].LastDrawnBitmap(), 149u);
    EXPECT_EQ(buttons[105].LastDrawnBitmap(), 152u);

    HWND push = GetDlgItem(page, 101);
    SendMessageW(push, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    user.PumpUntilIdle();
    EXPECT_EQ(buttons[101].LastDrawnBitmap(), 151u);
    // Pressed looks hovered: the down picture is never drawn.
    SendMessageW(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(push, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));
    user.PumpUntilIdle();
    EXPECT_NE(buttons[101].LastDrawnBitmap(), 150u);
    SendMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
    SendMessageW(push, WM_MOUSELEAVE, 0, 0);
    user.PumpUntilIdle();
    EXPECT_EQ(buttons[101].LastDrawnBitmap(), 149u);
}

// The hover look lasts while the mouse is over the button: moving onto
// another control drops it, as does a press.
TEST_F(SkinButtonTest, HoverLookLeavesWithTheMouse) {
    HWND push = GetDlgItem(page, 101), check = GetDlgItem(page, 102);
    ASSERT_TRUE(user.MoveMouse(push, {5, 5}));
    EXPECT_EQ(buttons[101].LastDrawnBitmap(), 151u);
    ASSERT_TRUE(user.MoveMouse(check, {5, 5}));
    EXPECT_EQ(buttons[101].LastDrawnBitmap(), 149u);
    EXPECT_EQ(buttons[102].LastDrawnBitmap(), 151u);
    ASSERT_TRUE(user.MoveMouse(nullptr, {}));
    EXPECT_EQ(buttons[102].LastDrawnBitmap(), 149u);
    // Back over the button, then a click elsewhere.
    ASSERT_TRUE(user.MoveMouse(push, {6, 6}));
    EXPECT_EQ(buttons[101].LastDrawnBitmap(), 151u);
    user.Click(GetDlgItem(page, 103));
    EXPECT_EQ(buttons[101].LastDrawnBitmap(), 149u);
}

TEST_F(SkinButtonTest, OnlyAMouseClickActs) {
    HWND push = GetDlgItem(page, 101);
    user.Focus(push);
    user.PressKey(push, VK_SPACE);
    user.PressKey(push, VK_RETURN);
    EXPECT_EQ(g_clicks[101], 0);
    user.Click(push);
    EXPECT_EQ(g_clicks[101], 1);
    // The double-click message itself adds nothing to the first click.
    user.DoubleClick(push);
    EXPECT_EQ(g_clicks[101], 2);

    HWND check = GetDlgItem(page, 102);
    user.Click(check);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    user.Click(check);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // A push button never shows checked.
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(SkinButtonTest, CheckingARadioUnchecksTheRestOfItsGroup) {
    HWND one = GetDlgItem(page, 103), two = GetDlgItem(page, 104);
    user.Click(one);
    EXPECT_EQ(SendMessageW(one, BM_GETCHECK, 0, 0), BST_CHECKED);
    user.Click(two);
    EXPECT_EQ(SendMessageW(two, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(one, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // The uncheck request is what the group hears.
    SendMessageW(two, WM_SKIN_UNCHECK, 0, 0);
    EXPECT_EQ(SendMessageW(two, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(SkinButtonTest, ControlTextsComeFromTheTableWithTheHeading) {
    platform_testing::InstallProgram("SetupStrings.dll", u"C:\\Setup\\SetupStrings.dll");
    HMODULE texts = LoadLibraryExW(u"C:\\Setup\\SetupStrings.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(texts, nullptr);
    SetLangResourceModule(texts);
    const std::string document = "<SERTUP_INFO><Headingline><Content>Corvane</Content></Headingline></SERTUP_INFO>";
    ASSERT_TRUE(LoadSetupConfigBytes(document.data(), document.size()));
    ReadHeadingText();
    const ControlText table[] = {{GetDlgItem(page, 106), 161}, {GetDlgItem(page, 101), 158}, {GetDlgItem(page, 102), 299}};
    SetControlTexts(table, 3);
    EXPECT_EQ(platform::ToUtf8(platform::TestUser::Text(GetDlgItem(page, 106))), "欢迎使用Corvane安装向导");
    EXPECT_EQ(platform::ToUtf8(platform::TestUser::Text(GetDlgItem(page, 101))), "下一步");
    EXPECT_EQ(platform::ToUtf8(platform::TestUser::Text(GetDlgItem(page, 102))), "Load String Error!");
    SetLangResourceModule(bitmaps);
    FreeLibrary(texts);
}

// The fixture page in each state, for a person to look at; each state's
// bitmap shows on the push button (placeholder colours: 149 blue-grey,
// 151 yellow, 152 grey).
TEST_F(SkinButtonTest, PicturesOfEachState) {
    const auto folder = platform_testing::BuildBinDir().parent_path() / "test-output" / "skin-buttons";
    std::filesystem::create_directories(folder);
    HWND push = GetDlgItem(page, 101);
    RECT frame{}, button{};
    GetWindowRect(page, &frame);
    GetWindowRect(push, &button);
    auto pushColour = [&](const char* state) {
        platform::Picture picture;
        EXPECT_TRUE(platform::PictureOfWindow(page, picture));
        EXPECT_TRUE(platform::SavePicturePng(picture, folder / (std::string(state) + ".png")));
        // A point inside the push button, clear of its centred text.
        const LONG x = button.left - frame.left + 3, y = button.top - frame.top + 3;
        // The picture adds a frame and a caption: search below and right.
        for (LONG dy = 0; dy < 40 && y + dy < picture.height; ++dy)
            for (LONG dx = 0; dx < 12 && x + dx < picture.width; ++dx) {
                const std::uint32_t p = picture.pixels[static_cast<std::size_t>((y + dy) * picture.width + x + dx)];
                if (p == 0xD8E4F0 || p == 0xF0E0A0 || p == 0xC8C8C8)
                    return p;
            }
        return 0u;
    };
    EXPECT_EQ(pushColour("normal"), 0xD8E4F0u);
    SendMessageW(push, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    user.PumpUntilIdle();
    EXPECT_EQ(pushColour("hovered"), 0xF0E0A0u);
    SendMessageW(push, WM_MOUSELEAVE, 0, 0);
    user.Click(GetDlgItem(page, 102));
    user.Click(GetDlgItem(page, 104));
    user.PumpUntilIdle();
    pushColour("checked");
    EnableWindow(push, FALSE);
    user.PumpUntilIdle();
    EXPECT_EQ(pushColour("disabled"), 0xC8C8C8u);
}

} // namespace
