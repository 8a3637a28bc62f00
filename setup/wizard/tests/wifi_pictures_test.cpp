// Pictures of the Wi-Fi pages and their boxes for a person to look at, in
// Simplified Chinese, English and mirrored Hebrew: build folder's
// test-output/setup_wizard/<language>-wifi-<what>.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/clock.h"
#include "platform/ip_helper.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "setup_engine/cleanup.h"
#include "setup_ids.h"
#include "setup_wizard/pages/ask_wifi_page.h"
#include "setup_wizard/pages/wifi_config_page.h"
#include "wifi_test_support.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

// Parameterized by PictureLanguage; the frame is opened with the language's name. The virtual
// clock set here lasts for the test, and the destructor puts back the real one.
class WifiPicturesTest : public WizardTest, public ::testing::WithParamInterface<PictureLanguage> {
protected:
    WifiPicturesTest() {
        platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0});
        EXPECT_TRUE(platform::SetMachineAdapters({})); // the searches send nothing
        // Configuration with platform type "1".
        PutConfig(WifiConfigText("1"));
        PutInstallerFile(u"printer.inf", "[Version]\r\n");
        PutLanguageLibraries();
        PutBitmapLibrary();
    }
    ~WifiPicturesTest() override { platform::UseRealClock(); }

    // For example, "enus" with "ask" gives PictureFolder()/enus-wifi-ask.png.
    std::filesystem::path File(const std::string& what) const {
        return PictureFolder() / (std::string(GetParam().file) + "-wifi-" + what + ".png");
    }

    // Unlike a size check, this only tests the mirroring flag after saving. A failed capture
    // returns from Save alone.
    void Save(HWND window, const std::string& what) {
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(window, picture)) << what;
        EXPECT_TRUE(platform::SavePicturePng(picture, File(what)));
        const bool mirrored = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        EXPECT_EQ(mirrored, GetParam().mirrored) << what;
    }
};

TEST_P(WifiPicturesTest, AskPage) {
    CDlg_MainManage frame(nullptr, GetParam().name);
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ShowAskPage(f);
        Save(f.GetSafeHwnd(), "ask");
    });
}

// The set-up page as each status text comes: while the tool runs, then
// while the page searches for a printer nobody has.
TEST_P(WifiPicturesTest, SetUpPageWithEachStatus) {
    // Result code 0 with kind 1 and the address. true keeps the tool running until it is ended, so
    // the label stays on its first text.
    PutWifiTool(ToolResult(0, 1, "10.9.0.2"), true);
    // Answers the "Search again?" box with Cancel, so the page gives up after its first round of
    // searches.
    user.AnswerMessageBox(IDCANCEL);
    CDlg_MainManage frame(nullptr, GetParam().name);
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ShowSetUpPage(f);
        // At 5 a second, 7 s puts the bar at 35.
        user.Wait(7000); // the bar moves on
        Save(f.GetSafeHwnd(), "setup-255");
        // Each new text is taken as the page shows it.
        std::map<std::u16string, int> taken;
        StatusRecorder status(f.m_pWificonfig->GetDlgItem(IDC_WIFI_LABEL), [&](const std::u16string& text) {
            if (taken.count(text))
                return;
            // The right side is evaluated before the insert. "Connecting..." gets 0 and, with the
            // size now 1, is saved as setup-256. The slow text gets 1 and is saved as setup-257.
            taken[text] = static_cast<int>(taken.size());
            Save(f.GetSafeHwnd(), taken.size() == 1 ? "setup-256" : "setup-257");
        });
        // Ending the tool lets the page go on to its searches; the pump runs until the page hands
        // over.
        KillProcessByName(u"WifiTool.exe");
        PumpWhile(user, [&] { return f.m_state == WIZ_WIFICONFIG; });
        EXPECT_EQ(taken.size(), 2u);
    });
}

TEST_P(WifiPicturesTest, MessageBoxes) {
    // Box IDs with their types; only 259 asks OK or Cancel.
    const std::pair<UINT, UINT> boxes[] = {{258, MB_OK}, {250, MB_OK}, {251, MB_OK}, {252, MB_OK},
                                           {260, MB_OK}, {249, MB_OK}, {259, MB_OKCANCEL}};
    CDlg_MainManage frame(nullptr, GetParam().name);
    RunWizard(frame, [&](CDlg_MainManage& f) {
        // Shows each box in array order, so shown[n] below pairs with boxes[n].
        for (auto [id, type] : boxes)
            f.WizardMessageBox(id, type);
    });
    const auto shown = user.MessageBoxes();
    ASSERT_GE(shown.size(), std::size(boxes)); // the leave question may follow
    for (std::size_t n = 0; n < std::size(boxes); ++n) {
        const std::string what = "box-" + std::to_string(boxes[n].first);
        // A box has no window to test for WS_EX_LAYOUTRTL, so its type's RTL reading flag stands
        // for mirroring.
        EXPECT_EQ((shown[n].type & MB_RTLREADING) != 0, GetParam().mirrored) << what;
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfMessageBox(shown[n], picture));
        EXPECT_TRUE(platform::SavePicturePng(picture, File(what)));
    }
}

// Test names end in the file field, e.g. Languages/WifiPicturesTest.AskPage/zhcn.
INSTANTIATE_TEST_SUITE_P(Languages, WifiPicturesTest,
                         ::testing::Values(PictureLanguage{u"Simplified_Chinese", "zhcn", false},
                                           PictureLanguage{u"English", "enus", false}, PictureLanguage{u"Hebrew", "he", true}),
                         [](const auto& info) { return std::string(info.param.file); });

} // namespace
