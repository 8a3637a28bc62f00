// The install worker's printer steps: driver packages into the driver store,
// the printer driver, its monitor and print processor, the network and USB
// queues, and the INF into the system's INF store.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/win_errors.h"
#include "platform/win_types.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/install_context.h"

// 1 on the driver-package install path, 0 on the legacy one (system codes
// 7 to 10 and 12 to 14).
int UsesDriverPackagePath();

class PrinterInstallSteps {
public:
    // `progress` receives the worker's progress reports (40, 50).
    PrinterInstallSteps(InstallContext& context, std::function<void(int)> progress = {});

    void PreinstallDriverPackages();
    void InstallDriverPackages();
    void InstallPrinterQueues();
    // True once one package gave the printer driver.
    bool InstallPrinterDriverFromStore(const std::u16string& driverName);

    // Why the steps made no working printer queue, ERROR_SUCCESS when they
    // did: ERROR_UNKNOWN_PRINTER_DRIVER when the printer driver could not be
    // installed, ERROR_NO_SUCH_DEVINST when a USB install found no printer
    // plugged in, else the spooler's error for a queue it refused.
    DWORD Fault() const { return fault_; }

private:
    void Progress(int percent) const;
    // The first fault counts: the later ones follow from it.
    void NoteFault(DWORD error);

    InstallContext& context_;
    std::function<void(int)> progress_;
    DWORD fault_ = ERROR_SUCCESS;
};

// Copies the print processor file from the printer driver folder into the
// print processor folder.
void CopyPrintProcessorFile();
