// The uninstall worker: removes one printer queue (delete one) or the whole
// product (delete all), reporting progress and completion to its page
// through WM_UNINSTALL_NOTIFY. No step stops the sequence: a failed step
// leaves its target in place and the next one runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"
#include "setup_engine/system_checks.h"

constexpr UINT WM_UNINSTALL_NOTIFY = 0x847;
constexpr WPARAM kUninstallProgress = 0x121; // lParam: percent
constexpr WPARAM kUninstallDone = 0x212;

// Receives what the worker posts to its page (wParam, lParam).
using UninstallNotify = std::function<void(WPARAM, LPARAM)>;

// What the uninstall controller hands the worker.
struct UninstallRequest {
    bool deleteAll = true;
    std::u16string printerToDelete; // delete one: the queue
    std::u16string driverToDelete;  // and its driver
    DWORD sameDriverCount = 0;      // queues of the list that use that driver
    std::vector<ModelEntry> models;
};

class UninstallWorker {
public:
    explicit UninstallWorker(UninstallRequest request, UninstallNotify notify = {});

    // The thread's work: the chosen sequence, then the completion post. 0.
    DWORD Run();

    // Delete one: the queue, the reinstall flags of the models' devices and,
    // for the last queue of a multifunction driver, its USB printing devices. 1.
    int DeleteOnePrinter(std::u16string_view printerName, DWORD sameDriverCount, std::u16string_view driverName);
    // Delete all. 1.
    int DeleteAll();
    void RemovePackage();
    void RemoveModelEntries();
    void SetModelDeviceFlags();

private:
    void Progress(int percent) const;
    void RemoveQueuesAndDrivers();
    void RemoveInfCopies();
    void RemoveScannerParts();

    UninstallRequest request_;
    UninstallNotify notify_;
    std::u16string startMenuPrograms_;    // found by DeleteStartMenuGroup
    std::vector<std::u16string> queues_;  // the product's queues found at removal
    std::vector<std::u16string> ports_;   // and the ports they printed to
};
