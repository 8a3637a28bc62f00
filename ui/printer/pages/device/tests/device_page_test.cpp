// The device page: the driver's name and version and the maker's web site.
#include <gtest/gtest.h>

#include <vector>

#include "pages/device/device_page.h"
#include "platform/processes.h"
#include "platform/property_sheets.h"
#include "platform/spooler_records.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"

namespace {

using platform::TestUser;

TEST(DevicePage, VersionText) {
    EXPECT_EQ(DriverVersionText(0x0006000100020003ULL), u"6.1.2.3");
    EXPECT_EQ(DriverVersionText(0xFFFF000000000001ULL), u"65535.0.0.1");
}

TEST(DevicePage, ShowsTheDriverAndOpensTheMakersSite) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 6, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 6, info.data(), needed, &needed));
    std::u16string version = DriverVersionText(reinterpret_cast<DRIVER_INFO_6W*>(info.data())->dwlDriverVersion);

    RunDeviceSheet(printer, [&](HWND sheet, TestUser& user) {
        EXPECT_EQ(TestUser::Text(TestUser::PageItem(sheet, IDC_DEVICE_DRIVER_NAME)), kDriverName);
        EXPECT_EQ(TestUser::Text(TestUser::PageItem(sheet, IDC_DEVICE_DRIVER_VERSION)), version);
        EXPECT_EQ(TestUser::Text(TestUser::PageItem(sheet, IDC_DEVICE_CAPTION_1)), u"Driver name:");
        // Whatever the template holds, these two are never shown.
        EXPECT_FALSE(TestUser::IsVisible(TestUser::PageItem(sheet, IDC_DEVICE_HIDDEN)));
        EXPECT_FALSE(TestUser::IsVisible(TestUser::PageItem(sheet, IDC_DEVICE_HIDDEN_COMBO)));
        EXPECT_FALSE(TestUser::IsEnabled(TestUser::PageItem(sheet, IDC_DEVICE_HIDDEN_COMBO)));
        EXPECT_TRUE(user.Click(TestUser::PageItem(sheet, IDC_DEVICE_WEB_SITE)));
        // The sheet's help for the page (the host shows no Help button).
        PSHNOTIFY help{};
        help.hdr = {sheet, 0, PSN_HELP};
        SendMessageW(TestUser::CurrentPage(sheet), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help));
        user.PressSheetButton(sheet, IDCANCEL);
    });
    std::vector<platform::ShellRequest> requests = platform::ShellRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].verb, u"open");
    EXPECT_EQ(requests[0].file, MakerWebSite());
    EXPECT_EQ(requests[0].showCommand, SW_SHOWNORMAL);
    // The page's help: its topic in the language's help file beside the driver.
    EXPECT_EQ(requests[1].verb, u"HtmlHelp");
    EXPECT_EQ(requests[1].parameters, u"15 511");
    EXPECT_NE(requests[1].file.find(u"7306enus.chm"), std::u16string::npos);
}

} // namespace
