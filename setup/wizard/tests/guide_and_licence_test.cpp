// The user-guide and licence links: which file opens, which box says why
// not, and the licence text as the dialog shows it.
#include <gtest/gtest.h>

#include <string>

#include "platform/debug_log.h"
#include "platform/machine_settings.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform/window.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"
#include "setup_wizard/licence_text.h"
#include "setup_wizard/pages/agreement_dialog.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

struct GuideCase {
    const char* name;
    const char16_t* language;
    LANGID uiLanguage;
    const char* selector; // the MANUAL entry given
    const char16_t* document;
    bool present;
    const char* box; // null: the guide opens
};
std::ostream& operator<<(std::ostream& out, const GuideCase& c) { return out << c.name; }

const GuideCase kGuides[] = {
    {"English", u"English", 0x0409, "English", u"Manual\\UserGuide_enus.pdf", true, nullptr},
    {"English under a Hebrew interface", u"English", 1037, "Israel", u"Manual\\UserGuide_he.pdf", true, nullptr},
    {"English under a Hebrew interface without an Israel entry", u"English", 1037, "English",
     u"Manual\\UserGuide_enus.pdf", true, "The user guide is missing."},
    {"Hebrew", u"Hebrew", 1037, "Hebrew", u"Manual\\UserGuide_he.pdf", true, nullptr},
    {"file missing", u"English", 0x0409, "English", u"Manual\\UserGuide_enus.pdf", false,
     "The user guide is missing."},
    {"no entry for the language", u"English", 0x0409, "French", u"Manual\\UserGuide_fr.pdf", true,
     "The user guide is missing."},
    {"cannot be opened", u"English", 0x0409, "English", u"Manual\\UserGuide.exe", true,
     "The user guide could not be opened."},
};

class UserGuideTest : public WizardTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(UserGuideTest, OpensTheLanguagesGuideOrSaysWhyNot) {
    const GuideCase& c = GetParam();
    PutConfig(ConfigText({{"2", "Model A"}}, "<MANUAL><source_doc ID='" + std::string(c.selector) + "'>" +
                                                 platform::ToUtf8(c.document) + "</source_doc></MANUAL>"));
    PutLanguageLibraries();
    PutBitmapLibrary();
    if (c.present)
        PutInstallerFile(c.document, "not a program");
    platform::MachineSettings settings = platform::GetMachineSettings();
    settings.userLanguage = c.uiLanguage;
    ASSERT_TRUE(platform::SetMachineSettings(settings));

    CDlg_MainManage frame(nullptr, c.language);
    frame.ShowUserGuide();
    const std::u16string path = InstallerFolder() + c.document;
    // Without an entry for the selector the path is the folder alone.
    const bool listed = std::string(c.selector) == (c.uiLanguage == 1037 && std::u16string_view(c.language) == u"English"
                                                        ? "Israel"
                                                        : platform::ToUtf8(c.language));
    EXPECT_NE(platform::ReadDebugLog().find(platform::ToUtf8(u"用户指南文件路径：" + (listed ? path : InstallerFolder()))),
              std::string::npos);
    const auto boxes = user.MessageBoxes();
    const auto requests = platform::ShellRequests();
    if (!c.box) {
        EXPECT_TRUE(boxes.empty());
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].verb, u"open");
        EXPECT_TRUE(platform::EqualsNoCase(requests[0].file, path)) << platform::ToUtf8(requests[0].file);
        EXPECT_EQ(requests[0].showCommand, SW_SHOWMAXIMIZED);
        return;
    }
    EXPECT_TRUE(requests.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(platform::ToUtf8(boxes[0].text), c.box);
    EXPECT_EQ(platform::ToUtf8(boxes[0].caption), "ZE-RUV Test Series");
}

INSTANTIATE_TEST_SUITE_P(Languages, UserGuideTest, ::testing::ValuesIn(kGuides));

std::string Utf16LeFile(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

TEST(LicenceTextTest, DecodedByItsMarkAndCutWithoutSplittingAPair) {
    const std::u16string longest(kLicenceTextChars, u'a');
    const std::u16string pairAtTheEdge = std::u16string(kLicenceTextChars - 1, u'a') + u"\U0001F600" + u"b";
    const std::u16string pairBeforeTheEdge = std::u16string(kLicenceTextChars - 2, u'a') + u"\U0001F600" + u"b";
    const struct {
        const char* name;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"UTF-16 after its mark", Utf16LeFile(u"Licence \u05E2\u05D1\r\n"), u"Licence \u05E2\u05D1\r\n"},
        {"ANSI without a mark", std::string("Licen\xE7" "e \xA9 2026"), u"Licen\u00E7e \u00A9 2026"},
        {"empty file", "", u""},
        {"only the mark", "\xFF\xFE", u""},
        {"odd last byte dropped", Utf16LeFile(u"ok") + "x", u"ok"},
        {"FE FF is no mark", std::string("\xFE\xFF" "A", 3), u"\u00FE\u00FFA"},
        {"exactly the longest text", Utf16LeFile(longest), longest},
        {"one character more", Utf16LeFile(longest + u"z"), longest},
        {"ANSI one more", std::string(kLicenceTextChars + 1, 'a'), longest},
        {"pair across the edge", Utf16LeFile(pairAtTheEdge), std::u16string(kLicenceTextChars - 1, u'a')},
        {"pair just inside", Utf16LeFile(pairBeforeTheEdge), pairBeforeTheEdge.substr(0, kLicenceTextChars)},
    };
    for (const auto& c : cases) {
        const std::u16string text = DecodeLicenceText(c.bytes);
        EXPECT_EQ(text.size(), c.text.size()) << c.name;
        EXPECT_TRUE(text == c.text) << c.name;
    }
}

class LicenceTest : public WizardTest {
protected:
    LicenceTest() {
        PutConfig(ConfigText({{"2", "Model A"}}, "<LICENCE>"
                                                 "<source_txt ID='English'>Licence\\Licence_enus.txt</source_txt>"
                                                 "<source_txt ID='Hebrew'>Licence\\Licence_he.txt</source_txt>"
                                                 "</LICENCE>"));
        PutLanguageLibraries();
        PutBitmapLibrary();
    }
};

TEST_F(LicenceTest, TheLanguagesFileShowsInTheLicenceDialog) {
    PutInstallerFile(u"Licence\\Licence_he.txt", Utf16LeFile(u"\u05E8\u05D9\u05E9\u05D9\u05D5\u05DF\r\nline 2"));
    CDlg_MainManage frame(nullptr, u"Hebrew");
    std::u16string shown;
    RunWizard(frame, [&](CDlg_MainManage& f) {
        user.WhenDialogWaits([&](HWND dialog) {
            shown = platform::TestUser::Text(GetDlgItem(dialog, IDC_LICENCE_TEXT));
            EXPECT_TRUE(user.Click(GetDlgItem(dialog, IDC_LICENCE_BACK)));
        });
        f.ShowLicence();
        ASSERT_TRUE(f.m_pAgreement);
        EXPECT_EQ(f.m_pAgreement->GetSafeHwnd(), nullptr) << "the dialog is closed again";
    });
    EXPECT_TRUE(shown == u"\u05E8\u05D9\u05E9\u05D9\u05D5\u05DF\r\nline 2") << platform::ToUtf8(shown);
}

TEST_F(LicenceTest, AMissingFileShowsNothing) {
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        const std::size_t unanswered = user.UnansweredDialogs().size();
        f.ShowLicence();
        EXPECT_FALSE(f.m_pAgreement);
        EXPECT_EQ(user.UnansweredDialogs().size(), unanswered);
    });
    EXPECT_TRUE(user.MessageBoxes().empty());
}

} // namespace
