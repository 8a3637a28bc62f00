// The steps of the uninstall worker: registry, files, driver packages,
// drivers and devices. Each step ignores what it cannot remove and goes on;
// the results are for tests, no caller reads them. Every step takes only
// what the product installed, by exact name: a foreign queue, driver, key or
// file whose name merely contains a model name stays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"
#include "setup_engine/system_checks.h"

// The driver names the product may have installed for its models: each
// model name, its printer driver (PriName) and its fax driver (FaxName),
// each once, empty names left out.
std::vector<std::u16string> ProductDriverNames(const std::vector<ModelEntry>& models);

// --- Registry ----------------------------------------------------------------

// Removes the driver keys of the environment named exactly by `driverNames`
// that the spooler left behind (a key that still has subkeys stays).
void DeleteDriverVersionKeys(const std::vector<std::u16string>& driverNames);
// Removes the Printers keys, with their trees, of exactly these queues.
void DeletePrinterKeys(const std::vector<std::u16string>& queueNames);
// The current user's "Software\<first Dir>" key with its whole tree; 3
// when there is no first Dir text.
int DeleteUserProductKey();
// The Run values of the push-scan monitor and of the start-up programs.
int DeleteMonitorRunValue();
void DeleteStartUpRunValues();
// The model key's parts and its copy in the 32-bit view; 0 when the model
// key was opened, else 3.
int DeleteModelKeyParts(std::u16string_view driverName);
// The model key itself, unless it still has its "Printer" subkey; 0 when
// the delete was tried.
int DeleteModelKey(std::u16string_view driverName);
int DeleteUpdateToolKey(std::u16string_view modelName);
// Deletes the key with every subkey below it, deepest first: 1 when the key
// is gone (or was never there), 0 when some of it stays.
int DeleteKeyWithSubkeys(HKEY root, std::u16string_view keyPath);

// --- Files -------------------------------------------------------------------

// `base` with every CreateFolder/Folder/Dir level below it; empty when the
// configuration has no Dir text, so no caller can reach `base` itself.
std::u16string ProductFolder(std::u16string_view base);
// DeleteFolderTree on the product folder below `base`, then the empty
// folders up to `base`.
void DeleteProductFolder(std::u16string_view base);
// The product folder below every user profile's application-data folder;
// 3 when the profile list cannot be opened.
int DeleteProfileAppData();
// The model's Start-menu group; `programsFolder` receives the all-users
// Start-menu programs folder (empty when it is not known).
void DeleteStartMenuGroup(std::u16string_view modelName, std::u16string& programsFolder);
// The first product folder level below the programs, Windows and system
// folders, when empty.
void RemoveEmptyProductFolders(std::u16string_view programsFolder);
void DeletePrinterUserData();
void DeleteFaxUserData();
void DeleteProgramFiles();
// The scan application's desktop shortcut of each model: the path the
// install recorded, else the name in the uninstaller's language.
void DeleteScanToolShortcuts(const std::vector<ModelEntry>& models);

// The install records the shortcut it made, so that an uninstaller in
// another language finds it.
constexpr char16_t kScanShortcutValue[] = u"ScanShortcut";
void RecordScanShortcut(std::u16string_view modelName, std::u16string_view shortcutPath);

// --- Driver packages ----------------------------------------------------------

void UninstallDriverPackages();
void UninstallFaxPackage();
void UninstallScannerPackages();

// --- Drivers and devices --------------------------------------------------------

// The product's printer and fax drivers and its monitors through the
// spooler while it runs, then, with the spooler stopped, the driver files
// of the configuration that no remaining driver names; the spooler is
// started again. A spooler that is stopped already is only started.
void RemoveDriverFiles(const std::vector<ModelEntry>& models);
// The ports these queues used, once no queue uses them: the standard TCP/IP
// monitor's through that monitor (the own monitor's go with the monitor).
void DeleteUnusedPorts(const std::vector<std::u16string>& portNames);
// The paths of the oem*.inf files whose entry `key` of the Print_INF
// section is exactly `value`; none when either is empty.
std::vector<std::u16string> OemInfCopies(std::u16string_view key, std::u16string_view value);
// Those of the product's printer and fax INF entries.
std::vector<std::u16string> ProductOemInfCopies();
// Uninstalls every oem*.inf whose entry `key` of the Print_INF section is
// exactly `value`; nothing when either is empty. 3 when the INF folder
// cannot be searched.
int RemoveOemInfCopies(std::u16string_view key, std::u16string_view value);
// Windows 8 and later: every device of a USB/USB_Info model.
void UninstallUsbModelDevices();
// Devices of the "USB" enumerator that a ScannerHID/ScannerInfo prefix begins.
int RemoveScannerUsbDevices();
// Devices of the "USBPRINT" enumerator: the driver's DEVICEFLAG/Flag
// prefix, or every one of them for an empty driver name. 2 when there is
// no prefix or no device list.
int RemoveUsbPrintDevices(std::u16string_view driverName);
// Printer-class driver keys whose DriverDesc is one of `driverNames`.
void DeletePrinterClassKeys(const std::vector<std::u16string>& driverNames);
// Image-class driver keys below `classKey` whose DriverDesc is the model's
// SCANNERMENT/Element text, with their trees.
void DeleteScannerClassKeys(std::u16string_view classKey, std::u16string_view modelName);
// "SOFTWARE\Wow6432Node\<first Dir>\<second Dir>"; 3 when there are not two
// Dir texts or the first key is missing.
int DeleteWow64ProductKey();
