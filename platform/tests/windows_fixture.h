// The window layer's fixture dialogs, loaded from their resource library in
// a fresh machine, with a test user.
#pragma once

#include <gtest/gtest.h>

#include "fixtures/windows_dialog_ids.h"
#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/test_user.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

class WindowsDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform_testing::InstallProgram("windows_dialogs.dll", u"C:\\Fax\\windows_dialogs.dll");
        module = LoadLibraryExW(u"C:\\Fax\\windows_dialogs.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        if (module)
            FreeLibrary(module);
    }

public:
    platform_testing::TempMachine machine;
    platform::TestUser user;
    HMODULE module = nullptr;
};
