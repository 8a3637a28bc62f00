// Pictures of the install pages for a person to look at, in Simplified
// Chinese, English and mirrored Hebrew: build folder's
// test-output/setup_wizard/<language>-<page>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/dialog_layout.h"
#include "setup_ids.h"
#include "setup_wizard/pages/install_complete_page.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/usb_only_page.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

class InstallPicturesTest : public WizardTest, public ::testing::WithParamInterface<PictureLanguage> {
protected:
    InstallPicturesTest() {
        PutConfig(ConfigText({{"1", "Model One"}, {"2", "Model Two"}, {"4", "Model Four"}},
                             "<INF><Infinpackage ID='PRINTER'>printer.inf</Infinpackage></INF>"
                             "<LICENCE><source_txt ID='English'>Licence\\en.txt</source_txt>"
                             "<source_txt ID='Simplified_Chinese'>Licence\\zh.txt</source_txt>"
                             "<source_txt ID='Hebrew'>Licence\\he.txt</source_txt></LICENCE>"));
        PutLanguageLibraries();
        PutBitmapLibrary();
        PutInstallerFile(u"printer.inf", "[Version]\r\n");
        // The same words in each language's file, UTF-16LE after its mark.
        const std::u16string text = u"Licence agreement\r\n\r\n1. 许可 רישיון\r\n2. The software is licensed, not sold.";
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        for (const char16_t* file : {u"Licence\\en.txt", u"Licence\\zh.txt", u"Licence\\he.txt"})
            PutInstallerFile(file, bytes);
    }

    // Saves the window's picture as <language>-<name>.png; checks it is the
    // window's size and, for Hebrew, that the page is mirrored.
    void Save(HWND window, const std::string& name) {
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(window, picture)) << name;
        EXPECT_TRUE(platform::SavePicturePng(picture, PictureFolder() / (std::string(GetParam().file) + "-" + name + ".png")));
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_GE(picture.width, client.right) << name;
        EXPECT_GE(picture.height, client.bottom) << name;
        const bool mirrored = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        EXPECT_EQ(mirrored, GetParam().mirrored) << name;
        // What the user sees fits: each text in its control, each control in its page.
        for (auto& fault : platform_testing::CheckDialogLayout(window))
            ADD_FAILURE() << name << ": " << platform_testing::Describe(fault);
    }

    // The page's links are drawn as links: their words in the link colour
    // (the markup around them is the controls' text, never shown).
    static void ExpectLinksDrawn(HWND page, std::initializer_list<int> links) {
        for (int id : links) {
            platform::Picture picture;
            ASSERT_TRUE(platform::PictureOfWindow(GetDlgItem(page, id), picture)) << id;
            EXPECT_NE(std::count(picture.pixels.begin(), picture.pixels.end(), 0x0066CCu), 0) << id;
        }
    }
};

TEST_P(InstallPicturesTest, MainPageOfEachModelLicenceInstallAndFinish) {
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0}));
    PlugModel(3, 1, u"S4");
    CDlg_MainManage frame(nullptr, GetParam().name);
    RunWizard(frame, [&](CDlg_MainManage& f) {
        HWND page = f.m_pInstallForAll->GetSafeHwnd();
        for (const char* model : {"Model One", "Model Two", "Model Four"}) {
            ASSERT_TRUE(user.Choose(GetDlgItem(page, IDC_PRINTER), platform::ToUtf16(model)));
            Save(f.GetSafeHwnd(), std::string("main-type") + (model[6] == 'O' ? "1" : model[6] == 'T' ? "2" : "4"));
        }
        ExpectLinksDrawn(page, {IDC_MAIN_LICENCE_LINK, IDC_GUIDE_LINK});
        bool licenceShown = false;
        user.WhenDialogWaits([&](HWND licence) {
            licenceShown = true;
            Save(licence, "licence");
            user.Click(GetDlgItem(licence, IDC_LICENCE_BACK));
        });
        user.Click(GetDlgItem(page, IDC_MAIN_LICENCE_LINK));
        EXPECT_TRUE(licenceShown);
        // The install page as Install shows it, taken before the worker's
        // reports are handled (they may all be there by the next pump).
        ShowWindow(page, SW_HIDE);
        f.m_context.connectionType = CONN_USB;
        f.m_state = WIZ_INSTALLING;
        f.ShowInstall();
        Save(f.GetSafeHwnd(), "install");
        ASSERT_NO_FATAL_FAILURE(WaitForFinishPage(user, f));
        // The finish page says so in the language's words (string 215).
        const std::string file = GetParam().file;
        const std::string complete = file == "zhcn" ? "安装完成"
                                     : file == "he" ? "ההתקנה הושלמה"
                                                    : "Installation complete";
        EXPECT_EQ(
            platform::ToUtf8(platform::TestUser::Text(f.m_pInstallComplete->GetDlgItem(IDC_COMPLETE_LABEL))),
            complete);
        Save(f.GetSafeHwnd(), "finish");
        user.Wait(3000);
    });
    platform::UseRealClock();
}

TEST_P(InstallPicturesTest, UsbOnlyPage) {
    PlugModel(1, 2, u"S1");
    CDlg_MainManage frame(nullptr, GetParam().name);
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ASSERT_EQ(f.m_state, WIZ_USBONLY);
        Save(f.GetSafeHwnd(), "usb-only");
        ExpectLinksDrawn(f.m_pOnlyUsb->GetSafeHwnd(), {IDC_LICENCE_LINK, IDC_GUIDE_LINK});
    });
}

// The boxes of the install pages and the frame's leave question, as the
// wizard shows them: Hebrew reads from the right.
TEST_P(InstallPicturesTest, MessageBoxes) {
    CDlg_MainManage frame(nullptr, GetParam().name);
    RunWizard(frame, [&](CDlg_MainManage& f) {
        f.WizardMessageBox(197, MB_YESNO);
        f.WizardMessageBox(250, MB_OK);
        f.WizardMessageBox(251, MB_OK);
        f.WizardMessageBox(157, MB_OKCANCEL);
    });
    const auto boxes = user.MessageBoxes();
    ASSERT_GE(boxes.size(), 4u);
    const char* names[] = {"box-197", "box-250", "box-251", "box-157"};
    for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_EQ((boxes[n].type & MB_RTLREADING) != 0, GetParam().mirrored) << names[n];
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfMessageBox(boxes[n], picture));
        EXPECT_TRUE(platform::SavePicturePng(picture, PictureFolder() / (std::string(GetParam().file) + "-" + names[n] + ".png")));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, InstallPicturesTest,
                         ::testing::Values(PictureLanguage{u"Simplified_Chinese", "zhcn", false},
                                           PictureLanguage{u"English", "enus", false}, PictureLanguage{u"Hebrew", "he", true}),
                         [](const auto& info) { return std::string(info.param.file); });

} // namespace
