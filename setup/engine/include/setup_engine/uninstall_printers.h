// The uninstall controller's printer list and the checks that refuse an
// uninstall while the product is in use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"
#include "setup_engine/system_checks.h"

// A local queue of the product: one whose driver is exactly one of
// ProductDriverNames. Texts are cut to the list's sizes.
struct UninstallPrinter {
    std::u16string queueName;  // at most 259 characters
    std::u16string portName;   // at most 255
    std::u16string driverName; // at most 255
};

// The product's local queues in the spooler's order, each once: the same
// queues the delete-all worker removes.
std::vector<UninstallPrinter> ProductQueues(const std::vector<ModelEntry>& models);

// The product's queues that can be opened with full access: the list the
// user chooses from.
std::vector<UninstallPrinter> CollectPrinters(const std::vector<ModelEntry>& models);

// Delete one needs a choice between printers: more than one listed and
// exactly one row selected.
bool CanDeleteOne(std::size_t listedPrinters, std::size_t selectedRows);

// The driver of the first listed queue of that name; empty when none is.
std::u16string DriverOfQueue(const std::vector<UninstallPrinter>& printers, std::u16string_view queueName);
// How many listed queues use that driver.
DWORD SameDriverCount(const std::vector<UninstallPrinter>& printers, std::u16string_view driverName);

// The queue's jobs (level 2); 0 when the queue cannot be opened or read.
DWORD CountPrinterJobs(std::u16string_view queueName);
// Delete all: any listed queue has a job; delete one: the chosen queue has.
bool AnyPrinterBusy(const std::vector<UninstallPrinter>& printers, bool deleteAll,
                    std::u16string_view printerToDelete);

// True when the mutex named by CreateFolder/TwainMutex exists already.
bool IsScanToolRunning();

// Message ids that refuse the uninstall, 0 when it may start:
// 302 while a printer to remove has a job, 244 while the scan tool of a
// multifunction model runs (its mutex exists or its pushexe process runs).
constexpr UINT kPrinterBusyMessage = 302;
constexpr UINT kScanToolBusyMessage = 244;
UINT UninstallRefusal(const std::vector<UninstallPrinter>& printers, bool deleteAll,
                      std::u16string_view printerToDelete);
