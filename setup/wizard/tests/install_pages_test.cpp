// The main page, the USB-only page and the finish page with the frame on a
// fixture machine: install methods by model type and wireless adapter, the
// agree box, Install by method, and the finish page closing by itself.
#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/debug_log.h"
#include "platform/ip_helper.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform/wlan.h"
#include "setup_ids.h"
#include "setup_wizard/pages/ask_wifi_page.h"
#include "setup_wizard/pages/install_complete_page.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/install_page.h"
#include "setup_wizard/pages/usb_only_page.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;
using platform::TestUser;

const std::string kPackage = "<INF><Infinpackage ID='PRINTER'>printer.inf</Infinpackage></INF>"
                             "<manufacturer><DrvPackageVer>2.4.0.7</DrvPackageVer></manufacturer>";

void SetWirelessAdapter(bool present) {
    platform::NetworkAdapter wired;
    wired.name = "{wired}";
    wired.description = u"Gigabit Ethernet";
    wired.addresses = {{"192.168.7.20", 24}};
    std::vector<platform::NetworkAdapter> adapters{wired};
    if (present) {
        platform::NetworkAdapter radio = wired;
        radio.name = "{radio}";
        radio.description = u"Dual Band Wireless";
        radio.type = IF_TYPE_IEEE80211;
        radio.addresses = {{"192.168.8.20", 24}};
        adapters.push_back(radio);
    }
    ASSERT_TRUE(platform::SetMachineAdapters(adapters));
}

void SetWirelessNetwork(bool connected) {
    const GUID radio = {0x5A5A, 1, 2, {3}};
    ASSERT_TRUE(platform::SetWlanInterfaces(
        {{radio, u"Dual Band Wireless",
          connected ? wlan_interface_state_connected : wlan_interface_state_disconnected, u"Office", "office"}}));
}

class InstallPagesTest : public WizardTest {
protected:
    InstallPagesTest() {
        PutConfig(ConfigText({{"1", "Model One"}, {"2", "Model Two"}, {"4", "Model Four"}, {"3", "Model Odd"}},
                             kPackage + kWifiToolConfig));
        // The Wi-Fi page's tool runs until the page goes: no search starts.
        PutWifiTool({}, true);
        PutLanguageLibraries();
        PutBitmapLibrary();
        PutInstallerFile(u"printer.inf", "[Version]\r\n");
        SetWirelessAdapter(false);
        SetWirelessNetwork(false);
    }

    static HWND Item(CDlg_MainManage& f, int id) { return f.m_pInstallForAll->GetDlgItem(id); }
    // Lets the install worker run to its end and the finish page close the
    // wizard, on the virtual clock.
    void FinishInstall(CDlg_MainManage& f) {
        ASSERT_NO_FATAL_FAILURE(WaitForFinishPage(user, f));
        user.Wait(3000);
    }
};

TEST_F(InstallPagesTest, MethodGroupsFollowModelTypeAndWirelessAdapter) {
    const struct {
        const char16_t* model;
        bool adapter;
        bool wired, wireless; // the USB group always shows
        int checked;          // the radio checked
    } cases[] = {
        {u"Model One", true, false, false, IDC_METHOD_USB}, // stays USB with an adapter
        {u"Model Two", true, true, false, IDC_METHOD_USB},
        {u"Model Four", true, false, true, IDC_METHOD_ONE_KEY},
        {u"Model Four", false, false, true, IDC_METHOD_USB},
        {u"Model Odd", false, true, true, IDC_METHOD_USB}, // an unknown type shows every method
        {u"Model Odd", true, true, true, IDC_METHOD_ONE_KEY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.model) + (c.adapter ? " with adapter" : " without"));
        SetWirelessAdapter(c.adapter);
        CDlg_MainManage frame(nullptr, u"English");
        RunWizard(frame, [&](CDlg_MainManage& f) {
            ASSERT_TRUE(user.Choose(Item(f, IDC_PRINTER), c.model));
            for (int id : {IDC_METHOD_USB, IDC_DESC_USB, IDC_ICON_USB})
                EXPECT_TRUE(IsWindowVisible(Item(f, id))) << id;
            for (int id : {IDC_METHOD_WIRED, IDC_DESC_WIRED, IDC_ICON_WIRED})
                EXPECT_EQ(IsWindowVisible(Item(f, id)) != FALSE, c.wired) << id;
            for (int id : {IDC_METHOD_WIRELESS, IDC_DESC_WIRELESS, IDC_ICON_WIRELESS, IDC_METHOD_ONE_KEY,
                           IDC_DESC_ONE_KEY, IDC_ICON_ONE_KEY})
                EXPECT_EQ(IsWindowVisible(Item(f, id)) != FALSE, c.wireless) << id;
            for (int id : {IDC_METHOD_USB, IDC_METHOD_ONE_KEY, IDC_METHOD_WIRED, IDC_METHOD_WIRELESS})
                EXPECT_EQ(TestUser::CheckState(Item(f, id)), id == c.checked ? BST_CHECKED : BST_UNCHECKED) << id;
        });
    }
}

// The start asks once whether the computer has a wireless adapter, also
// when it then selects a connected printer's model; a printer plugged in
// later asks again, as the adapter may have gone meanwhile. Each question
// writes the adapters it walked to the debug output.
TEST_F(InstallPagesTest, AdapterAskedOnceAtTheStartAndAgainWhenAPrinterIsPlugged) {
    auto questions = [] {
        const std::string log = platform::ReadDebugLog();
        int n = 0;
        for (auto at = log.find("Gigabit Ethernet"); at != std::string::npos; at = log.find("Gigabit Ethernet", at + 1))
            ++n;
        return n;
    };
    SetWirelessAdapter(true);
    PlugModel(3, 1, u"S1"); // Model Four: the adapter decides its method
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        EXPECT_EQ(TestUser::Text(Item(f, IDC_PRINTER)), u"Model Four");
        EXPECT_EQ(TestUser::CheckState(Item(f, IDC_METHOD_ONE_KEY)), UINT(BST_CHECKED));
        EXPECT_EQ(questions(), 1);
        SetWirelessAdapter(false);
        PlugModel(3, 2, u"S2"); // each device node plugged tells the frame
        user.PumpUntilIdle();
        EXPECT_GT(questions(), 1);
        EXPECT_EQ(TestUser::CheckState(Item(f, IDC_METHOD_USB)), UINT(BST_CHECKED));
        EXPECT_EQ(TestUser::CheckState(Item(f, IDC_METHOD_ONE_KEY)), UINT(BST_UNCHECKED));
    });
}

TEST_F(InstallPagesTest, AgreeBoxEnablesInstallAndTheTextsAreSet) {
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        EXPECT_EQ(TestUser::CheckState(Item(f, IDC_AGREE)), UINT(BST_CHECKED));
        EXPECT_TRUE(TestUser::IsEnabled(Item(f, IDC_INSTALL)));
        user.Click(Item(f, IDC_AGREE));
        EXPECT_FALSE(TestUser::IsEnabled(Item(f, IDC_INSTALL)));
        user.Click(Item(f, IDC_AGREE));
        EXPECT_TRUE(TestUser::IsEnabled(Item(f, IDC_INSTALL)));
        EXPECT_EQ(TestUser::Text(Item(f, IDC_INSTALL)), u"Install");
        EXPECT_EQ(TestUser::Text(Item(f, IDC_METHOD_USB)), u"USB connection");
        // Every method's button names it and its description says more, the one-step one too.
        EXPECT_EQ(TestUser::Text(Item(f, IDC_METHOD_ONE_KEY)), u"One-key wireless installation");
        EXPECT_EQ(TestUser::Text(Item(f, IDC_DESC_ONE_KEY)),
                  u"Set up the printer's wireless network through the USB cable in one step.");
        EXPECT_EQ(TestUser::Text(Item(f, IDC_LABEL_PRINTER)), u"Choose printer");
        EXPECT_EQ(TestUser::Items(Item(f, IDC_LANGUAGE)),
                  (std::vector<std::u16string>{u"English", u"中文（简体）", u"עברית"}));
        EXPECT_EQ(TestUser::Selection(Item(f, IDC_LANGUAGE)), 0);
    });
}

// The page's picture shows through its radio and check boxes, texts and
// links: past their text each control's corner holds what the page holds
// there without the control, not a box of the dialog's grey.
TEST_F(InstallPagesTest, ControlsDrawOverThePagesPicture) {
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        const int ids[] = {IDC_METHOD_USB,  IDC_METHOD_ONE_KEY, IDC_METHOD_WIRED, IDC_METHOD_WIRELESS,
                           IDC_DESC_USB,    IDC_DESC_ONE_KEY,   IDC_AGREE,        IDC_GUIDE_LINK,
                           IDC_MAIN_LICENCE_LINK, IDC_LABEL_TYPE};
        const HWND page = f.m_pInstallForAll->GetSafeHwnd();
        auto pictureOfPage = [&](int show) {
            for (int id : ids)
                ShowWindow(Item(f, id), show);
            platform::Picture picture;
            EXPECT_TRUE(platform::PictureOfWindow(page, picture));
            return picture;
        };
        const platform::Picture bare = pictureOfPage(SW_HIDE), shown = pictureOfPage(SW_SHOW);
        ASSERT_EQ(shown.pixels.size(), bare.pixels.size());
        for (int id : ids) {
            RECT at{};
            GetWindowRect(Item(f, id), &at);
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&at), 2);
            for (LONG y = at.bottom - 3; y < at.bottom; ++y)
                for (LONG x = at.right - 3; x < at.right; ++x) {
                    const std::size_t pixel = static_cast<std::size_t>(y) * shown.width + x;
                    ASSERT_EQ(shown.pixels[pixel], bare.pixels[pixel]) << id << " at " << x << "," << y;
                }
        }
    });
}

// An earlier installation decided the language: both pages lock their
// language combo; without one the combo is free.
TEST_F(InstallPagesTest, LanguageComboLockedAfterAnEarlierInstallation) {
    PutConfig(ConfigText({{"1", "Model One"}, {"2", "Model Two"}},
                         kPackage + "<PriName><PriModel ID='Model Two'>Model Two</PriModel></PriName>"));
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed before" : "first installation");
        if (installed) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Model Two", 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            const std::u16string value = u"English";
            RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() * 2));
            RegCloseKey(key);
        }
        for (bool usbOnly : {false, true}) {
            if (usbOnly) {
                PlugModel(1, 2, u"S1");
            }
            CDlg_MainManage frame(nullptr, u"");
            RunWizard(frame, [&](CDlg_MainManage& f) {
                HWND page = usbOnly ? f.m_pOnlyUsb->GetSafeHwnd() : f.m_pInstallForAll->GetSafeHwnd();
                HWND combo = GetDlgItem(page, IDC_LANGUAGE);
                EXPECT_EQ(TestUser::IsEnabled(combo), !installed);
                EXPECT_EQ(TestUser::Selection(combo), 0); // English, the first listed
                // The language already chosen does nothing: the wizard stays.
                if (!installed) {
                    user.Choose(combo, 0);
                    EXPECT_TRUE(IsWindowVisible(f.GetSafeHwnd()));
                }
            });
            if (usbOnly) {
                UnplugModel(1, 2, u"S1");
            }
        }
    }
}

struct InstallCase {
    const char* name;
    const char16_t* model;
    int method;         // the radio the user clicks (0: the one preselected)
    bool adapter, wifi; // wireless adapter, connected wireless network
    bool plugged;       // a USB printer of the model is connected
    int answer;         // the answer to a Yes/No box
    const char* box;    // the box's text ("" none)
    LONG state;         // the step after Install
};

std::ostream& operator<<(std::ostream& out, const InstallCase& c) { return out << c.name; }

class InstallByMethodTest : public InstallPagesTest, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallByMethodTest, InstallGoesOnOrStays) {
    const InstallCase& c = GetParam();
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0}));
    SetWirelessAdapter(c.adapter);
    SetWirelessNetwork(c.wifi);
    const int model = c.model == std::u16string_view(u"Model Two") ? 2 : 3;
    if (c.plugged) {
        PlugModel(model, 1, u"S1");
    }
    if (c.answer)
        user.AnswerMessageBox(c.answer);
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ASSERT_TRUE(user.Choose(Item(f, IDC_PRINTER), c.model));
        if (c.method) {
            EXPECT_TRUE(user.Click(Item(f, c.method)));
            EXPECT_EQ(TestUser::CheckState(Item(f, c.method)), UINT(BST_CHECKED));
        }
        user.Click(Item(f, IDC_INSTALL));
        // A quick worker may already have finished.
        EXPECT_EQ(f.m_state == WIZ_COMPLETE ? WIZ_INSTALLING : f.m_state, c.state);
        EXPECT_EQ(platform::ToUtf8(f.m_context.chosenModel), platform::ToUtf8(c.model));
        const auto boxes = user.MessageBoxes();
        ASSERT_EQ(boxes.size(), c.box[0] ? 1u : 0u);
        if (c.box[0]) {
            EXPECT_EQ(platform::ToUtf8(boxes[0].text), c.box);
            EXPECT_EQ(platform::ToUtf8(boxes[0].caption), "ZE-RUV Test Series");
        }
        EXPECT_EQ(IsWindowVisible(f.m_pInstallForAll->GetSafeHwnd()) != FALSE, c.state == WIZ_MAIN);
        EXPECT_EQ(f.m_pInstall != nullptr, c.state == WIZ_INSTALLING);
        if (c.state == WIZ_ASKWIFI) {
            ASSERT_TRUE(f.m_pAskWifi);
            EXPECT_TRUE(IsWindowVisible(f.m_pAskWifi->GetSafeHwnd()));
        }
        if (c.state != WIZ_MAIN)
            EXPECT_EQ(f.m_context.connectionType, c.state == WIZ_INSTALLING ? CONN_USB : CONN_NET);
        if (c.state == WIZ_INSTALLING) {
            EXPECT_EQ(f.m_context.modelConnected, c.plugged ? 1u : 0u);
            FinishInstall(f);
            // The worker's last report filled the bar before the finish page.
            EXPECT_EQ(f.m_pInstall->ProgressPosition(), 100);
            EXPECT_FALSE(IsWindowVisible(f.m_pInstall->GetSafeHwnd()));
        }
    });
    platform::UseRealClock();
}

const InstallCase kInstallCases[] = {
    {"usbConnected", u"Model Two", 0, false, false, true, 0, "", WIZ_INSTALLING},
    {"usbMissingNo", u"Model Two", 0, false, false, false, IDNO, "No printer was found. Continue installing?", WIZ_MAIN},
    {"usbMissingYes", u"Model Two", 0, false, false, false, IDYES, "No printer was found. Continue installing?",
     WIZ_INSTALLING},
    {"oneStepWithoutUsb", u"Model Four", 0, true, true, false, 0, "No USB printer was found.", WIZ_MAIN},
    {"oneStepWithoutNetwork", u"Model Four", 0, true, false, true, 0, "This computer is not on a wireless network.",
     WIZ_MAIN},
    {"oneStep", u"Model Four", 0, true, true, true, 0, "", WIZ_WIFICONFIG},
    {"wired", u"Model Two", IDC_METHOD_WIRED, false, false, false, 0, "", WIZ_SEARCH},
    {"wireless", u"Model Four", IDC_METHOD_WIRELESS, false, false, false, 0, "", WIZ_ASKWIFI},
};

INSTANTIATE_TEST_SUITE_P(Methods, InstallByMethodTest, ::testing::ValuesIn(kInstallCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The finish page ends the wizard by itself after three seconds and keeps
// the update tool's version for the model.
TEST_F(InstallPagesTest, FinishPageClosesAfterThreeSecondsAndKeepsTheVersion) {
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0}));
    CDlg_MainManage frame(nullptr, u"English");
    bool openBefore = false;
    const INT_PTR result = RunWizard(frame, [&](CDlg_MainManage& f) {
        SetChosenModel(f.m_context, u"Model Two");
        ShowWindow(f.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
        f.m_state = WIZ_COMPLETE;
        f.ShowInstallComplete();
        EXPECT_EQ(platform::ToUtf8(TestUser::Text(f.m_pInstallComplete->GetDlgItem(IDC_COMPLETE_LABEL))),
                  "Installation complete");
        user.Wait(2999);
        openBefore = IsWindow(f.GetSafeHwnd()) && IsWindowVisible(f.GetSafeHwnd());
        user.Wait(1);
    });
    platform::UseRealClock();
    EXPECT_TRUE(openBefore);
    EXPECT_EQ(result, IDOK);
    WCHAR version[64] = {};
    DWORD size = sizeof version - sizeof(WCHAR);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\UpdateKeeper\\Model Two", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"CurrentVersion", nullptr, nullptr, reinterpret_cast<LPBYTE>(version), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(version), u"2.4.0.7");
}

// One printer of the USB-only model: its page installs it, and asks first
// when the printer went away meanwhile.
TEST_F(InstallPagesTest, UsbOnlyPageInstallsItsPrinter) {
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0}));
    PlugModel(1, 4, u"S1");
    user.AnswerMessageBox(IDNO);
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ASSERT_EQ(f.m_state, WIZ_USBONLY);
        HWND page = f.m_pOnlyUsb->GetSafeHwnd();
        EXPECT_EQ(TestUser::Text(GetDlgItem(page, IDC_USB_MODEL)), u"Install language");
        UnplugModel(1, 4, u"S1");
        user.Click(GetDlgItem(page, IDC_INSTALL));
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_EQ(f.m_state, WIZ_USBONLY);
        PlugModel(1, 4, u"S1");
        user.Click(GetDlgItem(page, IDC_INSTALL));
        EXPECT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_TRUE(f.m_state == WIZ_INSTALLING || f.m_state == WIZ_COMPLETE) << f.m_state; // a quick worker
        EXPECT_EQ(f.m_context.modelConnected, 1u);
        EXPECT_EQ(platform::ToUtf8(f.m_context.chosenUsbPort), "USB004");
        FinishInstall(f);
    });
    platform::UseRealClock();
}

// The links of both pages are link controls: the markup stays their text
// and is not shown; a click on a link opens the licence or the user guide,
// a click on the plain words beside it nothing.
TEST_F(InstallPagesTest, LinksOfBothPagesOpenTheLicenceAndTheGuide) {
    PutConfig(ConfigText({{"1", "Model One"}, {"2", "Model Two"}},
                         kPackage + "<MANUAL><source_doc ID='English'>Manual\\Guide.pdf</source_doc></MANUAL>"
                                    "<LICENCE><source_txt ID='English'>Licence\\Licence.txt</source_txt></LICENCE>"));
    PutInstallerFile(u"Manual\\Guide.pdf", "guide");
    PutInstallerFile(u"Licence\\Licence.txt", "The software is licensed, not sold.");
    struct Case {
        const char* page;
        int usbPrinters; // of model one: one gives the USB-only page
        int licenceLink;
    };
    for (const Case& c : {Case{"main", 0, IDC_MAIN_LICENCE_LINK}, Case{"USB-only", 1, IDC_LICENCE_LINK}}) {
        SCOPED_TRACE(c.page);
        if (c.usbPrinters)
            PlugModel(1, 4, u"S1");
        const std::size_t opened = platform::ShellRequests().size();
        CDlg_MainManage frame(nullptr, u"English");
        RunWizard(frame, [&](CDlg_MainManage& f) {
            HWND page = c.usbPrinters ? f.m_pOnlyUsb->GetSafeHwnd() : f.m_pInstallForAll->GetSafeHwnd();
            HWND licence = GetDlgItem(page, c.licenceLink);
            EXPECT_EQ(TestUser::Text(licence), u"I agree to the <a>licence agreement</a>");
            EXPECT_EQ(TestUser::Text(GetDlgItem(page, IDC_GUIDE_LINK)), u"<a>User guide</a>");

            EXPECT_TRUE(user.ClickAt(licence, POINT{2, 6})); // "I agree to the"
            EXPECT_FALSE(f.m_pAgreement);

            std::u16string shown;
            user.WhenDialogWaits([&](HWND dialog) {
                shown = TestUser::Text(GetDlgItem(dialog, IDC_LICENCE_TEXT));
                EXPECT_TRUE(user.Click(GetDlgItem(dialog, IDC_LICENCE_BACK)));
            });
            EXPECT_TRUE(user.Click(licence));
            EXPECT_EQ(shown, u"The software is licensed, not sold.");

            EXPECT_TRUE(user.Click(GetDlgItem(page, IDC_GUIDE_LINK)));
            const auto requests = platform::ShellRequests();
            ASSERT_EQ(requests.size(), opened + 1);
            EXPECT_TRUE(requests.back().file.ends_with(u"Manual\\Guide.pdf")) << platform::ToUtf8(requests.back().file);
            EXPECT_TRUE(user.MessageBoxes().empty());
        });
        if (c.usbPrinters)
            UnplugModel(1, 4, u"S1");
    }
}

} // namespace
