// The installer's pages in every language the shipped configuration names,
// opened in turn in one process: each page, with the texts the wizard gives
// it at run time, fits its texts (the layout check) and has a glyph for
// every character it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/ip_helper.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform_testing/dialog_layout.h"
#include "platform_testing/installed_glyphs.h"
#include "platform_testing/spooler_fixture.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"
#include "setup_wizard/pages/ask_wifi_page.h"
#include "setup_wizard/pages/install_complete_page.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/net_print_info_page.h"
#include "setup_wizard/pages/search_net_print_page.h"
#include "setup_wizard/pages/uninstall_list_page.h"
#include "setup_wizard/pages/usb_only_page.h"
#include "setup_wizard/pages/wifi_config_page.h"
#include "setup_wizard/unistall_main_manage.h"
#include "wifi_test_support.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

struct ShippedLanguage {
    std::string word;
    std::string library; // its file in the configuration's "Lang\%Systembit%" folder
};

// The install wizard's languages of the shipped configuration, in its order
// (the uninstaller's are the same).
std::vector<ShippedLanguage> ShippedLanguages() {
    std::ifstream in(SETUP_SHIPPED_CONFIG);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string section = xml.substr(xml.find("<DLL_SETUP>"), xml.find("</DLL_SETUP>") - xml.find("<DLL_SETUP>"));
    const std::regex entry(R"re(<source_dll ID="(\w+)">Lang\\%Systembit%\\([\w.]+)</source_dll>)re");
    std::vector<ShippedLanguage> languages;
    for (std::sregex_iterator m(section.begin(), section.end(), entry), end; m != end; ++m)
        languages.push_back({(*m)[1], (*m)[2]});
    return languages;
}

class EveryLanguageTest : public WizardTest {
protected:
    EveryLanguageTest() : languages_(ShippedLanguages()) {
        platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0});
        EXPECT_TRUE(platform::SetMachineAdapters({})); // the searches send nothing
        // The shipped languages in place of the fixture's three, each with a licence.
        std::string xml = ConfigText({{"1", "Model One"}, {"4", "Model Two"}},
                                     "<NETPLATFORM><Nettype>1</Nettype></NETPLATFORM>"
                                     "<NETMDL><MDL ID='Model Two'>7306</MDL></NETMDL>"
                                     "<INF><Infinpackage ID='PRINTER'>printer.inf</Infinpackage></INF>"
                                     "<LICENCE>LICENCES</LICENCE>" +
                                         std::string(kWifiToolConfig));
        std::string libraries, licences;
        for (const auto& language : languages_) {
            libraries += "<source_dll ID='" + language.word + "'>Lang\\%Systembit%\\" + language.library + "</source_dll>";
            licences += "<source_txt ID='" + language.word + "'>Licence.txt</source_txt>";
            PutBuiltFile(language.library, u"Lang\\x64\\" + platform::ToUtf16(language.library));
        }
        const std::size_t from = xml.find("<DLL_SETUP>") + 11, to = xml.find("</DLL_SETUP>");
        xml.replace(from, to - from, libraries);
        xml.replace(xml.find("LICENCES"), 8, licences);
        PutConfig(xml);
        const char licence[] = "\xFF\xFE" "L\0i\0c\0e\0n\0c\0e\0"; // UTF-16LE after its mark
        PutInstallerFile(u"Licence.txt", std::string(licence, sizeof licence - 1));
        PutInstallerFile(u"printer.inf", "[Version]\r\n");
        PutBitmapLibrary();
        // The Wi-Fi page's tool runs until the page goes: no search starts.
        PutWifiTool({}, true);
    }
    ~EveryLanguageTest() override { platform::UseRealClock(); }

    // What the user sees of `window` fits, and every character of its texts
    // and of its visible children's has a glyph.
    void Check(HWND window, const std::string& what) {
        for (const auto& fault : platform_testing::CheckDialogLayout(window))
            ADD_FAILURE() << what << ": " << platform_testing::Describe(fault);
        std::vector<HWND> shown{window};
        EnumChildWindows(
            window,
            [](HWND child, LPARAM list) {
                if (IsWindowVisible(child))
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&shown));
        for (HWND w : shown) {
            const std::u16string text = platform::TestUser::Text(w);
            seen_ += text;
            const std::string missing = glyphs_.Missing(text);
            EXPECT_TRUE(missing.empty()) << what << ": \"" << platform::ToUtf8(text) << "\" has no glyph for " << missing;
        }
        ++checked_;
    }

    // Each language's pages said something of their own: its library was the one loaded.
    void ExpectEachLanguageItsOwnTexts() {
        EXPECT_EQ(std::set<std::u16string>(seenByLanguage_.begin(), seenByLanguage_.end()).size(), languages_.size());
    }
    void LanguageDone() { seenByLanguage_.push_back(std::exchange(seen_, {})); }

    std::vector<ShippedLanguage> languages_;
    platform_testing::InstalledGlyphs glyphs_;
    int checked_ = 0;
    std::u16string seen_; // every text the checked windows showed
    std::vector<std::u16string> seenByLanguage_;
};

TEST_F(EveryLanguageTest, EveryPageFitsAndDrawsEveryCharacter) {
    ASSERT_EQ(languages_.size(), 14u) << "the shipped configuration's install languages";
    PlugModel(1, 1, u"S1"); // a USB-only model: the wizard opens on the USB-only page
    for (const auto& language : languages_) {
        SCOPED_TRACE(language.word);
        const int before = checked_;
        CDlg_MainManage frame(nullptr, platform::ToUtf16(language.word));
        RunWizard(frame, [&](CDlg_MainManage& f) {
            HWND shown = f.m_pOnlyUsb ? f.m_pOnlyUsb->GetSafeHwnd() : nullptr;
            ASSERT_NE(shown, nullptr);
            Check(f.GetSafeHwnd(), "USB-only page");
            const struct {
                const char* name;
                std::function<void(CDlg_MainManage&)> show;
                std::function<CDialog*(CDlg_MainManage&)> page;
            } pages[] = {
                {"main page", [](CDlg_MainManage& f) { f.ShowInstallForAll(); },
                 [](CDlg_MainManage& f) -> CDialog* { return f.m_pInstallForAll.get(); }},
                {"ask Wi-Fi page", ShowAskPage, [](CDlg_MainManage& f) -> CDialog* { return f.m_pAskWifi.get(); }},
                {"Wi-Fi set-up page", ShowSetUpPage,
                 [](CDlg_MainManage& f) -> CDialog* { return f.m_pWificonfig.get(); }},
                {"search page", [](CDlg_MainManage& f) { f.ShowSearchNetPrint(); },
                 [](CDlg_MainManage& f) -> CDialog* { return f.m_pSearchNetPrint.get(); }},
                {"found printers page", [](CDlg_MainManage& f) { f.ShowNetPrintInfo(); },
                 [](CDlg_MainManage& f) -> CDialog* { return f.m_pNetPrintInfo.get(); }},
                {"finish page", [](CDlg_MainManage& f) { f.ShowInstallComplete(); },
                 [](CDlg_MainManage& f) -> CDialog* { return f.m_pInstallComplete.get(); }},
            };
            for (const auto& page : pages) {
                ShowWindow(shown, SW_HIDE);
                page.show(f);
                ASSERT_NE(page.page(f), nullptr) << page.name;
                shown = page.page(f)->GetSafeHwnd();
                user.PumpUntilIdle();
                Check(f.GetSafeHwnd(), page.name);
            }
            // The licence, from the main page's link.
            ShowWindow(shown, SW_HIDE);
            f.ShowInstallForAll();
            bool licenceShown = false;
            user.WhenDialogWaits([&](HWND licence) {
                licenceShown = true;
                Check(licence, "licence");
                user.Click(GetDlgItem(licence, IDC_LICENCE_BACK));
            });
            user.Click(GetDlgItem(f.m_pInstallForAll->GetSafeHwnd(), IDC_MAIN_LICENCE_LINK));
            EXPECT_TRUE(licenceShown);
            // Last, as the install runs on to the finish page by itself.
            ShowWindow(f.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
            f.m_context.connectionType = CONN_USB;
            f.m_state = WIZ_INSTALLING;
            f.ShowInstall();
            Check(f.GetSafeHwnd(), "install page");
            ASSERT_NO_FATAL_FAILURE(WaitForFinishPage(user, f));
        });
        EXPECT_EQ(checked_ - before, 9) << "every page was checked";
        LanguageDone();
    }
    ExpectEachLanguageItsOwnTexts();
}

} // namespace

// The uninstaller takes the first library of its list that lies beside it:
// each language's in turn, with the list page, the uninstall page and the
// finish page of one printer's removal.
TEST_F(EveryLanguageTest, EveryUninstallPageFitsAndDrawsEveryCharacter) {
    std::string libraries;
    for (const auto& language : languages_)
        libraries += "<source_dll ID='" + language.word + "'>Lang\\%Systembit%\\" + language.library + "</source_dll>";
    PutConfig(ConfigText({{"4", "ZE-RUV 7306MF"}},
                         "<DLL_UNSETUP>" + libraries + "</DLL_UNSETUP>"
                         "<PriName><PriModel ID='ZE-RUV 7306MF'>ZE-RUV Test Printer</PriModel></PriName>"));
    for (const char16_t* file : {u"\\PrintRender.dll", u"\\PrintProps.dll"})
        PutMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\x64" + std::u16string(file), "driver file");
    ASSERT_TRUE(platform_testing::AddLevel3Driver(u"ZE-RUV Test Printer", u"Windows x64", u"PrintRender.dll",
                                                  u"PrintRender.dll", u"PrintProps.dll", {}));
    ASSERT_EQ(platform_testing::AddQueue(u"Office", u"ZE-RUV Test Printer", u"LPT1:"),
              static_cast<DWORD>(ERROR_SUCCESS));
    for (const auto& language : languages_) {
        SCOPED_TRACE(language.word);
        const std::u16string beside = platform::ToUtf16(language.library);
        PutBuiltFile(language.library, beside);
        ASSERT_EQ(platform_testing::AddQueue(u"Lab", u"ZE-RUV Test Printer", u"COM1:"),
                  static_cast<DWORD>(ERROR_SUCCESS));
        const int before = checked_;
        CDlg_UnistallMainManage frame;
        RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
            ASSERT_NE(f.m_pUnistall, nullptr);
            Check(f.GetSafeHwnd(), "list page");
            UninstallOnePrinter(
                user, f, u"Lab", u"ZE-RUV Test Printer", 2, [&] { Check(f.GetSafeHwnd(), "uninstall page"); },
                [&] { Check(f.GetSafeHwnd(), "finish page"); });
        });
        EXPECT_EQ(checked_ - before, 3) << "every page was checked";
        LanguageDone();
        std::filesystem::remove(platform::HostPath(InstallerFolder() + beside));
    }
    ExpectEachLanguageItsOwnTexts();
}
