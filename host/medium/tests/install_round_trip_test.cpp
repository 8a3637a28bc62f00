// The package installed from the medium the main job lays out, as a user
// would find it afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "faxcontacts_resource_ids.h"
#include "installer_medium.h"
#include "machine_leftovers.h"
#include "package_uninstall.h"
#include "print_command.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/resource_ids.h"
#include "platform/shell.h"
#include "platform/spooler.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/programs.h"
#include "platform_testing/small_disk.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"

namespace {

constexpr char16_t kEntry[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CORVANE HALVEST trivex 7306MF Series";

std::u16string StringValue(const char16_t* keyPath, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR text[1024] = {};
    DWORD size = sizeof text - sizeof(WCHAR);
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    return text;
}

// The program and arguments a shell link starts.
std::u16string LinkCommand(const std::u16string& link) {
    IShellLinkW* shellLink = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                         reinterpret_cast<void**>(&shellLink)) != S_OK)
        return {};
    IPersistFile* file = nullptr;
    std::u16string command;
    if (shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK &&
        file->Load(link.c_str(), STGM_READ) == S_OK) {
        WCHAR path[MAX_PATH] = {}, args[MAX_PATH] = {};
        shellLink->GetPath(path, MAX_PATH, nullptr, 0);
        shellLink->GetArguments(args, MAX_PATH);
        command = u"\"" + std::u16string(path) + u"\"" + (args[0] ? u" " + std::u16string(args) : u"");
    }
    if (file) file->Release();
    shellLink->Release();
    return command;
}

class InstalledPackage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        std::string error;
        ASSERT_TRUE(zeruv_run::InstallPackage(platform_testing::BuildBinDir(), u"English", u"127.0.0.1", queues, error)) << error;
    }
    void TearDown() override { CoUninitialize(); }

    platform_testing::TempMachine machine;
    zeruv_run::InstalledQueues queues;
};

TEST_F(InstalledPackage, UninstallEntryAndStartMenuLinkStartTheUninstallerTheInstallPlaced) {
    const std::u16string command = StringValue(kEntry, u"UninstallString");
    EXPECT_EQ(command, u"\"C:\\Windows\\System32\\Corvane\\ZQT40\\Uninstall\\Uninstaller_x64.exe\"");
    ASSERT_GT(command.size(), 2u);
    const std::u16string program = command.substr(1, command.size() - 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(platform::HostPath(program))) << platform::ToUtf8(program);

    bool linked = false;
    for (const std::u16string& link : queues.startMenuLinks)
        if (link.find(u"\\Uninstall ") != std::u16string::npos) {
            linked = true;
            EXPECT_EQ(LinkCommand(link), command);
        }
    std::string links;
    for (const std::u16string& link : queues.startMenuLinks)
        links += platform::ToUtf8(link) + "\n";
    EXPECT_TRUE(linked) << "no Uninstall link in the Start-menu group:\n" << links;
}

// The printer's driver carries the version of the shipped INF's DriverVer,
// as the Device page shows it.
TEST_F(InstalledPackage, DriverVersionIsTheInfsDriverVer) {
    HANDLE queue = nullptr;
    ASSERT_TRUE(OpenPrinterW(queues.printer.data(), &queue, nullptr));
    DWORD needed = 0;
    GetPrinterDriverW(queue, nullptr, 6, nullptr, 0, &needed);
    std::vector<std::uint64_t> block(needed / 8 + 1);
    ASSERT_TRUE(GetPrinterDriverW(queue, nullptr, 6, reinterpret_cast<LPBYTE>(block.data()), needed, &needed));
    ClosePrinter(queue);
    const auto& driver = *reinterpret_cast<const DRIVER_INFO_6W*>(block.data());
    EXPECT_EQ(driver.dwlDriverVersion, 0x0001000000000001ull) << "DriverVer=12/14/2026,1.0.0.1";
    EXPECT_EQ(std::u16string(driver.pszProvider), u"CORVANE HALVEST");
}

// Every program the install makes start with Windows is one it placed.
TEST_F(InstalledPackage, RunValuesNamePlacedPrograms) {
    HKEY run = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ, &run),
              ERROR_SUCCESS);
    for (DWORD index = 0;; ++index) {
        WCHAR name[256] = {}, data[1024] = {};
        DWORD nameChars = 256, size = sizeof data - sizeof(WCHAR), type = 0;
        if (RegEnumValueW(run, index, name, &nameChars, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size) !=
            ERROR_SUCCESS)
            break;
        std::u16string command = data;
        if (command.starts_with(u"\""))
            command = command.substr(1, command.find(u'"', 1) - 1);
        else
            command = command.substr(0, command.find(u' '));
        if (command.find(u'%') != std::u16string::npos)
            continue; // Windows' own, in its expandable form
        EXPECT_TRUE(std::filesystem::exists(platform::HostPath(command))) << platform::ToUtf8(name) << ": "
                                                                          << platform::ToUtf8(data);
    }
    RegCloseKey(run);
}

// The uninstaller the install placed, started from its uninstall entry in a
// language read left to right and in one read right to left (whose pictures
// come from its own library), looks like the installer: its list page shows
// the page's picture and the skinned buttons, where a page without them is
// the dialog's flat grey face with bare-text buttons.
class InstalledUninstaller : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(InstalledUninstaller, ShowsTheInstallersSkin) {
    platform_testing::TempMachine machine;
    zeruv_run::InstalledQueues queues;
    std::string error;
    ASSERT_TRUE(zeruv_run::InstallPackage(platform_testing::BuildBinDir(), GetParam(), u"127.0.0.1", queues, error))
        << error;
    const std::u16string command = StringValue(kEntry, u"UninstallString");
    ASSERT_GT(command.size(), 2u);
    std::u16string program = command.substr(1, command.size() - 2);
    program = program.substr(program.find_last_of(u'\\') + 1);
    const std::filesystem::path script = platform::TestUserScriptPath(program);
    std::filesystem::create_directories(script.parent_path());
    // A picture of the list page, then Exit, and OK to leaving.
    std::ofstream(script) << "answer " << IDOK << "\ndialog\npicture uninstaller-list.png\nclick " << IDCANCEL << "\n";
    ASSERT_EQ(platform_testing::RunMachineCommand(command), 0u);

    platform::Picture picture;
    ASSERT_TRUE(platform::LoadPicturePng(platform::TestUserPicturePath("uninstaller-list.png"), picture))
        << platform::ToUtf8(program);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t grey = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    const auto flat = std::count(picture.pixels.begin(), picture.pixels.end(), grey);
    // The window's frame and the list's header are of that grey.
    EXPECT_LT(flat, static_cast<std::ptrdiff_t>(picture.pixels.size() / 10)) << flat << " of " << picture.pixels.size();
}

INSTANTIATE_TEST_SUITE_P(Languages, InstalledUninstaller, ::testing::Values(u"English", u"Hebrew"),
                         [](const auto& info) { return platform::ToUtf8(info.param); });

// The main job's lines about what the machine holds after an uninstall.
std::vector<std::string> LeftoverLines(const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    bool listing = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("The machine holds, against the fresh machine:") != std::string::npos)
            listing = true;
        else if (listing && line.starts_with("     "))
            lines.push_back(line.substr(5));
        else
            listing = false;
    }
    return lines;
}

// A driver file left read-only in the install folder by an earlier install
// is cleared and replaced by the medium's.
TEST(InstallOverOldFiles, AReadOnlyFileInTheInstallFolderIsReplaced) {
    platform_testing::TempMachine machine;
    const std::u16string old = u"C:\\Program Files\\Corvane\\ZQT40\\Driver\\x64\\PrintRender.dll";
    std::filesystem::create_directories(platform::HostPath(old).parent_path());
    std::ofstream(platform::HostPath(old)) << "an old driver";
    ASSERT_TRUE(SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY));
    zeruv_run::InstalledQueues queues;
    std::string error;
    ASSERT_TRUE(zeruv_run::InstallPackage(platform_testing::BuildBinDir(), u"English", u"127.0.0.1", queues, error)) << error;
    EXPECT_EQ(std::filesystem::file_size(platform::HostPath(old)),
              std::filesystem::file_size(platform_testing::BuildBinDir() / "PrintRender.so"));
}

// The USB printing devices' descriptions, by instance id.
std::vector<std::pair<std::u16string, std::u16string>> UsbPrintDevices() {
    std::vector<std::pair<std::u16string, std::u16string>> devices;
    HDEVINFO list = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, u"USBPRINT", nullptr, DIGCF_PRESENT);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; list != INVALID_HANDLE_VALUE && SetupDiEnumDeviceInfo(list, index, &device); ++index) {
        WCHAR id[512] = {}, description[256] = {};
        SetupDiGetDeviceInstanceIdW(list, &device, id, 511, nullptr);
        SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_DEVICEDESC, nullptr, reinterpret_cast<BYTE*>(description),
                                          sizeof description - sizeof(WCHAR), nullptr);
        devices.emplace_back(id, description);
    }
    SetupDiDestroyDeviceInfoList(list);
    return devices;
}

// A USB install on the driver-package path: Plug and Play, binding the
// printer driver to the plugged printer, adds its queue on the printer's
// port, and the test page prints there. Delete all then leaves the plugged
// printer's device with no driver bound, and the printer installs again.
// Unplugged, it makes no queue: the install says so and takes back what it
// made.
TEST(UsbInstall, PlugAndPlayAddsTheQueueAndThePrinterInstallsAgainAfterItsUninstall) {
    platform_testing::TempMachine machine;
    ASSERT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
    const platform_testing::UsbPrinter printer{u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1, u"4B2E"};
    ASSERT_EQ(platform_testing::PlugUsbPrinter(printer), static_cast<DWORD>(ERROR_SUCCESS));
    const std::vector<std::pair<std::u16string, std::u16string>> plugged = UsbPrintDevices();
    zeruv_run::InstalledQueues queues;
    std::string error;
    ASSERT_TRUE(zeruv_run::InstallPackage(platform_testing::BuildBinDir(), u"English", u"", queues, error)) << error;
    const std::u16string driver = u"CORVANE HALVEST trivex 7306MF Series";
    HANDLE queue = nullptr;
    ASSERT_TRUE(OpenPrinterW(driver.data(), &queue, nullptr)) << "no queue for the USB printer";
    DWORD needed = 0;
    GetPrinterW(queue, 2, nullptr, 0, &needed);
    std::vector<std::uint64_t> block(needed / 8 + 1);
    ASSERT_TRUE(GetPrinterW(queue, 2, reinterpret_cast<LPBYTE>(block.data()), needed, &needed));
    ClosePrinter(queue);
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
    EXPECT_EQ(std::u16string(info.pPortName), u"USB001");
    EXPECT_EQ(std::u16string(info.pDriverName), driver);
    std::ostringstream out, err;
    EXPECT_EQ(zeruv_print::RunPrintCommand({"-p", platform::ToUtf8(driver), "--test-page"}, out, err, nullptr), 0)
        << out.str() << err.str();

    ASSERT_TRUE(zeruv_run::UninstallPackage(error)) << error;
    EXPECT_EQ(UsbPrintDevices(), plugged) << "the plugged printer keeps its device, bound to no driver";
    ASSERT_TRUE(zeruv_run::InstallPackage(platform_testing::BuildBinDir(), u"English", u"", queues, error)) << error;
    ASSERT_TRUE(OpenPrinterW(driver.data(), &queue, nullptr)) << "no queue for the printer installed again";
    ClosePrinter(queue);
    ASSERT_TRUE(zeruv_run::UninstallPackage(error)) << error;

    ASSERT_EQ(platform::UnplugDevice(platform_testing::UsbDeviceId(printer)), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(platform::UnplugDevice(platform_testing::UsbPrintDeviceId(printer)), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(zeruv_run::InstallPackage(platform_testing::BuildBinDir(), u"English", u"", queues, error));
    EXPECT_EQ(error, "the installation ended with exit code 1: No printer of this model is plugged in.");
    EXPECT_FALSE(OpenPrinterW(driver.data(), &queue, nullptr));
    std::vector<zeruv_run::Leftover> leftovers;
    ASSERT_TRUE(zeruv_run::MachineLeftovers(leftovers, error)) << error;
    // The unplugged printer's devices go with the product; Windows finds
    // them again when they are plugged in.
    for (const zeruv_run::Leftover& left : leftovers)
        if (left.reason.empty() && !(left.kind == "device" && left.difference.starts_with("removed ")))
            ADD_FAILURE() << left.kind << ": " << left.difference;
}

// The main job on a machine whose drive fills up during the install: one
// line says the disk is full, the exit code is 1, no queue is reported.
// When the disk fills while the files are copied, the install takes back
// everything it copied: the machine is as fresh as before.
TEST(MainJobOnAFullDisk, SaysSoInOneLineAndEndsWithExitCodeOne) {
    const std::string bin = platform_testing::BuildBinDir().string();
    const std::uintmax_t medium = zeruv_run::MediumBytes(bin);
    const struct {
        std::uintmax_t room; // beyond the medium
        bool duringTheCopy;
    } cases[] = {{8u << 20, true}, {medium / 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        platform_testing::TempMachine machine;
        platform_testing::SmallDisk disk(machine.root() / "fs", medium + c.room);
        if (!disk.mounted())
            GTEST_SKIP() << "no rights to mount a small disk here";
        const platform_testing::ProgramRun run = platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_EQ(run.err, "zeruv-run: the disk is full: the installation stopped and took back what it had copied\n");
        EXPECT_EQ(run.out.find("Installed:"), std::string::npos) << run.out;
        if (!c.duringTheCopy)
            continue;
        std::vector<zeruv_run::Leftover> leftovers;
        std::string error;
        ASSERT_TRUE(zeruv_run::MachineLeftovers(leftovers, error)) << error;
        for (const zeruv_run::Leftover& left : leftovers)
            ADD_FAILURE() << left.kind << ": " << left.difference;
    }
}

// The main command on a machine folder whose whole disk is small, from 7 MB
// up to room for a whole run, in steps of the installer medium's size (the
// build decides it): the disk fills while the medium is laid, while the
// package is installed, while a page is pictured or the test page printed.
// Each run that does not fit ends with exit code 1, and every line it says
// says the disk is full, whichever step met it; one with room goes through.
TEST(MainJobOnAFullDisk, EveryStepThatMeetsItSaysTheDiskIsFull) {
    const std::string bin = platform_testing::BuildBinDir().string();
    const std::uintmax_t medium = zeruv_run::MediumBytes(bin);
    enum class Ends { full, fullOrThrough, through };
    const struct {
        std::uintmax_t bytes;
        Ends ends;
    } cases[] = {
        {7u << 20, Ends::full},                       // not the medium's first files
        {medium / 2, Ends::full},                     // half the medium
        {medium + medium / 4, Ends::full},            // the medium, not the install
        {medium * 2, Ends::full},                     // the install's copies
        {medium * 11 / 4, Ends::fullOrThrough},       // about what a whole run needs
        {medium * 4, Ends::through},                  // room for a whole run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes >> 20) + " MB");
        platform_testing::TempMachine machine;
        const std::filesystem::path folder = machine.root() / "small";
        std::unique_ptr<platform_testing::SmallDisk> disk = std::make_unique<platform_testing::SmallDisk>(folder, c.bytes);
        if (!disk->mounted())
            GTEST_SKIP() << "no rights to mount a small disk here";
        platform::SetMachineRoot(folder);
        const platform_testing::ProgramRun run = platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin});
        platform::SetMachineRoot(machine.root());
        disk.reset();
        if (run.err.find("cannot make a network of its own") != std::string::npos)
            GTEST_SKIP() << "network namespaces not permitted here: " << run.err;
        if (c.ends == Ends::through || (c.ends == Ends::fullOrThrough && run.exitCode == 0)) {
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        std::istringstream lines(run.err);
        int said = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("zeruv-run: ")) {
                ++said;
                EXPECT_TRUE(line.starts_with("zeruv-run: the disk is full") ||
                            line.find(": the disk is full (error 112)") != std::string::npos)
                    << line;
            }
        EXPECT_GE(said, 1) << run.err;
        EXPECT_EQ(run.out.find("Installed:"), std::string::npos) << run.out;
    }
}

// The TIFF file a fax job's driver writes into the fax work folder
// ("<job time>_<job id>"); empty when there is none.
std::string FaxTiffIn(const std::filesystem::path& faxFolder) {
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(faxFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find('_') != std::string::npos && name.find_first_not_of("0123456789_") == std::string::npos)
            return name;
    }
    return {};
}

// A fax of six pages to the queue, whose address book's user sends it to
// one number; the print is killed with SIGKILL once its driver has begun the
// job's TIFF file, which it leaves behind.
void KillAFaxPrintMidJob(const std::string& faxQueue, const std::filesystem::path& faxFolder) {
    const std::filesystem::path script = platform::TestUserScriptPath(u"FaxContacts.exe");
    std::filesystem::create_directories(script.parent_path());
    std::ofstream(script) << "dialog\ntype " << IDC_FAX_NUMBER_BOX << " 5551234\nclick " << IDC_SEND << "\n";
    platform_testing::ExplorerProcess shell;
    std::vector<std::string> args{"-p", faxQueue};
    for (int page = 1; page <= 6; ++page) {
        const std::filesystem::path image = platform::MachineRoot() / ("fax-page-" + std::to_string(page) + ".pgm");
        std::ofstream(image, std::ios::binary) << "P5\n400 600\n255\n"
                                               << std::string(400 * 600, static_cast<char>(page * 30));
        args.push_back(image.string());
    }
    const pid_t print = platform_testing::StartBuiltProgram("zeruv-print", args);
    ASSERT_GT(print, 0);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (FaxTiffIn(faxFolder).empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(print, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(print, &status, 0), print);
    std::filesystem::remove(script);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the fax print ended before it was killed";
    ASSERT_NE(FaxTiffIn(faxFolder), "");
}

// Delete all from the uninstall entry, as a user does, after the main job
// installed once and after it installed twice, each step a run of the main
// command: the machine holds nothing of the product but what is left by
// design (each with its reason), and nothing left names the product. A fax
// print killed mid-job leaves its files in the fax work folder: they go, and
// a file the user kept there before the package came stays.
TEST(MainJobRoundTrip, DeleteAllLeavesOnlyWhatIsLeftByDesign) {
    platform_testing::TempMachine machine;
    const std::string bin = platform_testing::BuildBinDir().string();
    char appData[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
    const std::filesystem::path faxFolder =
        platform::HostPath(platform::ToUtf16(std::string(appData) + "\\DUREVE\\Fax"));
    std::filesystem::create_directories(faxFolder);
    std::ofstream(faxFolder / "57INFO.txt") << "the user's own";
    for (int installs = 1; installs <= 2; ++installs) {
        SCOPED_TRACE(installs);
        for (int run = 0; run < installs; ++run) {
            const platform_testing::ProgramRun install = platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin});
            ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
            // A second run says what the first one left before numbering past it.
            const std::string left = "An earlier run left: queue \"CORVANE HALVEST trivex 7306MF Series ";
            EXPECT_EQ(install.out.find(left + "0000\""), run == 0 ? std::string::npos : install.out.find(left))
                << install.out;
            EXPECT_EQ(install.out.find(left + "Fax 0000\"") != std::string::npos, run == 1) << install.out;
        }
        if (installs == 1)
            ASSERT_NO_FATAL_FAILURE(KillAFaxPrintMidJob("CORVANE HALVEST trivex 7306MF Series Fax 0000", faxFolder));
        const platform_testing::ProgramRun uninstall =
            platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin, "--uninstall"});
        ASSERT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
        EXPECT_EQ(uninstall.err, "");
        std::vector<std::string> faxFiles;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(faxFolder))
            faxFiles.push_back(entry.path().filename().string());
        EXPECT_EQ(faxFiles, std::vector<std::string>{"57INFO.txt"});
        const std::vector<std::string> left = LeftoverLines(uninstall.out);
        EXPECT_FALSE(left.empty()) << uninstall.out;
        for (const std::string& line : left) {
            EXPECT_NE(line.find(" (by design: "), std::string::npos) << line;
            const std::u16string folded = platform::FoldCase(platform::ToUtf16(line.substr(0, line.find(" (by design: "))));
            for (const char16_t* name : {u"CORVANE", u"ZQT40", u"7306", u"DUREVE"})
                EXPECT_EQ(folded.find(name), std::u16string::npos) << line;
        }
        EXPECT_EQ(StringValue(kEntry, u"UninstallString"), u"");
    }
}

} // namespace
