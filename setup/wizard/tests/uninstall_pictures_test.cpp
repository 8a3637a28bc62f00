// Pictures of the uninstall pages for a person to look at, in Simplified
// Chinese, English and mirrored Hebrew: build folder's
// test-output/setup_wizard/<language>-uninstall-<page>.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dialogs.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/spooler_fixture.h"
#include "setup_ids.h"
#include "setup_wizard/pages/uninstall_complete_page.h"
#include "setup_wizard/pages/uninstall_list_page.h"
#include "setup_wizard/unistall_main_manage.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

// One language the pictures are taken in. Each test in the suite runs once for each of the three
// values given at the bottom.
struct Language {
    const char* id;      // the DLL_UNSETUP entry's ID
    const char* library; // the built language library
    // Starts every picture name and ends every test name: "he" with "list-one" gives
    // he-uninstall-list-one.png and tests such as Languages/UninstallPicturesTest.MessageBoxes/he.
    const char* file;
    // Whether the frame should carry WS_EX_LAYOUTRTL and the boxes MB_RTLREADING; Save and
    // MessageBoxes compare against it.
    bool mirrored;
};

class UninstallPicturesTest : public WizardTest, public ::testing::WithParamInterface<Language> {
protected:
    UninstallPicturesTest() {
        // The DLL_UNSETUP entry points at Lang\%Systembit%\<library> under the language's ID. The
        // model ZE-RUV 7306MF gets the name "ZE-RUV Test Printer", which the driver and the queues
        // below also use.
        PutConfig(ConfigText({{"4", "ZE-RUV 7306MF"}},
                             std::string("<DLL_UNSETUP><source_dll ID='") + GetParam().id + "'>Lang\\%Systembit%\\" +
                                 GetParam().library + "</source_dll></DLL_UNSETUP>"
                                 "<PriName><PriModel ID='ZE-RUV 7306MF'>ZE-RUV Test Printer</PriModel></PriName>"
                                 "<CreateFolder><Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder>"));
        // Puts the built language library in place under the name the entry above gives it.
        PutBuiltFile(GetParam().library, platform::ToUtf16(GetParam().library));
        PutBitmapLibrary();
        // The two driver files are placed in the x64 driver folder before the driver that names
        // them is added.
        for (const char16_t* file : {u"\\PrintRender.dll", u"\\PrintProps.dll"})
            PutMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\x64" + std::u16string(file), "driver file");
        // The driver's name matches the PriModel text, so the queues AddQueues makes use the
        // configured model.
        EXPECT_TRUE(platform_testing::AddLevel3Driver(u"ZE-RUV Test Printer", u"Windows x64", u"PrintRender.dll",
                                                      u"PrintRender.dll", u"PrintProps.dll", {}));
    }

    // Each pair is a queue name and its port. A failed add ends this helper through ASSERT_EQ, not
    // the calling test.
    void AddQueues(std::initializer_list<std::pair<const char16_t*, const char16_t*>> queues) {
        for (const auto& [name, port] : queues)
            ASSERT_EQ(platform_testing::AddQueue(name, u"ZE-RUV Test Printer", port), static_cast<DWORD>(ERROR_SUCCESS));
    }

    void Save(HWND window, const std::string& name) {
        platform::Picture picture;
        // On failure only Save returns; the test goes on to its next step.
        ASSERT_TRUE(platform::PictureOfWindow(window, picture)) << name;
        EXPECT_TRUE(platform::SavePicturePng(
            picture, PictureFolder() / (std::string(GetParam().file) + "-uninstall-" + name + ".png")));
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_GE(picture.width, client.right) << name;
        EXPECT_GE(picture.height, client.bottom) << name;
        const bool mirrored = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        EXPECT_EQ(mirrored, GetParam().mirrored) << name;
    }

};

// A single queue on LPT1: shows the list with one printer. IDCANCEL ends the frame once the
// picture is saved, so RunUninstall returns.
TEST_P(UninstallPicturesTest, ListWithOnePrinter) {
    AddQueues({{u"Office", u"LPT1:"}});
    CDlg_UnistallMainManage frame;
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        Save(f.GetSafeHwnd(), "list-one");
        f.EndDialog(IDCANCEL);
    });
}

// Three queues on three different ports fill the list. Only "Lab" is then removed; its two
// callbacks take the "doing" and "finish" pictures.
TEST_P(UninstallPicturesTest, ListWithSeveralPrintersThenUninstallAndFinish) {
    AddQueues({{u"Office", u"LPT1:"}, {u"Lab", u"COM1:"}, {u"Reception", u"FILE:"}});
    CDlg_UnistallMainManage frame;
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        Save(f.GetSafeHwnd(), "list-several");
        // The uninstall page as Delete one shows it, taken before the
        // worker's reports are handled.
        UninstallOnePrinter(
            user, f, u"Lab", u"ZE-RUV Test Printer", 3, [&] { Save(f.GetSafeHwnd(), "doing"); },
            [&] { Save(f.GetSafeHwnd(), "finish"); });
    });
}

// The uninstaller's boxes as the frame shows them: the refusals, the leave
// question and the restart question; Hebrew reads from the right.
TEST_P(UninstallPicturesTest, MessageBoxes) {
    CDlg_UnistallMainManage frame;
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        // Each call records one box with the test user, in call order. That order must match the
        // names array below.
        f.UninstallMessageBox(302, MB_OK);
        f.UninstallMessageBox(244, MB_OK);
        f.UninstallMessageBox(309, MB_OKCANCEL);
        f.UninstallMessageBox(222, MB_OKCANCEL);
        f.EndDialog(IDCANCEL);
    });
    const auto boxes = user.MessageBoxes();
    // Exactly four boxes: ending the frame with IDCANCEL adds none.
    ASSERT_EQ(boxes.size(), 4u);
    const char* names[] = {"box-302", "box-244", "box-309", "box-222"};
    for (std::size_t n = 0; n < 4; ++n) {
        // The RTL reading flag in the box's type is what mirrors a box, since a box has no frame
        // window to check.
        EXPECT_EQ((boxes[n].type & MB_RTLREADING) != 0, GetParam().mirrored) << names[n];
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfMessageBox(boxes[n], picture));
        EXPECT_TRUE(platform::SavePicturePng(
            picture, PictureFolder() / (std::string(GetParam().file) + "-uninstall-" + names[n] + ".png")));
    }
}

// The lambda turns the file field into each test's name suffix.
INSTANTIATE_TEST_SUITE_P(Languages, UninstallPicturesTest,
                         ::testing::Values(Language{"Simplified_Chinese", "SetupStrings.dll", "zhcn", false},
                                           Language{"English", "SetupEnglish.dll", "enus", false},
                                           Language{"Hebrew", "SetupHebrew.dll", "he", true}),
                         [](const auto& info) { return std::string(info.param.file); });

} // namespace
