// What the frame checks: rights at the start, driver packages and disk
// space at Install; and the right-to-left reading of its boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/process_exit.h"
#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/setup_config.h"
#include "fake_system_calls.h"
#include "platform/security.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

constexpr ULONGLONG kMiB = 1024 * 1024;
const std::string kPackages = "<INF><Infinpackage ID='PRINTER'>Driver\\x64\\7306prn.inf</Infinpackage></INF>"
                              "<SCINF><InfPath ID='Model One'>Scanner\\%Systembit%\\7306scan.inf</InfPath></SCINF>";

void SetFreeSpace(ULONGLONG bytes, DWORD error = 0) {
    platform::MachineSettings settings = platform::GetMachineSettings();
    settings.freeDiskBytes = bytes;
    settings.freeSpaceError = error;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
}

class InstallChecksTest : public WizardTest {
protected:
    InstallChecksTest() {
        PutLanguageLibraries();
        PutBitmapLibrary();
        PutInstallerFile(u"Driver\\x64\\7306prn.inf", "[Version]\r\n");
        PutInstallerFile(u"Scanner\\x64\\7306scan.inf", "[Version]\r\n");
    }
    void UseConfig(const std::string& multiFunc = "1") {
        PutConfig(ConfigText({{"1", "Model One"}}, kPackages, multiFunc));
    }
};

TEST_F(InstallChecksTest, DiskSpaceOf200MiBPassesOneByteLessStays) {
    UseConfig();
    const struct {
        const char* name;
        ULONGLONG free;
        DWORD queryError;
        const char16_t* language;
        int result;
        const char* box; // null: none
        bool mirrored;
    } cases[] = {
        {"exactly 200 MiB", 200 * kMiB, 0, u"English", 1, nullptr, false},
        {"plenty", 5000 * kMiB, 0, u"English", 1, nullptr, false},
        {"one byte less", 200 * kMiB - 1, 0, u"English", 0, "C:At least 200 MB of free disk space is needed.", false},
        {"nothing free", 0, 0, u"English", 0, "C:At least 200 MB of free disk space is needed.", false},
        {"the query fails", 0, ERROR_NOT_READY, u"English", 1, nullptr, false},
        {"mirrored", 10 * kMiB, 0, u"Hebrew", 0, "C:נדרשים לפחות 200 MB פנויים בדיסק.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(SetFreeSpace(c.free, c.queryError));
        CDlg_MainManage frame(nullptr, c.language);
        SetChosenModel(frame.m_context, u"Model One");
        const std::size_t before = user.MessageBoxes().size();
        EXPECT_EQ(frame.CheckBeforeInstall(), c.result);
        const auto boxes = user.MessageBoxes();
        ASSERT_EQ(boxes.size() - before, c.box ? 1u : 0u);
        if (!c.box)
            continue;
        EXPECT_EQ(platform::ToUtf8(boxes.back().text), c.box);
        EXPECT_EQ(platform::ToUtf8(boxes.back().caption), "ZE-RUV Test Series");
        EXPECT_EQ((boxes.back().type & (MB_RTLREADING | MB_RIGHT)) != 0, c.mirrored);
        EXPECT_EQ(boxes.back().type & 0xF, static_cast<UINT>(MB_OK));
    }
}

// The box a process ended after, written out by the work ExitProcess runs.
platform::TestUser* g_user = nullptr;
void PrintBoxesAtExit() {
    for (const auto& box : g_user->MessageBoxes())
        std::fprintf(stderr, "box [%s] %s\n", platform::ToUtf8(box.caption).c_str(),
                     platform::ToUtf8(box.text).c_str());
}

TEST_F(InstallChecksTest, MissingPrinterPackageEndsTheProcessNamingIt) {
    UseConfig();
    PutInstallerFile(u"Driver\\x64\\7306prn.inf", "");
    std::filesystem::remove(platform::HostPath(InstallerFolder() + u"Driver\\x64\\7306prn.inf"));
    CDlg_MainManage frame(nullptr, u"English");
    g_user = &user;
    EXPECT_EXIT(
        {
            platform::AddProcessExitWork(PrintBoxesAtExit);
            frame.CheckBeforeInstall();
        },
        ::testing::ExitedWithCode(1), "box \\[ZE-RUV Test Series\\] 7306prn.inf does not exist.");
}

TEST_F(InstallChecksTest, MissingScannerPackageEndsTheProcessForAMultifunctionModelOnly) {
    std::filesystem::remove(platform::HostPath(InstallerFolder() + u"Scanner\\x64\\7306scan.inf"));
    UseConfig("0");
    {
        CDlg_MainManage frame(nullptr, u"English");
        SetChosenModel(frame.m_context, u"Model One");
        EXPECT_EQ(frame.CheckBeforeInstall(), 1);
    }
    ResetSetupEngine();
    UseConfig("1");
    CDlg_MainManage frame(nullptr, u"English");
    SetChosenModel(frame.m_context, u"Model One");
    g_user = &user;
    EXPECT_EXIT(
        {
            platform::AddProcessExitWork(PrintBoxesAtExit);
            frame.CheckBeforeInstall();
        },
        ::testing::ExitedWithCode(1), "box \\[ZE-RUV Test Series\\] 7306scan.inf does not exist.");
}

TEST_F(InstallChecksTest, WithoutAdministratorRightsTheWizardClosesAfterSaying172) {
    UseConfig();
    const struct {
        bool admin;
        const char16_t* language;
        const char* box; // null: none
        bool mirrored;
    } cases[] = {
        {true, u"English", nullptr, false},
        {false, u"English", "Administrator rights are needed to install.", false},
        {false, u"Hebrew", "נדרשות הרשאות מנהל כדי להתקין.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.language) + (c.admin ? " admin" : " user"));
        platform::MachineSettings settings = platform::GetMachineSettings();
        settings.userIsAdmin = c.admin;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
        const std::size_t before = user.MessageBoxes().size();
        CDlg_MainManage frame(nullptr, c.language);
        bool pageShown = false;
        const INT_PTR result = RunWizard(frame, [&](CDlg_MainManage& f) { pageShown = f.m_pInstallForAll != nullptr; });
        const auto boxes = user.MessageBoxes();
        ASSERT_EQ(boxes.size() - before, c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(platform::ToUtf8(boxes.back().text), c.box);
            EXPECT_EQ(platform::ToUtf8(boxes.back().caption), "ZE-RUV Test Series");
            EXPECT_EQ((boxes.back().type & (MB_RTLREADING | MB_RIGHT)) != 0, c.mirrored);
            EXPECT_EQ(result, IDOK) << "closed at once";
            EXPECT_FALSE(frame.m_pInstallForAll) << "no page";
            EXPECT_FALSE(pageShown);
        } else {
            EXPECT_TRUE(pageShown);
        }
    }
}

// A system outside the NT family: the wizard says so and closes, and the box
// reads left to right whatever the language.
TEST_F(InstallChecksTest, OutsideTheNtFamilyTheWizardClosesAfterSaying168) {
    UseConfig();
    FakeSystemCalls system;
    system.groups = {{u"S-1-5-32-544", SE_GROUP_ENABLED}};
    system.version.extended = false;
    system.version.platformId = 1; // the Windows 9x family
    for (const char16_t* language : {u"English", u"Hebrew"}) {
        const std::size_t before = user.MessageBoxes().size();
        CDlg_MainManage frame(nullptr, language);
        EXPECT_EQ(RunWizard(frame, [](CDlg_MainManage&) {}), IDOK);
        EXPECT_FALSE(frame.m_pInstallForAll);
        const auto boxes = user.MessageBoxes();
        ASSERT_EQ(boxes.size() - before, 1u);
        EXPECT_EQ(platform::ToUtf8(boxes.back().text),
                  language == std::u16string_view(u"English") ? "Windows 98 is not supported." : "Windows 98 אינו נתמך.");
        EXPECT_EQ(boxes.back().type & (MB_RTLREADING | MB_RIGHT), 0u);
    }
}

} // namespace
