// Property sheets over the fixture pages, the activation contexts pages
// use, and the common dialogs the test user answers.
#include <gtest/gtest.h>

#include "fixtures/sheet_ids.h"
#include "sheet_fixture.h"
#include "platform/activation_context.h"
#include "platform/common_dialogs.h"
#include "platform/html_help.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/test_user.h"
#include "platform_testing/programs.h"
#include "platform_testing/sheet_pages.h"
#include "platform_testing/temp_machine.h"

using platform::TestUser;
using platform_testing::SheetPage;
using platform_testing::SheetSettings;
using Log = std::vector<std::string>;

namespace {

using Sheets = SheetFixture;

HWND Apply(HWND sheet) { return GetDlgItem(sheet, IDC_APPLY_BUTTON); }

} // namespace

TEST_F(Sheets, PagesAreBuiltWhenFirstShownAndAnswerLeavingApplyAndCancel) {
    SheetSettings s;
    TestUser user;
    std::u16string caption;
    std::vector<std::u16string> tabs;
    HWND refusedFocus = nullptr, copiesEdit = nullptr;
    bool layoutBuiltAtStart = true, applyAfterTyping = false, applyAfterApply = true, refusedStays = false;
    user.WhenDialogWaits([&](HWND sheet) {
        caption = TestUser::Text(sheet);
        tabs = TestUser::Items(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)));
        layoutBuiltAtStart = SendMessageW(sheet, PSM_INDEXTOHWND, 1, 0) != 0;
        EXPECT_TRUE(user.ChoosePage(sheet, 1));
        copiesEdit = TestUser::PageItem(sheet, IDC_SHEET_COPIES);
        user.Replace(copiesEdit, u"0");
        applyAfterTyping = TestUser::IsEnabled(Apply(sheet));
        // Copies 0 are refused: the page and the focus stay.
        refusedStays = !user.ChoosePage(sheet, 0) && TestUser::Text(TestUser::CurrentPage(sheet)) == u"Layout";
        refusedFocus = GetFocus();
        user.Replace(copiesEdit, u"3");
        user.PressSheetButton(sheet, IDC_APPLY_BUTTON);
        applyAfterApply = TestUser::IsEnabled(Apply(sheet));
        EXPECT_TRUE(user.ChoosePage(sheet, 0));
        user.Replace(TestUser::PageItem(sheet, IDC_SHEET_NAME), u"Desk");
        user.PressSheetButton(sheet, IDCANCEL);
    });
    INT_PTR result = Run({SheetPage(module_, IDD_PAGE_GENERAL, &s, true), SheetPage(module_, IDD_PAGE_LAYOUT, &s, true)});

    EXPECT_EQ(result, 1); // Apply saved changes before Cancel
    EXPECT_EQ(caption, u"Office Properties");
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"General", u"Layout"}));
    EXPECT_FALSE(layoutBuiltAtStart);
    EXPECT_TRUE(applyAfterTyping);
    EXPECT_TRUE(refusedStays);
    EXPECT_EQ(refusedFocus, copiesEdit);
    EXPECT_FALSE(applyAfterApply);
    EXPECT_EQ(s.copies, 3);
    EXPECT_EQ(s.name, u"Office"); // the cancelled name never reached the settings
    EXPECT_EQ(s.log, (Log{"callback ADDREF 201", "callback ADDREF 202",
                          "callback CREATE 201", "General INITDIALOG", "General SETACTIVE",
                          "General KILLACTIVE", "callback CREATE 202", "Layout INITDIALOG", "Layout SETACTIVE",
                          "Layout KILLACTIVE refused",
                          "Layout KILLACTIVE", "General APPLY", "Layout APPLY", "Layout SETACTIVE",
                          "Layout KILLACTIVE", "General SETACTIVE",
                          "General QUERYCANCEL", "General RESET", "Layout RESET",
                          "callback RELEASE 201", "callback RELEASE 202"}));
    EXPECT_TRUE(user.UnansweredDialogs().empty());
}

TEST_F(Sheets, OkAppliesEveryBuiltPageAndARefusingPageKeepsTheSheetOpen) {
    SheetSettings s;
    TestUser user;
    bool stillOpen = false;
    user.WhenDialogWaits([&](HWND sheet) {
        HWND name = TestUser::PageItem(sheet, IDC_SHEET_NAME);
        user.Replace(name, u"\b"); // selects the name and deletes it
        user.PressSheetButton(sheet, IDOK); // refused: the name is empty
        stillOpen = IsWindowVisible(sheet) && GetFocus() == name;
        user.Type(name, u"Desk");
        user.PressKey(name, VK_RETURN); // the default button: OK
    });
    EXPECT_EQ(Run({SheetPage(module_, IDD_PAGE_GENERAL, &s), SheetPage(module_, IDD_PAGE_LAYOUT, &s)}), 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(s.name, u"Desk");
    EXPECT_EQ(s.log, (Log{"General INITDIALOG", "General SETACTIVE", "General KILLACTIVE refused",
                          "General KILLACTIVE", "General APPLY ok"}));
}

TEST_F(Sheets, NothingChangedAndCancelledGivesZeroAndEscIsCancel) {
    SheetSettings s;
    TestUser user;
    user.WhenDialogWaits([&](HWND sheet) { user.PressKey(sheet, VK_ESCAPE); });
    EXPECT_EQ(Run({SheetPage(module_, IDD_PAGE_GENERAL, &s)}), 0);
    EXPECT_EQ(s.log.back(), "General RESET");
}

TEST_F(Sheets, BadHeadersAndPagesFailWithoutASheet) {
    SheetSettings s;
    TestUser user;
    PROPSHEETHEADERW header{};
    header.dwSize = 40;
    SetLastError(0);
    EXPECT_EQ(PropertySheetW(&header), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A page whose template is missing goes; a sheet with none left fails.
    EXPECT_EQ(Run({SheetPage(module_, 999, &s)}), -1);
    user.WhenDialogWaits([&](HWND sheet) {
        EXPECT_EQ(TestUser::Items(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0))),
                  std::vector<std::u16string>{u"Layout"});
        user.PressSheetButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(Run({SheetPage(module_, 999, &s), SheetPage(module_, IDD_PAGE_LAYOUT, &s)}), 0);

    PROPSHEETPAGEW shortRecord = SheetPage(module_, IDD_PAGE_GENERAL, &s);
    shortRecord.dwSize = PROPSHEETPAGEW_V1_SIZE - 4;
    EXPECT_EQ(CreatePropertySheetPageW(&shortRecord), nullptr);
    EXPECT_FALSE(DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(&s)));
}

TEST_F(Sheets, PagesCountTheirParentAndTakeTitlesFromStrings) {
    SheetSettings s;
    UINT references = 0;
    PROPSHEETPAGEW record = SheetPage(module_, IDD_PAGE_LAYOUT, &s);
    record.dwFlags |= PSP_USEREFPARENT | PSP_USETITLE;
    record.pcRefParent = &references;
    record.pszTitle = MAKEINTRESOURCEW(IDS_SHEET_LAYOUT_TITLE);
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&record);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(references, 1u);
    TestUser user;
    std::vector<std::u16string> tabs;
    user.WhenDialogWaits([&](HWND sheet) {
        tabs = TestUser::Items(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)));
        user.PressSheetButton(sheet, IDCANCEL);
    });
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.pszCaption = u"Office";
    header.nPages = 1;
    header.phpage = &page;
    EXPECT_EQ(PropertySheetW(&header), 0);
    EXPECT_EQ(tabs, std::vector<std::u16string>{u"Page layout"});
    EXPECT_EQ(references, 0u); // the sheet destroyed its page
}

TEST_F(Sheets, ActivationContextsAreCountedTokensOnAThreadStack) {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = module_;
    request.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::ActivationContextReferences(context), 1);

    ULONG_PTR outer = 0, inner = 0;
    ASSERT_TRUE(ActivateActCtx(context, &outer));
    ASSERT_TRUE(ActivateActCtx(context, &inner));
    EXPECT_EQ(platform::ActivationContextReferences(context), 3);
    EXPECT_EQ(platform::ActivationDepth(), 2);
    EXPECT_FALSE(DeactivateActCtx(0, outer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_EARLY_DEACTIVATION));
    EXPECT_FALSE(DeactivateActCtx(0, 12345));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_INVALID_DEACTIVATION));
    EXPECT_TRUE(DeactivateActCtx(0, inner));
    EXPECT_TRUE(DeactivateActCtx(0, outer));
    EXPECT_EQ(platform::ActivationDepth(), 0);
    ReleaseActCtx(context);
    EXPECT_EQ(platform::ActivationContextReferences(context), 0);

    request.lpResourceName = MAKEINTRESOURCEW(7); // no such manifest
    EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = u"C:\\Fixtures\\sheet_pages.dll";
    request.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE fromFile = CreateActCtxW(&request);
    EXPECT_NE(fromFile, INVALID_HANDLE_VALUE);
    ReleaseActCtx(fromFile);
}

TEST(CommonDialogs, TheTestUserAnswersAndEveryCallIsRecorded) {
    platform_testing::TempMachine machine;
    TestUser user;
    WCHAR file[260] = u"draft";
    WCHAR title[64] = {};
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.lpstrFilter = u"Contacts\0*.csv\0All files\0*.*\0";
    open.lpstrFile = file;
    open.nMaxFile = 260;
    open.lpstrFileTitle = title;
    open.nMaxFileTitle = 64;
    open.lpstrDefExt = u"csv";
    open.lpstrTitle = u"Import";
    open.Flags = OFN_FILEMUSTEXIST;
    user.AnswerFileDialog(u"C:\\Users\\Pat\\friends");
    ASSERT_TRUE(GetOpenFileNameW(&open));
    EXPECT_EQ(std::u16string(file), u"C:\\Users\\Pat\\friends.csv");
    EXPECT_EQ(std::u16string(title), u"friends.csv");
    EXPECT_EQ(open.nFileOffset, 13);
    EXPECT_EQ(open.nFileExtension, 21);

    open.nMaxFile = 8; // too small for the answer
    user.AnswerFileDialog(u"C:\\Users\\Pat\\friends.csv");
    EXPECT_FALSE(GetSaveFileNameW(&open));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_EQ(file[0], 25);
    EXPECT_FALSE(GetOpenFileNameW(&open)); // no answer left: cancelled
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    CHOOSECOLORW color{};
    color.lStructSize = sizeof color;
    color.rgbResult = RGB(1, 2, 3);
    color.Flags = CC_RGBINIT;
    user.AnswerColorDialog(RGB(200, 0, 0));
    ASSERT_TRUE(ChooseColorW(&color));
    EXPECT_EQ(color.rgbResult, RGB(200, 0, 0));

    auto records = user.CommonDialogs();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, u"open");
    EXPECT_EQ(records[0].title, u"Import");
    EXPECT_EQ(records[0].filter, u"Contacts|*.csv|All files|*.*");
    EXPECT_EQ(records[0].initialFile, u"draft");
    EXPECT_EQ(records[0].flags, static_cast<DWORD>(OFN_FILEMUSTEXIST));
    EXPECT_EQ(records[1].kind, u"save");
    EXPECT_FALSE(records[1].answered);
    EXPECT_FALSE(records[2].answered);
    EXPECT_EQ(records[3].kind, u"color");
    EXPECT_TRUE(records[3].answered);
}

TEST(CommonDialogs, HelpRequestsAreRecordedWithTheShells) {
    platform_testing::TempMachine machine;
    EXPECT_NE(HtmlHelpW(nullptr, u"C:\\Help\\fax.chm", HH_HELP_CONTEXT, 1234), nullptr);
    EXPECT_NE(HtmlHelpW(nullptr, u"C:\\Help\\fax.chm", HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(u"cover.htm")),
              nullptr);
    EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
    auto requests = platform::ShellRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].verb, u"HtmlHelp");
    EXPECT_EQ(requests[0].file, u"C:\\Help\\fax.chm");
    EXPECT_EQ(requests[0].parameters, u"15 1234");
    EXPECT_EQ(requests[1].parameters, u"0 cover.htm");
}
