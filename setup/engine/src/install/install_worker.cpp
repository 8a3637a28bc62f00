// The install worker's step sequence.
#include "setup_engine/install_worker.h"

#include "system/file_checks.h"
#include "system/install_support.h"
#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/handoff.h"
#include "platform/machine_batch.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform/window.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/file_copy.h"
#include "setup_engine/message_box.h"
#include "setup_engine/printer_install.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/still_image_service.h"
#include "setup_engine/system_checks.h"
#include "setup_engine/usb_printers.h"

InstallWorker::InstallWorker(InstallContext& context, InstallNotify notify)
    : context_(context), notify_(std::move(notify)) {}

void InstallWorker::Post(WPARAM wParam, LPARAM lParam) const {
    // What the worker reports done is kept even if the process ends at once:
    // the writes batched so far are committed first. Driven without a page,
    // nobody hears the report, and the batch commits at its own end.
    if (!notify_)
        return;
    platform::BeforeHandoff();
    notify_(wParam, lParam);
}

// Every reason to stop is checked here, before the first file is copied, so
// a stopped install leaves nothing behind in the system's folders.
void InstallWorker::CheckPrerequisites() const {
    const std::u16string inf = ConfigTextBy(u"/SERTUP_INFO/INF/Infinpackage", u"PRINTER");
    const UINT rtl = RightToLeftStyle(context_.languageName);
    if (IsMultiFuncModel() && EnsureStillImageService() == 0) {
        SetupMessageBox(LangText(248), LangText(156), MB_OK | rtl);
        ExitProcess(1);
    }
    if (!IsPrinterInfPresent()) {
        SetupMessageBox(inf.substr(inf.find_last_of(u'\\') + 1) + LangText(201), HeadingText(), MB_ICONWARNING | rtl);
        ExitProcess(1);
    }
    for (const std::u16string& folder : SourceFolders())
        if (!PathExists(JoinPath(InstallerFolder(), folder))) {
            SetupMessageBox(LangText(203), LangText(156), MB_OK | rtl);
            ExitProcess(1);
        }
}

DWORD InstallWorker::RunPrinterSteps() {
    PrinterInstallSteps printer(context_, [this](int percent) { Progress(percent); });
    const bool package = UsesDriverPackagePath() == 1;
    const bool usb = context_.connectionType == CONN_USB;
    if (package && usb) {
        printer.PreinstallDriverPackages();
        printer.InstallDriverPackages();
        if (printer.Fault() == ERROR_SUCCESS)
            InstallUsbFaxPackage();
    } else if (package) {
        printer.PreinstallDriverPackages();
        printer.InstallPrinterQueues();
        if (printer.Fault() == ERROR_SUCCESS) {
            InstallEwsPackage();
            InstallNetworkFax();
        }
    } else {
        InstallEwsPackage();
        printer.InstallPrinterQueues();
        if (printer.Fault() == ERROR_SUCCESS) {
            if (usb)
                InstallUsbFaxLegacy();
            else
                InstallNetworkFax();
        }
    }
    return printer.Fault();
}

std::u16string InstallStopText(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
        return u"There is not enough space on the disk.";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
        return u"The printer driver could not be installed.";
    case ERROR_NO_SUCH_DEVINST:
        return u"No printer of this model is plugged in.";
    default:
        return u"The installation stopped (error " + platform::ToUtf16(std::to_string(error)) + u").";
    }
}

void InstallWorker::SetDeviceFlags() {
    const bool all = UsesDriverPackagePath() == 1 && context_.connectionType == CONN_NET;
    for (const ModelEntry& model : context_.models) {
        if (!all && std::u16string_view(model.name) == context_.chosenModel)
            continue;
        const std::u16string flag = ConfigTextBy(u"/SERTUP_INFO/DEVICEFLAG/Flag", model.name);
        if (flag.empty())
            continue;
        DebugOut((all ? u"--- my model usbprint:" : u"--- my model usbprint in doInstall:") + flag);
        SetDeviceReinstallFlag(flag);
        DebugOut(flag + u"_Fax");
        SetDeviceReinstallFlag(flag + u"_Fax");
    }
}

int InstallWorker::doInstall() {
    Progress(3);
    CheckPrerequisites();
    NoteWhatWasThere();
    if (!CopyInstallFiles()) {
        if (!installedBefore_)
            DeleteUninstallEntry(context_.chosenModel);
        Post(kInstallFailed, static_cast<LPARAM>(CopyFault()));
        return 0;
    }
    // The registry, spooler and driver steps write many values: committed
    // together, not one by one, at every progress report. The batch also
    // gives way by itself before any wait, and before any other process
    // could need what it wrote.
    platform::MachineWriteBatch batch;
    WriteModelKeys();
    Progress(30);
    if (UsesDriverPackagePath())
        InstallScannerPackages();
    else
        InstallScannerLegacy();
    RegisterPushScanMonitor();
    const DWORD printerFault = RunPrinterSteps();
    DWORD stop = CopyFault();
    if (stop == ERROR_SUCCESS)
        stop = printerFault;
    if (stop != ERROR_SUCCESS) {
        // The disk is full, or the printer got no driver or no queue: no
        // printer of this install works, and what it made goes. A driver
        // installed before keeps its own files, which were never replaced by
        // a part of a new one.
        DebugOut(u"the install stops: " + InstallStopText(stop));
        batch.End();
        TakeBackInstall();
        Post(kInstallFailed, static_cast<LPARAM>(stop));
        return 0;
    }
    EndCopyRecord();
    Sleep(100);
    SetDeviceFlags();
    Progress(95);
    SetDefaultInstalledPrinter();
    WriteUninstallEntry(context_.chosenModel, context_.languageName);
    CreateShortcuts(context_.chosenModel, context_.programFilesFolder, context_.languageName);
    if (DWORD fault = batch.End(); fault != ERROR_SUCCESS)
        DebugOut(u"the install's registry writes were not kept: " + platform::ToUtf16(std::to_string(fault)));
    StartStartupPrograms();
    Progress(100);
    Sleep(150);
    Post(kInstallDone, 0);
    return 1;
}

void CloseNewHardwareWizards() {
    WCHAR language[kLanguageNameChars] = {};
    GetUILanguageName(language);
    const std::u16string_view name = language;
    const char16_t* title = name == u"Simplified_Chinese" ? u"找到新的硬件向导"
                            : name == u"Russian"          ? u"Мастер установки нового оборудования"
                                                          : u"Found New Hardware Wizard";
    int left = IsMultiFuncModel() ? 2 : 0;
    for (int round = 0; round < 50 && left > 0; ++round) {
        if (HWND window = FindWindowW(nullptr, title)) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            --left;
        }
        Sleep(150);
    }
}
