// The install wizard on a test machine: an installer folder holding a
// configuration, the language libraries and the bitmap library; USB
// printers plugged in; the frame opened modally while the test user acts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/test_user.h"
#include "platform/win_types.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/unistall_main_manage.h"

namespace wizard_test {

// A configuration: models (type, name) with one USB prefix each
// ("USB\VID_2F6A&PID_000<n>" for the n-th model, from 1), the three
// language libraries, the multifunction type and anything given in `more`
// (inside SERTUP_INFO).
struct ModelSpec {
    std::string type;
    std::string name;
};
std::string ConfigText(const std::vector<ModelSpec>& models, const std::string& more = "",
                       const std::string& multiFunc = "0");

// Writes a file anywhere in the machine, creating its folders.
void PutMachineFile(const std::u16string& windowsPath, const std::string& bytes);

// The vendor-product of the n-th model's USB id, from 1: "VID_2F6A&PID_000<n>".
std::u16string ModelUsbId(int model);

// The Wi-Fi tool's configuration, for `more` of ConfigText: the tool
// "WifiSetup\<bits>\WifiTool.exe" of the installer folder, also the program
// the "Wi-Fi" stop entry names.
extern const char* const kWifiToolConfig;

// The stand-in tool's command line as it noted it last; empty when it has
// not run since PutWifiTool.
std::u16string LastWifiToolCommandLine();

class WizardTest : public ::testing::Test {
protected:
    WizardTest();
    ~WizardTest() override;

    // Writes SetupCFG.xml into the installer folder.
    void PutConfig(const std::string& xml);
    // Copies a built library into the installer folder as `relativePath`.
    void PutBuiltFile(const std::string& buildName, const std::u16string& relativePath);
    // The English, Simplified Chinese and Hebrew libraries as the configuration
    // names them ("Lang\x64\..."), and the bitmap library.
    void PutLanguageLibraries();
    void PutBitmapLibrary();
    // Any file of the installer folder.
    void PutInstallerFile(const std::u16string& relativePath, const std::string& bytes);
    // Plugs a USB printer of the n-th model (from 1) on port USB00<port>.
    void PlugModel(int model, DWORD port, const std::u16string& serial);
    void UnplugModel(int model, DWORD port, const std::u16string& serial);
    // Places the stand-in Wi-Fi tool where kWifiToolConfig names it: it writes
    // `result` (nothing when empty) to its standard output and, with `hang`,
    // runs until it is ended.
    void PutWifiTool(const std::vector<std::uint8_t>& result, bool hang = false);

    // Opens the frame modally; `act` runs once the frame waits for the user.
    // When `act` leaves it open, the test user cancels it. The frame's result.
    INT_PTR RunWizard(CDlg_MainManage& frame, const std::function<void(CDlg_MainManage&)>& act);

    platform_testing::TempMachine machine;
    platform::TestUser user;
};

// Handles the frame's messages until the install worker has ended and the
// finish page shows.
void WaitForFinishPage(platform::TestUser& user, CDlg_MainManage& frame);

// The uninstall frame opened modally; `act` runs once it waits for the user.
INT_PTR RunUninstall(platform::TestUser& user, CDlg_UnistallMainManage& frame,
                     const std::function<void(CDlg_UnistallMainManage&)>& act);
// Handles the frame's messages until the uninstall worker has ended and the
// finish page shows.
void WaitForUninstallFinish(platform::TestUser& user, CDlg_UnistallMainManage& frame);

// Removes one printer through the uninstall page, as Delete one does: shows
// the page for `printer` (its `driver` used by `sameDriverCount` queues),
// calls `doing` before the worker's reports are handled, then `finished`
// on the finish page, and closes that.
void UninstallOnePrinter(platform::TestUser& user, CDlg_UnistallMainManage& frame, const std::u16string& printer,
                         const std::u16string& driver, DWORD sameDriverCount, const std::function<void()>& doing,
                         const std::function<void()>& finished);

// Where the wizard's pictures go for a person to look at: the build folder's
// test-output/<name>.
std::filesystem::path PictureFolder(const char* name = "setup_wizard");

// A language the pictures are taken in: its name in the configuration, the
// pictures' file prefix, whether its pages are mirrored.
struct PictureLanguage {
    const char16_t* name;
    const char* file;
    bool mirrored;
};

} // namespace wizard_test
