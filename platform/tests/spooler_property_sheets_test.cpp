// The spooler's property-sheet host: an application opening a queue's
// document settings (DocumentPropertiesW with a prompt) or the queue's own
// properties gets the pages the plug-in adds, driven here by the test user.
#include "fixtures/sheet_ids.h"
#include "platform/libraries.h"
#include "platform/printer_interface.h"
#include "platform/property_sheets.h"
#include "platform/test_user.h"
#include "platform_testing/sheet_pages.h"
#include "spooler_test_support.h"

using namespace spooler_test;
using platform::TestUser;

namespace {

// Fixture for every test here: SetUp adds the "Office" queue, opens it with full access and loads
// the plug-in so Log can read its record; TearDown closes and frees both.
class SheetHost : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform_testing::AddSheetQueue(u"Office"));
        // Full access here gives the plug-in "flags=0"; the third test opens a second handle with
        // use rights only to see the flags change.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(u"Office", &queue_, &all));
        // The plug-in library is loaded from the driver directory's "3" folder so that
        // GetProcAddress in Log can reach its export while the sheets run.
        module_ = LoadLibraryW((kDriverDir + u"\\3\\SheetProps.dll").c_str());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        ClosePrinter(queue_);
        FreeLibrary(module_);
    }
    // The plug-in's record of the calls since the last look.
    std::string Log() {
        // The cast passes through a plain function pointer type to turn the looked-up address into
        // a function returning the record text.
        auto log = reinterpret_cast<const char* (*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "SheetPluginLog")));
        std::string all = log();
        // Only the part added since the last call is returned. For example, a record of "abc" with
        // seen_ at 0 gives "abc" and sets seen_ to 3; a later "abcde" gives "de". This relies on
        // the record only growing.
        std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }
    // Builds an input mode that sets only the copy count and asks for the sheets with both buffers
    // and the prompt; the result is the button that closed the sheet, IDOK or IDCANCEL.
    LONG Prompt(DEVMODEW& out, short copies) {
        DEVMODEW in{};
        in.dmSize = sizeof in;
        in.dmFields = DM_COPIES;
        in.dmCopies = copies;
        // A writable copy, since the device-name parameter takes a non-const pointer.
        std::u16string name = u"Office";
        return DocumentPropertiesW(nullptr, queue_, name.data(), &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT);
    }
    platform_testing::TempMachine machine_;
    HANDLE queue_ = nullptr;
    HMODULE module_ = nullptr;
    std::size_t seen_ = 0;
};

} // namespace

TEST_F(SheetHost, DocumentSettingsWithAPromptShowThePluginsPagesAndOkWritesTheDeviceMode) {
    // Drops the calls made during SetUp so the final comparison sees only this test's calls.
    Log();
    TestUser user;
    std::u16string caption;
    std::vector<std::u16string> tabs;
    // The callback runs while the modal sheet waits inside Prompt; it records what the sheet shows
    // and then acts as the user.
    user.WhenDialogWaits([&](HWND sheet) {
        caption = TestUser::Text(sheet);
        tabs = TestUser::Items(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)));
        // Page index 1 is the second tab, Layout, which holds the copies field.
        user.ChoosePage(sheet, 1);
        EXPECT_EQ(TestUser::Text(TestUser::PageItem(sheet, IDC_SHEET_COPIES)), u"2"); // from the input mode
        user.Replace(TestUser::PageItem(sheet, IDC_SHEET_COPIES), u"7");
        user.PressSheetButton(sheet, IDOK);
    });
    DEVMODEW out{};
    EXPECT_EQ(Prompt(out, 2), IDOK);
    EXPECT_EQ(out.dmCopies, 7);
    EXPECT_EQ(caption, u"Fixture Printer Properties");
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"General", u"Layout"}));
    // Expected order: the plug-in adds pages 201 and 202, several document calls follow, each page
    // gets its dialog messages as it is visited, OK applies both pages, and the destroy call
    // carries the typed count.
    EXPECT_EQ(Log(), "document reason=0\nadded 201\nadded 202\n"
                     "document reason=1\n"
                     "document reason=3\ndocument result=1\n"
                     "document reason=3\ndocument result=1\n"
                     "document reason=2\n"
                     "  General INITDIALOG\n  General SETACTIVE\n  General KILLACTIVE\n"
                     "  Layout INITDIALOG\n  Layout SETACTIVE\n  Layout KILLACTIVE\n"
                     "  General APPLY ok\n  Layout APPLY ok\n"
                     "document destroy closed=1 copies=7\n");
}

TEST_F(SheetHost, CancelLeavesTheOutputDeviceModeAlone) {
    Log();
    TestUser user;
    user.WhenDialogWaits([&](HWND sheet) {
        user.ChoosePage(sheet, 1);
        user.Replace(TestUser::PageItem(sheet, IDC_SHEET_COPIES), u"9");
        user.PressSheetButton(sheet, IDCANCEL);
    });
    DEVMODEW out{};
    // A value the sheet never shows, so any write to the output mode on cancel would change it.
    out.dmCopies = 42;
    EXPECT_EQ(Prompt(out, 2), IDCANCEL);
    EXPECT_EQ(out.dmCopies, 42);
    EXPECT_NE(Log().find("document result=0\n"), std::string::npos);
}

TEST_F(SheetHost, TheQueuesPropertiesShowTheDeviceSheetWithTheHandlesRights) {
    Log();
    TestUser user;
    int pages = 0;
    user.WhenDialogWaits([&](HWND sheet) {
        pages = static_cast<int>(TestUser::Items(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0))).size());
        user.PressSheetButton(sheet, IDCANCEL);
    });
    // PrinterProperties shows the queue's own sheet, which has a single page here.
    EXPECT_TRUE(PrinterProperties(nullptr, queue_));
    EXPECT_EQ(pages, 1);
    EXPECT_NE(Log().find("device flags=0 printer=Office\n"), std::string::npos);

    PRINTER_DEFAULTSW user_only{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE limited = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office", &limited, &user_only));
    user.WhenDialogWaits([&](HWND sheet) { user.PressSheetButton(sheet, IDCANCEL); });
    EXPECT_TRUE(PrinterProperties(nullptr, limited));
    EXPECT_NE(Log().find("device flags=1 printer=Office\n"), std::string::npos);
    ClosePrinter(limited);
    // Once the handle is closed, the same call fails and reports an invalid handle.
    EXPECT_FALSE(PrinterProperties(nullptr, limited));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
