#include <gtest/gtest.h>

#include "paper_sheet.h"

#include "cfgfile/settings_store.h"
#include "model/process_state.h"
#include "pages/paper/custom_paper_dialog.h"
#include "pages/paper/custom_paper_record.h"
#include "pages/paper/paper_page.h"
#include "platform/property_sheets.h"
#include "resources/printprops_ids.h"

void PaperSheetTest::SetUp() {
    ASSERT_TRUE(m.ok()) << m.installError();
    context.reset(CreateUiContext(m.Open(), nullptr));
    ASSERT_TRUE(context);
    owner = CreateWindowExW(0, u"Static", u"Paper", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                            nullptr);
}

void PaperSheetTest::TearDown() {
    FreePageStates();
    DestroyWindow(owner);
    ResetProcessStateForTests();
}

void PaperSheetTest::RunSheet(const std::function<void(HWND sheet, platform::TestUser& user)>& act) {
    platform::TestUser user;
    bool shown = false;
    user.WhenDialogWaits([&](HWND sheet) {
        shown = true;
        act(sheet, user);
    });
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = context->languageLibrary;
    page.pszTemplate = MAKEINTRESOURCEW(IDD_PAPER_PAGE);
    page.pfnDlgProc = PaperPageProc;
    page.lParam = reinterpret_cast<LPARAM>(context.get());
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.pszCaption = u"Document Properties";
    header.nPages = 1;
    header.ppsp = &page;
    PropertySheetW(&header);
    EXPECT_TRUE(shown);
}

INT_PTR PaperSheetTest::RunDialog(const std::function<void(HWND dialog, platform::TestUser& user)>& act) {
    platform::TestUser user;
    bool shown = false;
    user.WhenDialogWaits([&](HWND dialog) {
        shown = true;
        act(dialog, user);
    });
    const INT_PTR result = OpenCustomPaperDialog(owner, context.get());
    EXPECT_TRUE(shown);
    return result;
}

void PaperSheetTest::StorePaper(const std::u16string& name, double width, double length, int id, int unit) {
    ASSERT_TRUE(printprops::PrepareSettingsFile());
    const CustomPaperRecord record =
        EncodeCustomPaper(MakeCustomPaper(width, length, name, id, unit == 1 ? PaperUnit::Millimetres : PaperUnit::Inches));
    ASSERT_TRUE(printprops::CCustomPaperStore().Save(name.c_str(), record.data(), 72));
}

void SaveCustomPaperOnSheet(HWND sheet, platform::TestUser& user, int unitRadio, std::u16string_view width,
                            std::u16string_view length, std::u16string_view name) {
    user.WhenDialogWaits([&](HWND dialog) {
        HWND widthField = GetDlgItem(dialog, IDC_CPAPER_WIDTH);
        HWND lengthField = GetDlgItem(dialog, IDC_CPAPER_LENGTH);
        if (unitRadio != 0) {
            ASSERT_TRUE(user.Click(GetDlgItem(dialog, unitRadio)));
        }
        ASSERT_TRUE(user.Replace(widthField, std::u16string(width)));
        ASSERT_TRUE(user.Focus(lengthField));
        ASSERT_TRUE(user.Replace(lengthField, std::u16string(length)));
        ASSERT_TRUE(user.Focus(widthField));
        ASSERT_TRUE(user.Replace(GetDlgItem(dialog, IDC_CPAPER_NAME), std::u16string(name)));
        ASSERT_TRUE(user.Click(GetDlgItem(dialog, IDC_CPAPER_SAVE)));
        user.Click(GetDlgItem(dialog, IDOK));
    });
    ASSERT_TRUE(user.Click(platform::TestUser::PageItem(sheet, IDC_PAPER_CUSTOM)));
}
