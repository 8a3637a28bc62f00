// Scanner packages, the scan application's desktop shortcut, the push-scan
// monitor and the TWAIN files.
#include <algorithm>

#include "system/file_checks.h"
#include "system/install_support.h"
#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/driver_packages.h"
#include "setup_engine/file_copy.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/uninstall_steps.h"
#include "setup_engine/usb_printers.h"

namespace {

// SCINF/InfPath without repeated texts, in document order.
ConfigEntryList ScannerInfs() {
    ConfigEntryList list, unique;
    XmlGetElementList(u"/SERTUP_INFO/SCINF/InfPath", "ID", list);
    for (const ConfigEntry& entry : list)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const ConfigEntry& e) { return std::u16string_view(e.text) == entry.text; }))
            unique.push_back(entry);
    return unique;
}

} // namespace

void InstallWorker::InstallScannerPackages() {
    if (!IsMultiFuncModel())
        return;
    const std::u16string folder = InstallFolderOf(context_.programFilesFolder);
    {
        DriverPackageLibrary library(folder, 129);
        if (!library.IsLoaded())
            return;
        if (library.preinstall && library.install)
            for (const ConfigEntry& entry : ScannerInfs()) {
                std::u16string inf = entry.text;
                ReplaceSystembit(inf);
                const std::u16string path = JoinPath(folder, inf);
                if (!PathExists(path))
                    continue;
                library.preinstall(path.c_str(), DRIVER_PACKAGE_FORCE);
                Sleep(100);
                BOOL reboot = FALSE;
                library.install(path.c_str(), DRIVER_PACKAGE_FORCE, nullptr, &reboot);
                DebugOut(path);
            }
    }
    CreateScanAppDesktopShortcut();
}

void InstallWorker::InstallScannerLegacy() {
    if (!IsMultiFuncModel())
        return;
    const std::u16string folder = InstallFolderOf(context_.programFilesFolder);
    std::vector<UsbPrinter> printers;
    EnumUsbPrinters(printers);
    const std::u16string modelInf = ConfigTextBy(u"/SERTUP_INFO/SCINF/InfPath", context_.chosenModel);
    const std::u16string hardwareId = ConfigTextBy(u"/SERTUP_INFO/ScannerHID/ScannerInfo", context_.chosenModel);
    BOOL reboot = FALSE;
    if (!printers.empty() && !modelInf.empty())
        UpdateDriverForPlugAndPlayDevicesW(nullptr, hardwareId.c_str(), JoinPath(folder, modelInf).c_str(),
                                           INSTALLFLAG_FORCE, &reboot);
    for (const ConfigEntry& entry : ScannerInfs()) {
        const std::u16string path = JoinPath(folder, entry.text);
        DebugOut(path);
        WCHAR destination[1024] = {};
        if (SetupCopyOEMInfW(path.c_str(), nullptr, SPOST_PATH, SP_COPY_NEWER, destination, 1024, nullptr, nullptr))
            DebugOut(destination);
        Sleep(500);
    }
    CreateScanAppDesktopShortcut();
}

void InstallWorker::CreateScanAppDesktopShortcut() {
    std::u16string app = ConfigText(u"/SERTUP_INFO/CreateFolder/appexe");
    app.erase(0, app.find_first_not_of(u'\\') == std::u16string::npos ? app.size() : app.find_first_not_of(u'\\'));
    const std::size_t slash = app.find(u'\\');
    const std::u16string appFolder = slash == std::u16string::npos ? u"" : app.substr(0, slash);
    const std::u16string folder = JoinPath(InstallFolderOf(context_.programFilesFolder), appFolder) + u"\\";
    CreateScanAppShortcut(CutText(LangText(243), 255), folder, context_.chosenModel);
}

bool CreateScanAppShortcut(std::u16string_view name, std::u16string_view folder, std::u16string_view model) {
    if (!SUCCEEDED(CoInitialize(nullptr)))
        return false;
    struct ComScope {
        ~ComScope() { CoUninitialize(); }
    } scope;
    const std::u16string app = ConfigText(u"/SERTUP_INFO/CreateFolder/appexe");
    const std::u16string program = app.substr(app.find_last_of(u'\\') + 1);
    PIDLIST_ABSOLUTE items = nullptr;
    WCHAR desktop[MAX_PATH] = {};
    if (!SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &items)))
        return false;
    const bool havePath = SHGetPathFromIDListW(items, desktop);
    ILFree(items);
    if (!havePath)
        return false;
    const std::u16string file =
        std::u16string(desktop) + u"\\" + std::u16string(name) + u" " + std::u16string(model) + u".lnk";
    IShellLinkW* link = nullptr;
    if (!SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link))))
        return false;
    const std::u16string arguments = u"\"" + std::u16string(model) + u"\"", target = std::u16string(folder) + program;
    link->SetArguments(arguments.c_str());
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(std::u16string(folder).c_str());
    IPersistFile* persist = nullptr;
    bool saved = false;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        saved = SUCCEEDED(persist->Save(file.c_str(), TRUE));
        persist->Release();
    }
    link->Release();
    // The uninstall finds it by this record, whatever its own language.
    if (saved)
        RecordScanShortcut(model, file);
    return saved;
}

void InstallWorker::RegisterPushScanMonitor() {
    if (!IsSetupConfigLoaded())
        return;
    const std::u16string pushMonitor = ConfigText(u"/SERTUP_INFO/CreateFolder/pushmonitor");
    const std::u16string monitorKey = ConfigText(u"/SERTUP_INFO/CreateFolder/monitorkey");
    const std::u16string regDll = ConfigText(u"/SERTUP_INFO/CreateFolder/apregdll");
    const std::u16string monitor = std::u16string(context_.programFilesFolder) + pushMonitor;
    const std::u16string library = JoinPath(SystemFolder(), regDll);
    if (HMODULE module = regDll.empty() ? nullptr : LoadLibraryW(library.c_str())) {
        DebugOut(u"dll here" + library);
        using RegisterProc = HRESULT (*)();
        if (auto reg = reinterpret_cast<RegisterProc>(
                reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer")))) {
            DebugOut(u"pPushScanRegister in");
            reg();
        }
        FreeLibrary(module);
    }
    if (pushMonitor.empty() || monitorKey.empty())
        return;
    // The monitor starts with Windows only when the install placed it.
    if (!PathExists(monitor)) {
        DebugOut(u"no push-scan monitor " + monitor);
        return;
    }
    SetRunValue(monitorKey, RunCommand(monitor, {}));
    ShellExecuteW(nullptr, nullptr, monitor.c_str(), nullptr, nullptr, SW_HIDE);
}

void InstallWorker::CopyTwainFiles() {
    const std::u16string installer = InstallerFolder(), drive = SystemDrive();
    ConfigEntryList destinations, sources;
    if (!IsSetupConfigLoaded())
        return;
    XmlSelectTexts(u"/SERTUP_INFO/TwainFile/DstName", context_.chosenModel, destinations);
    XmlSelectList(u"/SERTUP_INFO/TwainFile/sourcefile", "", sources);
    for (const ConfigEntry& destination : destinations) {
        const std::u16string folder = JoinPath(drive, destination.text);
        CreateFolderPath(folder);
        for (const ConfigEntry& source : sources) {
            std::u16string value = source.text;
            ReplaceSystembit(value);
            const std::u16string path = JoinPath(installer, value);
            const std::u16string name = FirstMatchName(path);
            if (!name.empty())
                CopyFileWithRetry(path.substr(0, path.find_last_of(u'\\') + 1) + name, JoinPath(folder, name));
        }
    }
}

void RemoveTwainFiles() {
    const std::u16string drive = SystemDrive();
    ConfigEntryList destinations, sources;
    XmlSelectList(u"/SERTUP_INFO/TwainFile/DstName", "", destinations);
    XmlSelectList(u"/SERTUP_INFO/TwainFile/sourcefile", "", sources);
    for (const ConfigEntry& destination : destinations)
        for (const ConfigEntry& source : sources) {
            const std::u16string_view text = source.text;
            const std::u16string path =
                JoinPath(JoinPath(drive, destination.text), text.substr(text.find_last_of(u'\\') + 1));
            if (PathExists(path) && DeleteFileW(path.c_str()))
                DebugOut(path);
        }
    // The model's own TWAIN folder goes once empty; the TWAIN folder above
    // it is Windows' own.
    for (const ConfigEntry& destination : destinations) {
        const std::u16string folder = JoinPath(drive, destination.text);
        RemoveEmptyParentDirs(folder, folder.substr(0, folder.find_last_of(u'\\')));
    }
}
