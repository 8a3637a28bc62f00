// The install worker: every install step in its fixed order, reporting
// progress and completion to its page through WM_INSTALL_NOTIFY. The page
// and its bar model are separate (install_progress.h); the worker runs the
// same without one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_errors.h"
#include "platform/win_types.h"
#include "setup_engine/install_context.h"

constexpr UINT WM_INSTALL_NOTIFY = 0x603;
constexpr WPARAM kInstallProgress = 1; // lParam: percent
constexpr WPARAM kInstallDone = 2;
constexpr WPARAM kInstallFailed = 3; // lParam: the Windows error that stopped the install

// What the install page says when the install stopped with `error`.
std::u16string InstallStopText(DWORD error);

// Receives what the worker posts to its page (wParam, lParam).
using InstallNotify = std::function<void(WPARAM, LPARAM)>;

class InstallWorker {
public:
    InstallWorker(InstallContext& context, InstallNotify notify = {});

    // The whole sequence; 1 after completion was posted. Ends the process
    // with exit code 1 when a prerequisite is missing, before anything is
    // copied.
    int doInstall();

    // Why the model's fax function was not installed, once the sequence
    // went past it: ERROR_SUCCESS when it was, or when the model has none.
    // The printer works without it, and no fax queue is left without its
    // driver package; the page shows the same finish page either way, so
    // whoever drives the worker tells the user.
    DWORD FaxFault() const { return faxFault_; }

    // The steps, in the order doInstall runs them.
    bool CopyInstallFiles();
    void CopyTwainFiles();
    void CopyProgramFolderFiles();
    void InstallFlashControl();
    void WriteModelKeys();
    void InstallScannerPackages();
    void InstallScannerLegacy();
    void RegisterPushScanMonitor();
    void InstallEwsPackage();
    int InstallUsbFaxLegacy();
    void InstallUsbFaxPackage();
    void InstallNetworkFax();
    void SetDeviceFlags();
    void SetDefaultInstalledPrinter();
    void StartStartupPrograms();

private:
    void Post(WPARAM wParam, LPARAM lParam) const;
    void Progress(int percent) const { Post(kInstallProgress, percent); }
    void CheckPrerequisites() const;
    // The first fault of the fax steps counts: the later ones follow from it.
    void NoteFaxFault(DWORD error);
    // The fax driver's files the copy step put into the driver folder, taken
    // back when the fax package is refused and no fax driver takes them.
    void TakeBackFaxFiles();
    // The printer, EWS and fax steps; the printer steps' fault (see
    // PrinterInstallSteps::Fault), after which the others do not run.
    DWORD RunPrinterSteps();
    void CreateScanAppDesktopShortcut();
    // What a failed install must leave as it found: whether the product was
    // installed, its queues and the machine's ports.
    void NoteWhatWasThere();
    // Takes back what this run made (see install_take_back.cpp).
    void TakeBackInstall();

    InstallContext& context_;
    InstallNotify notify_;
    bool installedBefore_ = false;
    DWORD faxFault_ = ERROR_SUCCESS;
    std::vector<std::u16string> queuesBefore_, portsBefore_;
};

// --- File copying ------------------------------------------------------------

// The uninstaller folder: its language library, icon, program and the
// installer's configuration, which it reads.
void CopyUninstallerFiles(std::u16string_view languageName);
// Driver files of the running system family and the per-language help file.
void CopyProgramFiles(std::u16string_view languageName);
// The system folder, each CreateFolder/Folder/Dir level and the uisname level.
std::u16string UninstallerFolder();
// CopyFolderTree; a source that cannot be listed ends the process with exit
// code 1 after string 203.
int CopyFolderOrQuit(std::u16string_view sourceFolder, std::u16string_view destinationFolder,
                     std::size_t sourceLength, std::u16string_view languageName);
// 0, or 2 when the source folder cannot be listed.
int CopyFolderTree(const std::u16string& source, const std::u16string& destination, std::size_t prefixLength);
// Creates every missing level; the first three characters ("C:\") are taken as existing.
void CreateFolderPath(const std::u16string& path);

bool IsFlashControlRegistered();
// 0 for a current registered control, 2 when its version cannot be read,
// 3 for an outdated or missing one (`serverPath` then holds the registered
// path, empty when none).
int GetOutdatedFlashServer(std::u16string& serverPath);

// --- Registry and start-up ---------------------------------------------------

// 0 when every entry was written; 3 when the model key cannot be created or
// a later open or write failed (the entries before it stay written).
int WriteModelRegInfo(std::u16string_view driverName, std::u16string_view languageName, std::u16string_view suffix,
                      std::u16string_view address, std::u16string_view timeText);
// The first queue of the model's printer driver on a "USB" port; `queueName`
// is left as it was when none matches. Always 1.
int FindUsbQueueOfModel(std::u16string& queueName, std::u16string_view modelName);
// 0, or 3 when the Run key cannot be opened or the value not written.
int SetRunValue(std::u16string_view name, std::u16string_view command);
// A Run command: the program path and the parameter, each in double quotes,
// so a path with blanks cannot start another program.
std::u16string RunCommand(std::u16string_view program, std::u16string_view parameter);

// --- Uninstall entry and shortcuts --------------------------------------------

// 0 when all six values were written, 3 otherwise.
int WriteUninstallEntry(std::u16string_view modelName, std::u16string_view languageName);
void DeleteUninstallEntry(std::u16string_view modelName);
// Whether the model's uninstall entry exists: an install of it was made.
bool IsProductInstalled(std::u16string_view modelName);
// The uninstaller program's path as the uninstall entry and its shortcut name it.
std::u16string UninstallerProgramPath();
// 0 when all five shortcut steps were done, 3 as soon as one fails or is skipped.
int CreateShortcuts(std::u16string_view modelName, std::u16string_view programFilesFolder,
                    std::u16string_view languageName);
// The scan application's shortcut on the user's desktop.
bool CreateScanAppShortcut(std::u16string_view name, std::u16string_view folder, std::u16string_view model);
// Deletes the TWAIN files of every model (uninstall).
void RemoveTwainFiles();

// Closes up to two "Found New Hardware" windows of a multifunction model
// within 50 rounds of 150 ms; WM_CLOSE is posted, so a window that does not
// answer cannot hold the installer.
void CloseNewHardwareWizards();
