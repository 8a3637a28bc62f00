// Restarting the wizard in another language, as far as this process sees it.
#include <gtest/gtest.h>

#include "platform/handles.h"
#include "platform/sync.h"
#include "platform/win_errors.h"
#include "setup_wizard/installer_startup.h"
#include "setup_wizard/main_manage.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

bool MutexIsHeldElsewhere() {
    HANDLE probe = CreateMutexW(nullptr, FALSE, kInstallerMutexName);
    const bool exists = probe && GetLastError() == ERROR_ALREADY_EXISTS;
    if (probe)
        CloseHandle(probe);
    return exists;
}

class RestartTest : public WizardTest {
protected:
    RestartTest() {
        PutConfig(ConfigText({{"2", "Model A"}}));
        TakeBackInstallerMutex();
    }
    ~RestartTest() override { ReleaseInstallerMutex(); }
};

TEST_F(RestartTest, RefusedPastTheFirstPagesWithoutANameAndForTheSameLanguage) {
    CDlg_MainManage wizard(nullptr, u"English");
    for (LONG state : {WIZ_ASKWIFI, WIZ_WIFICONFIG, WIZ_SEARCH, WIZ_NETLIST, WIZ_INSTALLING, WIZ_COMPLETE}) {
        wizard.m_state = state;
        EXPECT_EQ(wizard.RestartWithLanguage(u"Hebrew"), 0) << state;
    }
    wizard.m_state = WIZ_MAIN;
    EXPECT_EQ(wizard.RestartWithLanguage(nullptr), 0);
    EXPECT_EQ(wizard.RestartWithLanguage(u""), 0);
    EXPECT_EQ(wizard.RestartWithLanguage(u"Simplified Chinese"), 0);
    EXPECT_EQ(wizard.RestartWithLanguage(u"English"), 0) << "the language it runs in";
    EXPECT_NE(InstallerMutex(), nullptr);
    EXPECT_TRUE(MutexIsHeldElsewhere());
}

// This test program is no file of the machine, so its restart cannot start.
TEST_F(RestartTest, FailedStartKeepsTheWizardAndTakesTheMutexBack) {
    CDlg_MainManage wizard(nullptr, u"English");
    wizard.m_state = WIZ_USBONLY;
    EXPECT_EQ(wizard.RestartWithLanguage(u"Hebrew"), 0);
    EXPECT_NE(InstallerMutex(), nullptr);
    EXPECT_TRUE(MutexIsHeldElsewhere());
}

} // namespace
