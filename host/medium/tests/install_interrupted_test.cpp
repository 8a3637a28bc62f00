// Installs from the main job's medium that do not end: the disk fills up, or
// the install worker is killed. Either way the machine keeps nothing of the
// product that the uninstall entry cannot take off. And the fax part of an
// install: a USB fax device plugged in or not, a fax driver package refused.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer_medium.h"
#include "machine_leftovers.h"
#include "package_uninstall.h"
#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/small_disk.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinterQueue[] = u"CORVANE HALVEST trivex 7306MF Series 0000";
constexpr char16_t kFaxDriverKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\"
    u"CORVANE HALVEST trivex 7306MF Series Fax";

constexpr SYSTEMTIME kStart{2026, 12, 3, 16, 9, 0, 0, 0};

// A test machine whose drives lie on a small disk of `bytes`, holding the
// folders every Windows machine has (the user's temporary folder among them).
class MachineOnSmallDisk {
  public:
    explicit MachineOnSmallDisk(std::uintmax_t bytes) {
        const fs::path drives = machine_.root() / "fs", standard = machine_.root() / "standard";
        platform::DriveRoot('C'); // a new machine lays its standard folders
        std::error_code ec;
        fs::rename(drives, standard, ec);
        disk_ = std::make_unique<platform_testing::SmallDisk>(drives, bytes);
        if (disk_->mounted())
            fs::copy(standard, drives, fs::copy_options::recursive, ec);
        fs::remove_all(standard, ec);
        platform::UseVirtualClock(kStart);
    }
    bool mounted() const { return disk_->mounted(); }

  private:
    platform_testing::TempMachine machine_;
    std::unique_ptr<platform_testing::SmallDisk> disk_;
};

// What the machine holds of the product against the kept machine: every
// difference that is not left by design.
void ExpectNothingOfTheProduct() {
    std::vector<zeruv_run::Leftover> leftovers;
    std::string error;
    ASSERT_TRUE(zeruv_run::MachineLeftovers(leftovers, error)) << error;
    for (const zeruv_run::Leftover& left : leftovers)
        if (left.reason.empty())
            ADD_FAILURE() << left.kind << ": " << left.difference;
}

bool KeyExists(const char16_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool QueueExists(const char16_t* name) {
    HANDLE queue = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(name), &queue, nullptr))
        return false;
    ClosePrinter(queue);
    return true;
}

// The file the queue's driver renders with, as the spooler names it.
std::u16string DriverPathOf(const char16_t* queueName) {
    HANDLE queue = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(queueName), &queue, nullptr))
        return {};
    DWORD needed = 0;
    GetPrinterDriverW(queue, nullptr, 2, nullptr, 0, &needed);
    std::vector<std::uint64_t> block(needed / 8 + 1);
    const bool read =
        GetPrinterDriverW(queue, nullptr, 2, reinterpret_cast<LPBYTE>(block.data()), needed, &needed);
    ClosePrinter(queue);
    return read ? std::u16string(reinterpret_cast<const DRIVER_INFO_2W*>(block.data())->pDriverPath) : u"";
}

const std::string kDiskFull =
    "zeruv-run: the disk is full: the installation stopped and took back what it had copied\n";

// The disk fills up after the install copied its files: while the driver
// package goes into the driver store, while the printer driver is added,
// and later. Each time the install says so and takes back everything it
// made, so the machine is the one it was before.
TEST(FullDiskAfterTheCopy, TakesBackEverythingTheInstallMade) {
    const std::string bin = platform_testing::BuildBinDir().string();
    const std::uintmax_t medium = zeruv_run::MediumBytes(bin);
    // Room beyond the medium, in sixteenths of it: the copy takes about
    // 18, the whole install about 25.
    for (const std::uintmax_t sixteenths : {19u, 22u, 24u}) {
        SCOPED_TRACE(sixteenths);
        MachineOnSmallDisk machine(medium + medium * sixteenths / 16);
        if (!machine.mounted())
            GTEST_SKIP() << "no rights to mount a small disk here";
        const platform_testing::ProgramRun run =
            platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_EQ(run.err, kDiskFull);
        ExpectNothingOfTheProduct();
    }
}

// The machine's differences from the fresh machine, as lines.
std::vector<std::string> Differences() {
    std::vector<zeruv_run::Leftover> leftovers;
    std::string error;
    EXPECT_TRUE(zeruv_run::MachineLeftovers(leftovers, error)) << error;
    std::vector<std::string> lines;
    for (const zeruv_run::Leftover& left : leftovers)
        lines.push_back(left.difference);
    return lines;
}

// Waits, without any clock, until `reached` says the install got there or
// the install is over; false when it never got there.
bool InstallReaches(const std::function<bool()>& reached) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!reached()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        sched_yield();
    }
    return true;
}

// The package's INF is in its driver-store folder: the package's files are
// being copied there, or are there.
bool DriverStoreHolds(const std::string& inf) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(
             platform::HostPath(u"C:\\Windows\\System32\\DriverStore\\FileRepository"), ec))
        if (entry.path().filename().string().starts_with(inf + "_") && fs::exists(entry.path() / inf, ec))
            return true;
    return false;
}

bool DriverStoreHoldsThePackage() { return DriverStoreHolds("7306prn.inf"); }

// Sends `signal` to the running install workers; whether there was one.
bool SignalInstallWorkers(int signal) {
    bool sent = false;
    // The wizard installs in its own process: the installer is the worker.
    for (DWORD worker : platform_testing::RunningProcesses(u"SetupX64.exe"))
        sent |= ::kill(static_cast<pid_t>(worker), signal) == 0;
    return sent;
}

// The file's identity on its disk: a copy that replaces it gives a new one.
ino_t FileIdentity(const fs::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Fills the disk of `folder` up to the last few blocks.
void FillDisk(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    const std::string block(64 * 1024, 'x');
    std::error_code ec;
    while (fs::space(file.parent_path(), ec).available >= block.size() &&
           out.write(block.data(), block.size()))
        out.flush();
}

// A second install that finds the disk full leaves the first one as it was,
// working: its queue keeps its driver and the driver's files, its uninstall
// entry stays, and what the second one made is gone. The disk fills during
// the copy, or after it: while the driver package goes into the driver store
// again (the test fills the disk then, with the worker held).
TEST(FullDiskAfterTheCopy, AnEarlierInstallStaysWorking) {
    const std::string bin = platform_testing::BuildBinDir().string();
    const std::uintmax_t medium = zeruv_run::MediumBytes(bin);
    for (const bool duringTheCopy : {true, false}) {
        SCOPED_TRACE(duringTheCopy ? "full during the copy" : "full in the driver store");
        MachineOnSmallDisk machine(medium * 5);
        if (!machine.mounted())
            GTEST_SKIP() << "no rights to mount a small disk here";
        const platform_testing::ProgramRun first =
            platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin});
        ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
        const std::u16string driver = DriverPathOf(kPrinterQueue);
        ASSERT_FALSE(driver.empty());
        const std::uintmax_t driverBytes = fs::file_size(platform::HostPath(driver));
        const std::vector<std::string> installed = Differences();

        const fs::path filler = platform::HostPath(u"C:\\filler.bin");
        std::error_code ec;
        if (duringTheCopy) {
            std::ofstream out(filler, std::ios::binary);
            const std::string block(1 << 20, 'x');
            while (fs::space(filler.parent_path(), ec).available > medium / 2 &&
                   out.write(block.data(), block.size()))
                out.flush();
            out.close();
            const platform_testing::ProgramRun second =
                platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin});
            EXPECT_EQ(second.exitCode, 1) << second.out << second.err;
            EXPECT_EQ(second.err, kDiskFull);
        } else {
            fs::path storeInf;
            for (const auto& entry : fs::directory_iterator(
                     platform::HostPath(u"C:\\Windows\\System32\\DriverStore\\FileRepository"), ec))
                if (entry.path().filename().string().starts_with("7306prn.inf_"))
                    storeInf = entry.path() / "7306prn.inf";
            const ino_t before = FileIdentity(storeInf);
            ASSERT_NE(before, 0u);
            const pid_t run = platform_testing::StartBuiltProgram("zeruv-run", {bin});
            ASSERT_GT(run, 0);
            bool held = false;
            ASSERT_TRUE(InstallReaches([&] {
                const ino_t now = FileIdentity(storeInf);
                return now != 0 && now != before && (held = SignalInstallWorkers(SIGSTOP), true);
            }));
            ASSERT_TRUE(held) << "the install had ended before the disk could be filled";
            FillDisk(filler);
            SignalInstallWorkers(SIGCONT);
            EXPECT_EQ(platform_testing::FinishBuiltProgram(run), 1);
        }
        fs::remove(filler, ec);
        const std::vector<std::string> now = Differences();
        for (const std::string& line : now)
            if (std::find(installed.begin(), installed.end(), line) == installed.end())
                ADD_FAILURE() << "the second install left: " << line;
        for (const std::string& line : installed)
            if (std::find(now.begin(), now.end(), line) == now.end())
                ADD_FAILURE() << "the second install took away: " << line;
        EXPECT_EQ(DriverPathOf(kPrinterQueue), driver);
        EXPECT_EQ(fs::file_size(platform::HostPath(driver), ec), driverBytes);
    }
}

// The install worker killed at a point of its work, as the machine shows
// it, while the main command's connection to the machine's database is
// open: every write the worker committed stays (the uninstall entry among
// them, written before any file lands in the system's folders), and the
// main command's uninstall, as a user runs it, leaves nothing of the product
// but what is left by design.
TEST(KilledInstall, TheMainCommandsUninstallLeavesOnlyWhatIsLeftByDesign) {
    const std::string bin = platform_testing::BuildBinDir().string();
    const struct {
        const char* point;
        std::function<bool()> reached;
    } points[] = {
        {"during the copy",
         [] { return fs::exists(platform::HostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\PrintRender.dll")); }},
        {"after the copy",
         [] {
             return fs::exists(
                 platform::HostPath(u"C:\\Program Files\\Corvane\\ZQT40\\Driver\\x64\\7306prn.inf"));
         }},
        {"in the driver store", DriverStoreHoldsThePackage},
        {"after the printer queue", [] { return QueueExists(kPrinterQueue); }},
        {"in the fax install", [] { return KeyExists(kFaxDriverKey); }},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(point.point);
        platform_testing::TempMachine machine;
        platform::UseVirtualClock(kStart);
        const pid_t run = platform_testing::StartBuiltProgram("zeruv-run", {bin});
        ASSERT_GT(run, 0);
        bool killed = false;
        ASSERT_TRUE(InstallReaches([&] {
            if (!point.reached())
                return false;
            killed = SignalInstallWorkers(SIGKILL);
            return true;
        }));
        EXPECT_EQ(platform_testing::FinishBuiltProgram(run), 1);
        if (!killed)
            ADD_FAILURE() << "the install had ended before it could be killed";
        const platform_testing::ProgramRun uninstall =
            platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin, "--uninstall"});
        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
        EXPECT_NE(uninstall.out.find("uninstalled; nothing left but what stays by design"), std::string::npos)
            << uninstall.out << uninstall.err;
    }
}

} // namespace

namespace {

// A device's instance id, description and configuration flags.
struct DeviceState {
    std::u16string instanceId, description;
    DWORD configFlags = 0;
};

std::vector<DeviceState> UsbPrintDevices() {
    std::vector<DeviceState> devices;
    HDEVINFO list = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, u"USBPRINT", nullptr, 0);
    if (list == INVALID_HANDLE_VALUE)
        return devices;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(list, index, &device); ++index) {
        WCHAR id[512] = {}, description[256] = {};
        DWORD flags = 0;
        SetupDiGetDeviceInstanceIdW(list, &device, id, 511, nullptr);
        SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_DEVICEDESC, nullptr,
                                          reinterpret_cast<BYTE*>(description),
                                          sizeof description - sizeof(WCHAR), nullptr);
        SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_CONFIGFLAGS, nullptr,
                                          reinterpret_cast<BYTE*>(&flags), sizeof flags, nullptr);
        devices.push_back({id, description, flags});
    }
    SetupDiDestroyDeviceInfoList(list);
    return devices;
}

// The printer's fax function, as Plug and Play names it from its device id:
// the model "7306MF_FAX" with the checksum 4B2F.
platform::DeviceDefinition FaxFunctionOfThePrinter() {
    platform::DeviceDefinition fax;
    fax.instanceId = u"USBPRINT\\CORVANE7306MF_FAX\\7&2A5C1F8&0&USB002";
    fax.hardwareIds = {u"USBPRINT\\CORVANE7306MF_FAX4B2F", u"CORVANE7306MF_FAX4B2F"};
    fax.compatibleIds = {u"USBPRINT\\CORVANE7306MF_FAX", u"GenPrintQueue"};
    fax.classGuid = GUID_DEVCLASS_PRINTER;
    fax.className = u"Printer";
    fax.description = u"CORVANE 7306MF_FAX";
    fax.manufacturer = u"CORVANE";
    return fax;
}

const DeviceState* Find(const std::vector<DeviceState>& devices, const std::u16string& instanceId) {
    for (const DeviceState& device : devices)
        if (platform::EqualsNoCase(device.instanceId, instanceId))
            return &device;
    return nullptr;
}

// The fax part of a USB install from the medium, with the printer's fax
// device plugged in and with it unplugged. Plugged in, the fax device gets
// the fax driver from the shipped fax package. Unplugged, it is flagged for
// reinstall with the configuration's device flag followed by "_Fax", which
// names the fax device (USBPRINT\<maker><model>_FAX\...) and not the
// printer. Delete all then leaves nothing of the product (it takes the USB
// printing devices off as well; Windows finds them again when plugged).
TEST(UsbFaxPart, TheFaxDeviceGetsItsDriverOrIsFlaggedForReinstall) {
    const std::u16string faxDriver = u"CORVANE HALVEST trivex 7306MF Series Fax";
    for (const bool plugged : {true, false}) {
        SCOPED_TRACE(plugged ? "fax device plugged in" : "fax device unplugged");
        platform_testing::TempMachine machine;
        platform::UseVirtualClock(kStart);
        ASSERT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_EQ(platform_testing::PlugUsbPrinter(
                      {u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1, u"4B2E"}),
                  static_cast<DWORD>(ERROR_SUCCESS));
        const platform::DeviceDefinition fax = FaxFunctionOfThePrinter();
        ASSERT_EQ(platform::PlugDevice(fax), static_cast<DWORD>(ERROR_SUCCESS));
        if (!plugged)
            ASSERT_EQ(platform::UnplugDevice(fax.instanceId), static_cast<DWORD>(ERROR_SUCCESS));
        zeruv_run::InstalledQueues queues;
        std::string error;
        ASSERT_TRUE(
            zeruv_run::InstallPackage(platform_testing::BuildBinDir(), u"English", u"", queues, error))
            << error;

        const std::vector<DeviceState> installed = UsbPrintDevices();
        const DeviceState* faxDevice = Find(installed, fax.instanceId);
        ASSERT_NE(faxDevice, nullptr);
        if (plugged) {
            EXPECT_EQ(faxDevice->description, faxDriver);
            EXPECT_EQ(faxDevice->configFlags & CONFIGFLAG_REINSTALL, 0u);
        } else {
            EXPECT_EQ(faxDevice->configFlags & CONFIGFLAG_REINSTALL,
                      static_cast<DWORD>(CONFIGFLAG_REINSTALL));
        }

        ASSERT_TRUE(zeruv_run::UninstallPackage(error)) << error;
        for (const DeviceState& device : UsbPrintDevices())
            EXPECT_NE(device.description, faxDriver) << "a device is still bound to the deleted fax driver";
        std::vector<zeruv_run::Leftover> leftovers;
        ASSERT_TRUE(zeruv_run::MachineLeftovers(leftovers, error)) << error;
        for (const zeruv_run::Leftover& left : leftovers)
            if (left.reason.empty() && !left.difference.starts_with("removed "))
                ADD_FAILURE() << left.kind << ": " << left.difference;
    }
}

// A USB install after the main command's run, as a user makes it: the
// printer and its fax function plugged in, the medium's command-line install
// (Install.exe --usb), the test page printed. The main command's uninstall
// then ends with exit code 0 and says nothing is left of the product: the
// devices the uninstall gives their own descriptions back are as the
// plugging made them, the other program's change.
TEST(UsbInstallAfterTheMainCommand, TheUninstallLeavesNothingOfTheProduct) {
    platform_testing::TempMachine machine;
    const std::string bin = platform_testing::BuildBinDir().string();
    const platform_testing::ProgramRun run = platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin});
    if (run.err.find("cannot make a network of its own") != std::string::npos)
        GTEST_SKIP() << "network namespaces not permitted here: " << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_EQ(platform_testing::PlugUsbPrinter({u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1, u"4B2E"}),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(platform::PlugDevice(FaxFunctionOfThePrinter()), static_cast<DWORD>(ERROR_SUCCESS));
    zeruv_run::InstalledQueues queues;
    std::string error;
    ASSERT_TRUE(zeruv_run::InstallPackage(bin, u"English", u"", queues, error)) << error;
    const platform_testing::ProgramRun print = platform_testing::RunBuiltProgramCapturing(
        "zeruv-print", {"-p", "CORVANE HALVEST trivex 7306MF Series", "--test-page"});
    EXPECT_EQ(print.exitCode, 0) << print.out << print.err;
    const platform_testing::ProgramRun uninstall =
        platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin, "--uninstall"});
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
    EXPECT_EQ(uninstall.err, "");
    EXPECT_EQ(uninstall.out.find("(not by design)"), std::string::npos) << uninstall.out;
}

// The build folder as a user's copy of it could be: the fax driver
// package's INF cut short (the copy stopped in its first lines), every other
// file the build's own.
fs::path BuildWithFaxInfCutShort(const fs::path& folder) {
    const fs::path bin = platform_testing::BuildBinDir();
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(bin))
        if (entry.path().filename() != "7306fax.inf")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    std::ifstream in(bin / "7306fax.inf", std::ios::binary);
    std::string inf(100, '\0');
    in.read(inf.data(), static_cast<std::streamsize>(inf.size()));
    std::ofstream(folder / "7306fax.inf", std::ios::binary) << inf.substr(0, static_cast<std::size_t>(in.gcount()));
    return folder;
}

constexpr char16_t kFaxQueue[] = u"CORVANE HALVEST trivex 7306MF Series Fax 0000";

// The fax driver's files anywhere in the driver folder (its library, its
// plug-in, its programs, tiffLib.dll, its configuration, the language
// libraries), by name.
std::vector<std::string> FaxFilesInTheDriverFolder() {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(platform::HostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64"), ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.starts_with("fax") || name.starts_with("7306fax") || name == "tifflib.dll")
            found.push_back(it->path().filename().string());
    }
    return found;
}

// Whether a queue prints with the fax driver.
bool AnyFaxQueue() { return !zeruv_run::QueuesOfDrivers({u"CORVANE HALVEST trivex 7306MF Series Fax"}).empty(); }

// The medium's fax driver package refused: the command-line install of a
// network printer, and of a USB printer plugged in with its fax function,
// installs the printer, which prints, and says in words that the fax was not
// installed, with exit code 3; no fax queue is left without its package, no
// port for one. The uninstall then leaves only what stays by design.
TEST(RefusedFaxPackage, TheCommandLineInstallSaysSoAndKeepsThePrinter) {
    for (const bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB printer with its fax" : "network printer");
        platform_testing::TempMachine machine;
        platform::UseVirtualClock(kStart);
        const fs::path bin = BuildWithFaxInfCutShort(machine.root() / "user's copy");
        std::u16string printerQueue = kPrinterQueue;
        if (usb) {
            ASSERT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
            ASSERT_EQ(platform_testing::PlugUsbPrinter({u"VID_2F6A&PID_7306", u"A1", u"CORVANE", u"7306MF", 1, u"4B2E"}),
                      static_cast<DWORD>(ERROR_SUCCESS));
            ASSERT_EQ(platform::PlugDevice(FaxFunctionOfThePrinter()), static_cast<DWORD>(ERROR_SUCCESS));
            printerQueue = u"CORVANE HALVEST trivex 7306MF Series"; // Plug and Play names it after its driver
        }
        zeruv_run::InstalledQueues queues;
        std::string error;
        EXPECT_FALSE(zeruv_run::InstallPackage(bin, u"English", usb ? u"" : u"127.0.0.1", queues, error));
        EXPECT_EQ(error, "the installation ended with exit code 3: the fax function was not installed: the driver "
                         "package's INF file cannot be read (error 0xE0000100); the printer was installed");
        EXPECT_FALSE(AnyFaxQueue());
        EXPECT_FALSE(DriverStoreHolds("7306fax.inf"));
        EXPECT_EQ(FaxFilesInTheDriverFolder(), std::vector<std::string>{});
        const platform_testing::ProgramRun print = platform_testing::RunBuiltProgramCapturing(
            "zeruv-print", {"-p", platform::ToUtf8(printerQueue), "--test-page"});
        EXPECT_EQ(print.exitCode, 0) << print.out << print.err;
        if (usb)
            continue; // the plugged devices go with the product, as UsbFaxPart shows
        HKEY key = nullptr;
        EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                                u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZE-RUV 7306 Port Monitor\\"
                                u"Ports\\IPP_127.0.0.1_2",
                                0, KEY_READ, &key),
                  ERROR_SUCCESS)
            << "a port for the fax queue never made";
        ASSERT_TRUE(zeruv_run::UninstallPackage(error)) << error;
        ExpectNothingOfTheProduct();
    }
}

// The same refused package under the main command, in a process of its own:
// the install walks to its finish page, but the run says that the fax
// function was not installed and ends with exit code 1; the printer stays.
TEST(RefusedFaxPackage, TheMainCommandSaysSo) {
    platform_testing::TempMachine machine;
    const fs::path bin = BuildWithFaxInfCutShort(machine.root() / "user's copy");
    const platform_testing::ProgramRun run = platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin.string()});
    if (run.err.find("cannot make a network of its own") != std::string::npos)
        GTEST_SKIP() << "network namespaces not permitted here: " << run.err;
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("zeruv-run: the fax function was not installed: the install made no fax queue \"" +
                           platform::ToUtf8(kFaxQueue) + "\"; the printer queue \"" + platform::ToUtf8(kPrinterQueue) +
                           "\" was installed\n"),
              std::string::npos)
        << run.out << run.err;
    EXPECT_NE(run.out.find("The install ends on the finish page"), std::string::npos) << run.out;
    EXPECT_FALSE(AnyFaxQueue());
    EXPECT_FALSE(DriverStoreHolds("7306fax.inf"));
    EXPECT_EQ(FaxFilesInTheDriverFolder(), std::vector<std::string>{});
    const platform_testing::ProgramRun print =
        platform_testing::RunBuiltProgramCapturing("zeruv-print", {"-p", platform::ToUtf8(kPrinterQueue), "--test-page"});
    EXPECT_EQ(print.exitCode, 0) << print.out << print.err;
}

} // namespace
