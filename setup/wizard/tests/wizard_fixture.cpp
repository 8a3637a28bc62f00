/*
 * Helpers for wizard tests: they build the configuration XML, put files into the installer folder,
 * plug and unplug USB printers of numbered models, and prepare the Wi-Fi tool's input.
 * WizardTest's constructor resets the setup engine, lays the baseline Windows image and registers
 * the install frame class; its destructor resets the engine again so the next test starts clean.
 * RunWizard and RunUninstall open a frame modally and run `act` once it waits for the user.
 * WaitForFinishPage and WaitForUninstallFinish then pump messages until the frame's state reaches
 * its completion value or 120 seconds pass.
 */
#include "wizard_fixture.h"

#include <sched.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform_testing/programs.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/setup_config.h"
#include "setup_wizard/installer_startup.h"
#include "setup_wizard/pages/uninstall_complete_page.h"
#include "setup_wizard/pages/uninstall_list_page.h"

namespace wizard_test {

// The model number is appended as decimal text. For example, model 3 gives "VID_2F6A&PID_0003".
std::u16string ModelUsbId(int model) { return u"VID_2F6A&PID_000" + platform::ToUtf16(std::to_string(model)); }

std::string ConfigText(const std::vector<ModelSpec>& models, const std::string& more, const std::string& multiFunc) {
    std::string xml = "<?xml version='1.0' encoding='utf-8'?><SERTUP_INFO>"
                      "<Headingline><Content>ZE-RUV Test Series</Content></Headingline>"
                      "<MultiFunc><Type>" +
                      multiFunc + "</Type></MultiFunc><MODEL>";
    for (const ModelSpec& model : models)
        xml += "<Model_Info type='" + model.type + "'>" + model.name + "</Model_Info>";
    xml += "</MODEL><USB>";
    // `n` counts in the same order as `models`, so the first model gets PID_0001 and the second
    // PID_0002. This keeps each Model_Info paired with its USB_Info.
    int n = 0;
    for (const ModelSpec& model : models)
        xml += "<USB_Info ID='" + model.name + "'>USB\\" + platform::ToUtf8(ModelUsbId(++n)) + "</USB_Info>";
    xml += "</USB><DLL_SETUP>"
           "<source_dll ID='English'>Lang\\%Systembit%\\SetupEnglish.dll</source_dll>"
           "<source_dll ID='Simplified_Chinese'>Lang\\%Systembit%\\SetupStrings.dll</source_dll>"
           "<source_dll ID='Hebrew'>Lang\\%Systembit%\\SetupHebrew.dll</source_dll>"
           "</DLL_SETUP>" +
           more + "</SERTUP_INFO>";
    return xml;
}

WizardTest::WizardTest() {
    // The engine is reset before the baseline is laid, so nothing left over from an earlier test
    // reaches the new machine.
    ResetSetupEngine();
    EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
    RegisterInstallFrameClass();
}

WizardTest::~WizardTest() { ResetSetupEngine(); }

void PutMachineFile(const std::u16string& windowsPath, const std::string& bytes) {
    auto host = platform::HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    // Binary mode writes the bytes unchanged, with no newline translation.
    std::ofstream(host, std::ios::binary) << bytes;
}

void WizardTest::PutInstallerFile(const std::u16string& relativePath, const std::string& bytes) {
    // `relativePath` is appended as is to InstallerFolder().
    PutMachineFile(InstallerFolder() + relativePath, bytes);
}

void WizardTest::PutConfig(const std::string& xml) { PutInstallerFile(u"SetupCFG.xml", xml); }

void WizardTest::PutBuiltFile(const std::string& buildName, const std::u16string& relativePath) {
    platform_testing::InstallProgram(buildName, InstallerFolder() + relativePath);
}

void WizardTest::PutLanguageLibraries() {
    for (const char* library : {"SetupEnglish.dll", "SetupStrings.dll", "SetupHebrew.dll"})
        PutBuiltFile(library, u"Lang\\x64\\" + platform::ToUtf16(library));
}

void WizardTest::PutBitmapLibrary() { PutBuiltFile("Bmprcx64.dll", u"Bmprcx64.dll"); }

namespace {
// PlugModel and UnplugModel both build the printer here from the same arguments. Unplugging then
// derives the same device ids that plugging created.
platform_testing::UsbPrinter Printer(int model, DWORD port, const std::u16string& serial) {
    return {ModelUsbId(model), serial, u"ZE-RUV", u"TEST" + platform::ToUtf16(std::to_string(model)), port};
}
} // namespace

void WizardTest::PlugModel(int model, DWORD port, const std::u16string& serial) {
    // A failed ASSERT only returns from this function, so callers need ASSERT_NO_FATAL_FAILURE to
    // stop the test.
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(model, port, serial)), 0u);
}

void WizardTest::UnplugModel(int model, DWORD port, const std::u16string& serial) {
    const auto printer = Printer(model, port, serial);
    ASSERT_EQ(platform::UnplugDevice(platform_testing::UsbPrintDeviceId(printer)), 0u);
    // The print device id is unplugged before the USB device id. The first failed assert stops
    // before the second unplug.
    ASSERT_EQ(platform::UnplugDevice(platform_testing::UsbDeviceId(printer)), 0u);
}

const char* const kWifiToolConfig = "<CreateFolder><wifiexe>WifiSetup\\%Systembit%\\WifiTool.exe</wifiexe></CreateFolder>"
                                    "<STOPPROCESS><files ID='Wi-Fi'>WifiTool.exe</files></STOPPROCESS>";

void WizardTest::PutWifiTool(const std::vector<std::uint8_t>& result, bool hang) {
    // SystembitValue() supplies the folder name that %Systembit% in kWifiToolConfig stands for, so
    // the tool lands where the configuration points.
    PutBuiltFile("wifi_tool_stub", u"WifiSetup\\" + std::u16string(SystembitValue()) + u"\\WifiTool.exe");
    // What the stand-in reads: see programs/wifi_tool_stub.cpp.
    const auto folder = platform::HostPath(u"C:\\WifiStub");
    // Clearing the folder drops the previous result, the hang marker and the recorded command
    // line. LastWifiToolCommandLine stays empty until the tool runs again.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // An empty result writes no result file at all.
    if (!result.empty())
        std::ofstream(folder / "result.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(result.data()), static_cast<std::streamsize>(result.size()));
    if (hang)
        std::ofstream(folder / "hang") << "";
}

std::u16string LastWifiToolCommandLine() {
    std::ifstream in(platform::HostPath(u"C:\\WifiStub\\command_line.txt"), std::ios::binary);
    // A missing command_line.txt reads as an empty string.
    return platform::ToUtf16(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

void WaitForFinishPage(platform::TestUser& user, CDlg_MainManage& frame) {
    // The worker is a thread of its own: its reports arrive in real time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The state is checked before each pump. `sched_yield` lets the worker thread run between
    // pumps. The assert after the loop fails if 120 seconds passed first.
    while (frame.m_state != WIZ_COMPLETE && std::chrono::steady_clock::now() < giveUp) {
        user.PumpUntilIdle();
        sched_yield();
    }
    ASSERT_EQ(frame.m_state, WIZ_COMPLETE);
}

INT_PTR WizardTest::RunWizard(CDlg_MainManage& frame, const std::function<void(CDlg_MainManage&)>& act) {
    // The callback captures `frame` and `act` by reference. This is sound because DoModal returns
    // before either goes out of scope.
    user.WhenDialogWaits([&frame, &act](HWND) { act(frame); });
    return frame.DoModal();
}

INT_PTR RunUninstall(platform::TestUser& user, CDlg_UnistallMainManage& frame,
                     const std::function<void(CDlg_UnistallMainManage&)>& act) {
    user.WhenDialogWaits([&frame, &act](HWND) { act(frame); });
    return frame.DoModal();
}

void WaitForUninstallFinish(platform::TestUser& user, CDlg_UnistallMainManage& frame) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (frame.m_state != UNI_COMPLETE && std::chrono::steady_clock::now() < giveUp) {
        user.PumpUntilIdle();
        sched_yield();
    }
    ASSERT_EQ(frame.m_state, UNI_COMPLETE);
}

void UninstallOnePrinter(platform::TestUser& user, CDlg_UnistallMainManage& frame, const std::u16string& printer,
                         const std::u16string& driver, DWORD sameDriverCount, const std::function<void()>& doing,
                         const std::function<void()>& finished) {
    // The list page is hidden before the doing page is shown.
    ShowWindow(frame.m_pUnistall->GetSafeHwnd(), SW_HIDE);
    // `m_deleteAll` set to 0 selects the single printer named below, along with its driver and the
    // number of queues sharing that driver.
    frame.m_deleteAll = 0;
    frame.m_printerToDelete = printer;
    frame.m_driverToDelete = driver;
    frame.m_sameDriverCount = sameDriverCount;
    // The state must be UNI_DOING before the doing page starts, because WaitForUninstallFinish
    // waits for it to become UNI_COMPLETE.
    frame.m_state = UNI_DOING;
    frame.ShowUinstallDoing();
    // `doing` runs before any report is handled, because only WaitForUninstallFinish pumps the
    // frame's messages.
    doing();
    // If the wait times out, this returns at once, so `finished` and the closing click are
    // skipped.
    ASSERT_NO_FATAL_FAILURE(WaitForUninstallFinish(user, frame));
    finished();
    // Clicking IDOK on the finish page closes it.
    user.Click(frame.m_pUnistallComplete->GetDlgItem(IDOK));
}

std::filesystem::path PictureFolder(const char* name) {
    // The folder sits beside the build's bin folder. `create_directories` succeeds when the folder
    // already exists.
    auto folder = platform_testing::BuildBinDir().parent_path() / "test-output" / name;
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace wizard_test
