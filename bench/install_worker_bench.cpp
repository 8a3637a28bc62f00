// A full install on the baseline machine (files copied, registry written,
// printer and fax queues added for a network printer) beside a plain copy of
// the same files, back to back in every iteration: a record of what the
// install costs beside the copy, without a goal (the ratio measures this
// machine's cost of mapping libraries as much as the install).
// The clock is virtual, so the worker's fixed waits cost nothing here.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/setup_config.h"

#include "interleaved.h"

namespace {

namespace fs = std::filesystem;

struct DriverFile {
    const char* built;
    const char16_t* name;
};
const DriverFile kDriverFiles[] = {{"PrintRender.so", u"PrintRender.dll"},
                                   {"PrintProps.so", u"PrintProps.dll"},
                                   {"FaxRender.so", u"FaxRender.dll"},
                                   {"FaxProps.so", u"FaxProps.dll"}};

void Put(const std::u16string& windowsPath, const std::string& content) {
    const fs::path host = platform::HostPath(windowsPath);
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << content;
}

// A machine with Windows, the installer medium beside the program and its configuration loaded.
struct InstallMachine {
    platform_testing::TempMachine machine;
    std::u16string medium;

    InstallMachine() {
        platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 15, 9, 0, 0, 0});
        ResetSetupEngine();
        platform_testing::LayBaselineWindows();
        medium = InstallerFolder();
        // The package's own built drivers, so the driver and queue records
        // are really added (placeholder bytes would fail to load).
        for (const DriverFile& file : kDriverFiles)
            platform_testing::InstallProgram(file.built, medium + u"Driver\\x64\\" + file.name);
        Put(medium + u"printer.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n");
        Put(medium + u"Help\\help.chm", std::string(64 * 1024, 'h'));
        platform_testing::InstallProgram("ipp_port_monitor.so", medium + u"Driver\\x64\\tcpmon.dll");
        Put(medium + u"SetupCFG.xml",
            "<SERTUP_INFO><MultiFunc><Type>0</Type></MultiFunc>"
            "<PriName><PriModel ID='M'>Bench Printer</PriModel></PriName>"
            "<FaxName><FaxModel ID='M'>Bench Fax</FaxModel></FaxName>"
            "<INF><Infinpackage ID='PRINTER'>printer.inf</Infinpackage></INF>"
            "<DLL_NORMAL><source_dll ID='DRV'>PrintRender.dll</source_dll><source_dll "
            "ID='DATA'>PrintRender.dll</source_dll>"
            "<source_dll ID='UI'>PrintProps.dll</source_dll><source_dll ID='Tcp'>tcpmon.dll</source_dll>"
            "<source_dll ID='FaxDR'>FaxRender.dll</source_dll><source_dll "
            "ID='FaxProps'>FaxProps.dll</source_dll></DLL_NORMAL>"
            "<CreateFolder><uisname>Uninstall</uisname><Folder><Dir>Bench</Dir></Folder></CreateFolder>"
            "<FOLDER><sourcefolder2temp>Help</sourcefolder2temp></FOLDER>"
            "<COPYFILES><XPSTYLE><Common ID='SYS'>\\Windows\\System32</Common>"
            "<x64 ID='DRV'>\\Windows\\System32\\spool\\drivers\\x64</x64></XPSTYLE>"
            "<sourcefile ID='SYS'>Driver\\%Systembit%\\tcpmon.dll</sourcefile>"
            "<sourcefile ID='DRV'>Driver\\%Systembit%\\PrintRender.dll</sourcefile>"
            "<sourcefile ID='DRV'>Driver\\%Systembit%\\PrintProps.dll</sourcefile>"
            "<sourcefile ID='DRV'>Driver\\%Systembit%\\FaxRender.dll</sourcefile>"
            "<sourcefile ID='DRV'>Driver\\%Systembit%\\FaxProps.dll</sourcefile></COPYFILES>"
            "<PONEMENT><tcpmonitor>Bench Port Monitor</tcpmonitor><processor>winprint</processor>"
            "<faxdepfile>FaxProps.dll#</faxdepfile></PONEMENT></SERTUP_INFO>");
        LoadSetupConfigFrom(medium + u"SetupCFG.xml");
        platform::MachineSettings settings = platform::GetMachineSettings();
        settings.osMajor = 5; // the legacy path: every file goes through the copy step
        settings.osMinor = 1;
        platform::SetMachineSettings(settings);
    }
    ~InstallMachine() { platform::UseRealClock(); }
};

void RunInstall() {
    InstallContext context;
    platform::CopyTruncated(u"C:\\Program Files", context.programFilesFolder, 260);
    platform::CopyTruncated(u"English", context.languageName, 256);
    SetChosenModel(context, u"M");
    context.connectionType = CONN_NET;
    context.netInstallList.push_back(MakeNetInstallEntry(u"Bench Printer 0000", u"10.0.0.5", u""));
    benchmark::DoNotOptimize(InstallWorker(context).doInstall());
}

// The same files copied plainly into the same places.
void RunPlainCopy(const std::u16string& medium) {
    CreateDirectoryW(u"C:\\Program Files\\Bench", nullptr);
    CreateDirectoryW(u"C:\\Program Files\\Bench\\Help", nullptr);
    for (const DriverFile& file : kDriverFiles)
        CopyFileW((medium + u"Driver\\x64\\" + file.name).c_str(),
                  (std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64\\") + file.name).c_str(),
                  FALSE);
    CopyFileW((medium + u"Driver\\x64\\tcpmon.dll").c_str(), u"C:\\Windows\\System32\\tcpmon.dll", FALSE);
    CopyFileW((medium + u"Help\\help.chm").c_str(), u"C:\\Program Files\\Bench\\Help\\help.chm", FALSE);
    CopyFileW((medium + u"printer.inf").c_str(), u"C:\\Program Files\\Bench\\printer.inf", FALSE);
    // The configuration the uninstaller reads, in the folder the install makes for it.
    CreateDirectoryW(u"C:\\Windows\\System32\\Bench", nullptr);
    CreateDirectoryW(u"C:\\Windows\\System32\\Bench\\Uninstall", nullptr);
    CopyFileW((medium + u"SetupCFG.xml").c_str(), u"C:\\Windows\\System32\\Bench\\Uninstall\\SetupCFG.xml",
              FALSE);
}

// Each iteration installs on a fresh machine and copies plainly on another,
// back to back; the ratios (wall and processor time) are kept as a record.
void BM_FullInstallBesidePlainCopy(benchmark::State& state) {
    bench::Interleaved wall;
    double installCpu = 0, copyCpu = 0;
    // What a process does once, at its first install (reading the program's
    // own resources, compiling the address checks), stays out of the
    // iterations; `first_install_ms` shows it.
    try {
        InstallMachine m;
        state.counters["first_install_ms"] = 1000 * bench::Seconds(RunInstall);
        HANDLE printer = nullptr;
        if (!OpenPrinterW(u"Bench Printer 0000", &printer, nullptr)) {
            state.SkipWithError("the install added no printer queue");
            return;
        }
        ClosePrinter(printer);
    } catch (const std::exception&) {
        state.SkipWithError("the package's drivers are not built (run from the build's bin folder)");
        return;
    }
    for (auto _ : state) {
        {
            InstallMachine m;
            wall.work +=
                bench::Seconds([&] { installCpu += bench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID, RunInstall); });
        }
        {
            InstallMachine m;
            wall.floor += bench::Seconds([&] {
                copyCpu += bench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID, [&] { RunPlainCopy(m.medium); });
            });
        }
    }
    wall.Report(state, "record, no goal: the install beside a plain copy of its files");
    const double n = static_cast<double>(state.iterations());
    state.counters["work_cpu_ms"] = 1000 * installCpu / n;
    state.counters["floor_cpu_ms"] = 1000 * copyCpu / n;
    state.counters["cpu_ratio"] = copyCpu > 0 ? installCpu / copyCpu : 0;
}
BENCHMARK(BM_FullInstallBesidePlainCopy)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
