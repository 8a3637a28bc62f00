// Restarting the wizard in another language, as far as this process sees it.
#include <gtest/gtest.h>

#include "platform/handles.h"
#include "platform/sync.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"
#include "setup_wizard/installer_startup.h"
#include "setup_wizard/main_manage.h"

namespace {

bool MutexIsHeldElsewhere() {
    HANDLE probe = CreateMutexW(nullptr, FALSE, kInstallerMutexName);
    const bool exists = probe && GetLastError() == ERROR_ALREADY_EXISTS;
    if (probe)
        CloseHandle(probe);
    return exists;
}

class RestartTest : public ::testing::Test {
protected:
    RestartTest() { TakeBackInstallerMutex(); }
    ~RestartTest() override { ReleaseInstallerMutex(); }

    platform_testing::TempMachine machine;
};

TEST_F(RestartTest, RefusedPastTheFirstPagesAndWithoutAName) {
    CDlg_MainManage wizard(u"");
    for (WizardState state : {WIZ_SEARCH, WIZ_NETINFO, WIZ_INSTALLING, WIZ_ASKWIFI, WIZ_WIFICONFIG, WIZ_COMPLETE}) {
        wizard.SetState(state);
        EXPECT_EQ(wizard.RestartWithLanguage(u"English"), 0) << state;
    }
    wizard.SetState(WIZ_MAIN);
    EXPECT_EQ(wizard.RestartWithLanguage(nullptr), 0);
    EXPECT_EQ(wizard.RestartWithLanguage(u""), 0);
    EXPECT_EQ(wizard.RestartWithLanguage(u"Simplified Chinese"), 0);
    EXPECT_NE(InstallerMutex(), nullptr);
    EXPECT_TRUE(MutexIsHeldElsewhere());
}

// This test program is no file of the machine, so its restart cannot start.
TEST_F(RestartTest, FailedStartKeepsTheWizardAndTakesTheMutexBack) {
    CDlg_MainManage wizard(u"");
    wizard.SetState(WIZ_USBONLY);
    EXPECT_EQ(wizard.RestartWithLanguage(u"English"), 0);
    EXPECT_NE(InstallerMutex(), nullptr);
    EXPECT_TRUE(MutexIsHeldElsewhere());
}

} // namespace
