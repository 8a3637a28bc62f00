#include "setup_engine/uninstall_printers.h"

#include <algorithm>
#include <cstdint>

#include "system/install_support.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/win_errors.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/uninstall_steps.h"

namespace {

constexpr std::size_t kQueueChars = 259;
constexpr std::size_t kPortChars = 255;
constexpr std::size_t kDriverChars = 255;

std::u16string TextOf(LPCWSTR text, std::size_t chars) {
    return text ? CutText(text, chars) : std::u16string();
}

} // namespace

std::vector<UninstallPrinter> ProductQueues(const std::vector<ModelEntry>& models) {
    const std::vector<std::u16string> drivers = ProductDriverNames(models);
    std::vector<UninstallPrinter> queues;
    const LocalQueueList local = EnumLocalQueues();
    const PRINTER_INFO_2W* printers = local.queues;
    for (DWORD i = 0; i < local.count; ++i) {
        // Exact names only: a foreign driver that merely begins with a model
        // name is not the product's.
        if (!printers[i].pDriverName || !printers[i].pPrinterName ||
            std::find(drivers.begin(), drivers.end(), printers[i].pDriverName) == drivers.end())
            continue;
        queues.push_back({TextOf(printers[i].pPrinterName, kQueueChars), TextOf(printers[i].pPortName, kPortChars),
                          TextOf(printers[i].pDriverName, kDriverChars)});
    }
    return queues;
}

std::vector<UninstallPrinter> CollectPrinters(const std::vector<ModelEntry>& models) {
    std::vector<UninstallPrinter> listed;
    for (UninstallPrinter& printer : ProductQueues(models)) {
        DebugOut(printer.driverName);
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE queue = nullptr;
        if (!OpenPrinterW(printer.queueName.c_str(), &queue, &access))
            continue;
        ClosePrinter(queue);
        listed.push_back(std::move(printer));
    }
    return listed;
}

bool CanDeleteOne(std::size_t listedPrinters, std::size_t selectedRows) {
    return listedPrinters > 1 && selectedRows == 1;
}

std::u16string DriverOfQueue(const std::vector<UninstallPrinter>& printers, std::u16string_view queueName) {
    for (const UninstallPrinter& printer : printers)
        if (printer.queueName == queueName)
            return printer.driverName;
    return {};
}

DWORD SameDriverCount(const std::vector<UninstallPrinter>& printers, std::u16string_view driverName) {
    return static_cast<DWORD>(std::count_if(printers.begin(), printers.end(), [&](const UninstallPrinter& printer) {
        return printer.driverName == driverName;
    }));
}

DWORD CountPrinterJobs(std::u16string_view queueName) {
    const std::u16string name(queueName);
    HANDLE queue = nullptr;
    if (!OpenPrinterW(name.c_str(), &queue, nullptr))
        return 0;
    DWORD needed = 0, jobs = 0;
    EnumJobsW(queue, 0, 0xFFFFFFFFu, 2, nullptr, 0, &needed, &jobs);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    if (!EnumJobsW(queue, 0, 0xFFFFFFFFu, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &jobs))
        jobs = 0;
    ClosePrinter(queue);
    return jobs;
}

bool AnyPrinterBusy(const std::vector<UninstallPrinter>& printers, bool deleteAll,
                    std::u16string_view printerToDelete) {
    if (!deleteAll)
        return CountPrinterJobs(printerToDelete) > 0;
    return std::any_of(printers.begin(), printers.end(),
                       [](const UninstallPrinter& printer) { return CountPrinterJobs(printer.queueName) > 0; });
}

bool IsScanToolRunning() {
    const std::u16string name = ConfigText(u"/SERTUP_INFO/CreateFolder/TwainMutex");
    if (name.empty())
        return false; // an unnamed mutex never exists already
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex)
        CloseHandle(mutex);
    return existed;
}

UINT UninstallRefusal(const std::vector<UninstallPrinter>& printers, bool deleteAll,
                      std::u16string_view printerToDelete) {
    if (AnyPrinterBusy(printers, deleteAll, printerToDelete))
        return kPrinterBusyMessage;
    if (!IsMultiFuncModel())
        return 0;
    const std::u16string pushExe = ConfigText(u"/SERTUP_INFO/CreateFolder/pushexe");
    const std::u16string pushName = pushExe.substr(pushExe.find_last_of(u'\\') + 1);
    DebugOut(pushName);
    if (IsScanToolRunning() || (!pushName.empty() && IsProcessRunning(pushName) == 0))
        return kScanToolBusyMessage;
    return 0;
}
