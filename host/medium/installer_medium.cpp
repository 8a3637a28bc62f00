#include "installer_medium.h"

#include "machine_leftovers.h"
#include "program_output_log.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/machine.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/programs.h"
#include "platform_testing/shipped_languages.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/printer_ports.h"
#include "setup_engine/setup_config.h"

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kMedium = kInstallerMedium;

// Built file and its place on the medium. The configuration decides what
// the install copies; a deliverable the build lacks is simply not on the
// medium, and the install passes it over with a trace line.
struct MediumFile {
    const char* built;
    const char16_t* onMedium;
};
constexpr MediumFile kMediumFiles[] = {
    {"SetupCFG.xml", u"SetupCFG.xml"},
    {"zeruv-install", u"Install.exe"},
    // The installer programs: the launcher, the two install builds and the
    // uninstaller under the name the configuration's uisexe gives it, which
    // the install copies into the uninstaller folder.
    {"Autorun.exe", u"Autorun.exe"},
    {"SetupX64.exe", u"SetupX64.exe"},
    {"Setup.exe", u"Setup.exe"},
    {"Uninstaller.exe", u"Uninstaller_x64.exe"},
    {"Bmprcx64.dll", u"Bmprcx64.dll"},
    {"7306prn.inf", u"Driver\\x64\\7306prn.inf"},
    {"7306fax.inf", u"Driver\\x64\\7306fax.inf"},
    {"PrintRender.so", u"Driver\\x64\\PrintRender.dll"},
    {"PrintProps.so", u"Driver\\x64\\PrintProps.dll"},
    {"FaxRender.so", u"Driver\\x64\\FaxRender.dll"},
    {"FaxProps.so", u"Driver\\x64\\FaxProps.dll"},
    {"tiffLib.so", u"Driver\\x64\\tiffLib.dll"},
    {"FaxPropscfg.xml", u"Driver\\x64\\FaxPropscfg.xml"},
    {"FaxContacts", u"Driver\\x64\\FaxContacts.exe"},
    {"Flipsheet", u"Driver\\x64\\Flipsheet.exe"},
    {"FaxWatch", u"Driver\\x64\\FaxWatch.exe"},
    // The machine's own port monitor and driver-package libraries play the
    // ones the package ships beside its drivers.
    {"ipp_port_monitor.so", u"Driver\\x64\\7306tcpmon.dll"},
    {"driver_package_library.so", u"DIFx\\x64\\difxapi.dll"},
};
// Build folders of the language libraries (and the bitmap library) that the
// configuration names by their Windows names.
constexpr const char* kLanguageFolders[] = {"printprops", "faxcomn", "faxcontacts", "."};

// Folders the configuration copies whole whose contents (help files, the
// scan application) come from outside this build.
constexpr const char16_t* kOutsideFolders[] = {u"Help", u"ScanApp\\x64"};

std::error_code Place(const fs::path& source, const std::u16string& windowsPath) {
    const fs::path target = platform::HostPath(windowsPath);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // An installer of an earlier run may still be ending and hold its file.
    if (!ec)
        platform_testing::CopyOver(source, target, ec);
    return ec;
}

// Why a file could not be put on the medium, in one line.
std::string PlaceError(const std::error_code& placed, const std::string& name) {
    const bool full = platform_testing::OutOfRoom(placed, platform::HostPath(kMedium));
    return (full ? "the disk is full: cannot put " : "cannot put ") + name + " on the installer medium";
}

// A path of the configuration as it lies on this 64-bit medium.
std::u16string ForX64(std::u16string path) {
    for (std::size_t at; (at = path.find(u"%Systembit%")) != std::u16string::npos;)
        path.replace(at, 11, u"x64");
    return path;
}

bool LayLanguageLibraries(const fs::path& bin, std::string& error);
bool LayOutsideStandIns(std::string& error);

} // namespace

bool LayMedium(const fs::path& bin, std::string& error) {
    std::error_code ec;
    for (const MediumFile& file : kMediumFiles) {
        const fs::path source = bin / file.built;
        if (!fs::exists(source, ec))
            continue;
        if (const std::error_code placed = Place(source, std::u16string(kMedium) + u"\\" + file.onMedium)) {
            error = PlaceError(placed, file.built);
            return false;
        }
    }
    for (const char16_t* folder : kOutsideFolders)
        fs::create_directories(platform::HostPath(std::u16string(kMedium) + u"\\" + folder), ec);
    // The language libraries as the medium's configuration names them.
    if (!LoadSetupConfigFrom(std::u16string(kMedium) + u"\\SetupCFG.xml")) {
        error = "the installer configuration does not load";
        return false;
    }
    return LayLanguageLibraries(bin, error) && LayOutsideStandIns(error);
}

std::uintmax_t MediumBytes(const fs::path& bin) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (const MediumFile& file : kMediumFiles)
        if (const std::uintmax_t size = fs::file_size(bin / file.built, ec); !ec)
            bytes += size;
    // The language libraries the configuration may name: every one built.
    for (const char* folder : kLanguageFolders)
        for (const auto& entry : fs::directory_iterator(bin / folder, ec))
            if (entry.path().extension() == ".dll" && entry.is_regular_file(ec))
                bytes += entry.file_size(ec);
    return bytes;
}

namespace {

// The language libraries: every file the configuration's file lists name
// (the files the install copies, the installer's own language libraries)
// that the build has in a language folder, at the place the list names.
bool LayLanguageLibraries(const fs::path& bin, std::string& error) {
    ConfigEntryList named, list;
    for (const char16_t* path : {u"/SERTUP_INFO/COPYFILES/sourcefile", u"/SERTUP_INFO/DLL_SETUP/source_dll",
                                 u"/SERTUP_INFO/DLL_UNSETUP/source_dll"}) {
        list.clear();
        XmlSelectList(path, "ID", list);
        named.insert(named.end(), list.begin(), list.end());
    }
    std::error_code ec;
    for (const ConfigEntry& entry : named) {
        const std::u16string onMedium = ForX64(entry.text);
        const std::string name = platform::ToUtf8(onMedium.substr(onMedium.find_last_of(u'\\') + 1));
        const std::u16string target = std::u16string(kMedium) + u"\\" + onMedium;
        for (const char* folder : kLanguageFolders) {
            const fs::path source = bin / folder / name;
            if (!fs::is_regular_file(source, ec))
                continue;
            if (const std::error_code placed = Place(source, target)) {
                error = PlaceError(placed, name);
                return false;
            }
            break;
        }
    }
    return true;
}

// Writes `bytes` at the medium's `path`; false with one line in `error`.
bool PutOnMedium(const std::u16string& path, const std::string& bytes, std::string& error) {
    const fs::path target = platform::HostPath(std::u16string(kMedium) + u"\\" + path);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary);
    if (out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush())
        return true;
    error = PlaceError(std::make_error_code(std::errc::io_error), platform::ToUtf8(path));
    return false;
}

// The licence texts and the scanner's driver come with the printer's
// software from outside this build, like its help: the medium carries a
// stand-in in their places, so the licence opens and the installer finds
// the scanner's INF it checks for before it installs (the install itself
// passes the scanner package over: it is not among the files it copies).
bool LayOutsideStandIns(std::string& error) {
    const std::u16string text = u"Licence agreement\r\n\r\nThe licence agreement of the printer's software comes "
                                u"from outside this build; this text stands in for it.";
    // UTF-16LE after its mark, as the texts are.
    std::string licence = "\xFF\xFE";
    for (char16_t c : text) {
        licence += static_cast<char>(c & 0xFF);
        licence += static_cast<char>(c >> 8);
    }
    ConfigEntryList texts, infs;
    XmlSelectList(u"/SERTUP_INFO/LICENCE/source_txt", "ID", texts);
    for (const ConfigEntry& entry : texts)
        if (!PutOnMedium(entry.text, licence, error))
            return false;
    XmlSelectList(u"/SERTUP_INFO/SCINF/InfPath", "ID", infs);
    for (const ConfigEntry& entry : infs) {
        if (!PutOnMedium(ForX64(entry.text), "; The scanner's driver comes from outside this build; this file stands in for it.\r\n"
                              "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Image\r\n",
                         error))
            return false;
    }
    return true;
}

// A new machine is a Windows of the install's language, as its user in the
// language's country has it (English for a word the package does not ship).
bool UseWindowsOfInstallLanguage(const std::u16string& language) {
    platform::MachineSettings settings = platform::GetMachineSettings();
    for (const platform_testing::ShippedLanguage& shipped : platform_testing::kShippedLanguages)
        if (shipped.word == language)
            platform::UseWindowsOfLanguage(settings, shipped.windowsLanguage);
    return platform::SetMachineSettings(settings);
}

// A machine the baseline has not been laid into yet has no uninstall list.
bool IsBaselineLaid() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::u16string ConfigValue(std::u16string_view path, std::u16string_view selector) {
    WCHAR text[kConfigTextChars] = {};
    XmlGetTextByAttr(path, selector, text);
    return text;
}

// The log of what the command-line install writes, in the machine folder.
constexpr char kInstallerOutput[] = "install-output.txt";

int RunInstaller(const std::u16string& language, const std::u16string& queue, const std::u16string& address) {
    std::u16string line = u"\"" + std::u16string(kMedium) + u"\\Install.exe\" --language \"" + language + u"\" " +
                          (address.empty() ? std::u16string(u"--usb") : u"--net \"" + queue + u"\" " + address);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const ProgramOutputLog log(kInstallerOutput);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(code);
}

// The command-line install's last line of its own words ("zeruv-install:
// why"), without the program's name; empty when it wrote none.
std::string InstallerSaid() {
    constexpr std::string_view kOwn = "zeruv-install: ";
    std::ifstream in(platform::MachineRoot() / kInstallerOutput);
    std::string said;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(kOwn))
            said = line.substr(kOwn.size());
    return said;
}

bool QueueExists(const std::u16string& name) {
    HANDLE queue = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &queue, nullptr))
        return false;
    ClosePrinter(queue);
    return true;
}

// The links in the package's Start-menu group: the machine's common
// programs folder, the configuration's first folder, the model's name.
std::vector<std::u16string> StartMenuLinks(const std::u16string& model) {
    WCHAR programs[MAX_PATH] = {};
    DWORD size = sizeof programs - sizeof(WCHAR);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                      0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    const LONG read = RegQueryValueExW(key, u"Common Programs", nullptr, nullptr, reinterpret_cast<LPBYTE>(programs),
                                       &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS)
        return {};
    WCHAR firstDir[kConfigTextChars] = {};
    XmlGetText(u"/SERTUP_INFO/CreateFolder/Folder/Dir", firstDir);
    const std::u16string group = std::u16string(programs) + u"\\" + firstDir + u"\\" + model;
    std::vector<std::u16string> links;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((group + u"\\*.lnk").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return {};
    do
        links.push_back(group + u"\\" + found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(links.begin(), links.end());
    return links;
}

} // namespace

bool PrepareInstall(const fs::path& bin, const std::u16string& language, InstalledQueues& queues,
                    std::string& error) {
    // The medium's word is checked first: a word it lacks makes no machine
    // (a later run's word then chooses its Windows).
    if (!LayMedium(bin, error))
        return false;
    if (!LoadSetupConfigFrom(std::u16string(kMedium) + u"\\SetupCFG.xml")) {
        error = "the installer configuration does not load";
        return false;
    }
    if (ConfigValue(u"/SERTUP_INFO/DLL_SETUP/source_dll", language).empty()) {
        error = "the installer has no language " + platform::ToUtf8(language) + " (words as in SetupCFG.xml's DLL_SETUP)";
        return false;
    }
    if (!IsBaselineLaid()) {
        if (!UseWindowsOfInstallLanguage(language)) {
            error = "cannot set the machine's language (machine.conf cannot be written)";
            return false;
        }
        if (DWORD rc = platform_testing::LayBaselineWindows()) {
            error = "cannot lay Windows into the machine (error " + std::to_string(rc) + ")";
            return false;
        }
    }
    platform_testing::InstallSpoolerLibrary(bin);
    // The machine as it was before the package first came: what an
    // uninstall must bring it back to.
    if (!KeepFreshMachine(error))
        return false;
    const std::u16string model = MediumModel();
    queues.earlier = QueuesOfDrivers({ConfigValue(u"/SERTUP_INFO/PriName/PriModel", model),
                                      ConfigValue(u"/SERTUP_INFO/FaxName/FaxModel", model)});
    // The queue name the wizard gives the printer, and the fax queue the
    // install names after it.
    int counter = 0;
    queues.printer = GetUniquePrinterName(ConfigValue(u"/SERTUP_INFO/PriName/PriModel", model), counter);
    const std::u16string_view tail = std::u16string_view(queues.printer).substr(queues.printer.size() - 5);
    queues.fax = ConfigValue(u"/SERTUP_INFO/FaxName/FaxModel", model) + std::u16string(tail);
    return true;
}

std::vector<std::u16string> QueuesOfDrivers(const std::vector<std::u16string>& drivers) {
    std::vector<std::u16string> names;
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed,
                       &count))
        return names;
    for (DWORD i = 0; i < count; ++i) {
        const PRINTER_INFO_2W& queue = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())[i];
        if (queue.pDriverName && std::find(drivers.begin(), drivers.end(), queue.pDriverName) != drivers.end())
            names.emplace_back(queue.pPrinterName);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::u16string MediumModel() {
    WCHAR model[kConfigTextChars] = {};
    XmlGetText(u"/SERTUP_INFO/MODEL/Model_Info", model);
    return model;
}

void NoteStartMenuLinks(InstalledQueues& queues) { queues.startMenuLinks = StartMenuLinks(MediumModel()); }

bool InstallPackage(const fs::path& bin, const std::u16string& language, const std::u16string& address,
                    InstalledQueues& queues, std::string& error) {
    if (!PrepareInstall(bin, language, queues, error))
        return false;
    const int code = RunInstaller(language, queues.printer, address);
    if (code == ERROR_DISK_FULL) {
        error = kDiskFullInstall;
        return false;
    }
    if (code != 0) {
        const std::string said = InstallerSaid();
        error = "the installation ended with exit code " + std::to_string(code) + (said.empty() ? "" : ": " + said);
        return false;
    }
    NoteStartMenuLinks(queues);
    return true;
}

bool FaxFunctionInstalled(const InstalledQueues& queues, std::string& error) {
    if (QueueExists(queues.fax))
        return true;
    error = "the fax function was not installed: the install made no fax queue \"" + platform::ToUtf8(queues.fax) +
            "\"" +
            (QueueExists(queues.printer) ? "; the printer queue \"" + platform::ToUtf8(queues.printer) + "\" was installed"
                                         : std::string());
    return false;
}

} // namespace zeruv_run
