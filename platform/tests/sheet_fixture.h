// Property sheets over the fixture pages (tests/fixtures/sheet_pages.rc),
// loaded from their resource library in a fresh machine.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/libraries.h"
#include "platform/property_sheets.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

class SheetFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform_testing::InstallProgram("sheet_pages.dll", u"C:\\Fixtures\\sheet_pages.dll");
        module_ = LoadLibraryExW(u"C:\\Fixtures\\sheet_pages.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }

    // A sheet of `pages` titled "Office Properties" (in the machine's words).
    INT_PTR Run(std::vector<PROPSHEETPAGEW> pages, DWORD flags = 0, const char16_t* name = u"Office") {
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_PROPTITLE | flags;
        header.pszCaption = name;
        header.nPages = static_cast<UINT>(pages.size());
        header.ppsp = pages.data();
        return PropertySheetW(&header);
    }

    platform_testing::TempMachine machine_;
    HMODULE module_ = nullptr;
};
