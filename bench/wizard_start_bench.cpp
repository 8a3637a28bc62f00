// The install wizard from its start to the first page painted (configuration,
// language list and libraries, USB printers, frame and main page), beside
// creating and painting the main page's template alone, interleaved in one
// run. Goal: the whole start within 3 times the bare page.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "interleaved.h"
#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/paths.h"
#include "platform/test_user.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"
#include "setup_wizard/installer_startup.h"
#include "setup_wizard/main_manage.h"

namespace {

void Put(const std::u16string& windowsPath, const std::string& content) {
    const auto host = platform::HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << content;
}

INT_PTR BarePage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

void BM_WizardStartToFirstPage(benchmark::State& state) {
    platform_testing::TempMachine machine;
    ResetSetupEngine();
    platform_testing::LayBaselineWindows();
    const std::u16string folder = InstallerFolder();
    Put(folder + u"SetupCFG.xml",
        "<SERTUP_INFO><Headingline><Content>Bench Series</Content></Headingline><MultiFunc><Type>0</Type></MultiFunc>"
        "<MODEL><Model_Info type='2'>Bench A</Model_Info><Model_Info type='4'>Bench B</Model_Info></MODEL>"
        "<USB><USB_Info ID='Bench A'>USB\\VID_2F6A&amp;PID_0001</USB_Info></USB>"
        "<DLL_SETUP><source_dll ID='English'>Lang\\%Systembit%\\SetupEnglish.dll</source_dll>"
        "<source_dll ID='Hebrew'>Lang\\%Systembit%\\SetupHebrew.dll</source_dll></DLL_SETUP>"
        "<SUFFIX><suffixName ID='English'>enus</suffixName></SUFFIX></SERTUP_INFO>");
    try {
        platform_testing::InstallProgram("SetupEnglish.dll", folder + u"Lang\\x64\\SetupEnglish.dll");
        platform_testing::InstallProgram("SetupHebrew.dll", folder + u"Lang\\x64\\SetupHebrew.dll");
        platform_testing::InstallProgram("Bmprcx64.dll", folder + u"Bmprcx64.dll");
    } catch (const std::exception&) {
        state.SkipWithError("the installer's libraries are not built (run from the build's bin folder)");
        return;
    }
    platform_testing::PlugUsbPrinter({u"VID_2F6A&PID_0001", u"B1", u"ZE-RUV", u"BENCH", 1});
    RegisterInstallFrameClass();
    platform::TestUser user;
    HMODULE english = LoadLibraryW((folder + u"Lang\\x64\\SetupEnglish.dll").c_str());
    // The bare page lies in a shown window, as the wizard's page does.
    HWND host = CreateWindowExW(0, u"#32770", u"host", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
    platform::Picture picture;
    bench::Interleaved t;
    // Processor time beside the wall clock: on a loaded machine it is the
    // steadier measure of the two.
    double workCpu = 0, floorCpu = 0;
    for (auto _ : state) {
        bool painted = false;
        t.work += bench::Seconds([&] {
            workCpu += bench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID, [&] {
                CDlg_MainManage frame(nullptr, u"English");
                user.WhenDialogWaits([&](HWND window) {
                    painted = platform::PictureOfWindow(window, picture);
                    EndDialog(window, IDOK);
                });
                frame.DoModal();
            });
        });
        t.floor += bench::Seconds([&] {
            floorCpu += bench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID, [&] {
                HWND page = CreateDialogParamW(english, MAKEINTRESOURCEW(IDD_INSTALL_FOR_ALL), host, BarePage, 0);
                ShowWindow(page, SW_SHOW);
                painted = platform::PictureOfWindow(page, picture) && painted;
                DestroyWindow(page);
            });
        });
        // Showing and destroying the bare page left the host to repaint,
        // which the next start's message loop would otherwise do on its time.
        ValidateRect(host, nullptr);
        if (!painted) {
            state.SkipWithError("the first page was not painted");
            break;
        }
    }
    DestroyWindow(host);
    FreeLibrary(english);
    t.Report(state, "goal: ratio under 3");
    const double n = static_cast<double>(state.iterations());
    state.counters["work_cpu_ms"] = 1000 * workCpu / n;
    state.counters["floor_cpu_ms"] = 1000 * floorCpu / n;
    state.counters["cpu_ratio"] = floorCpu > 0 ? workCpu / floorCpu : 0;
}
BENCHMARK(BM_WizardStartToFirstPage)->Unit(benchmark::kMillisecond);

} // namespace
