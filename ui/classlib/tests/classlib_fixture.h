// A fresh machine with the class layer's fixture library loaded as the
// application's resource module, and a test user.
#pragma once

#include <gtest/gtest.h>

#include "classlib/win_app.h"
#include "fixtures/classlib_ids.h"
#include "platform/libraries.h"
#include "platform/test_user.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

class ClassLibFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform_testing::InstallProgram("classlib_dialogs.dll", u"C:\\Fax\\classlib_dialogs.dll");
        module = LoadLibraryExW(u"C:\\Fax\\classlib_dialogs.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        app.m_hInstance = GetModuleHandleW(nullptr);
        app.m_hResource = module;
    }
    void TearDown() override {
        if (module)
            FreeLibrary(module);
    }

    platform_testing::TempMachine machine;
    platform::TestUser user;
    CWinApp app;
    HMODULE module = nullptr;
};
