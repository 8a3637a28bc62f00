// A failed install takes back what it made in this run. On a machine the
// product was not on, that is all of the product: the delete-all sequence of
// the uninstall removes it. Over an earlier install, that install stays and
// keeps working: only the queues this run added go, with their ports; its
// drivers were never replaced, since a new driver's files move into place
// only once its record is stored.
#include <algorithm>
#include <cstdint>

#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "setup_engine/driver_packages.h"
#include "setup_engine/file_copy.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/uninstall_printers.h"
#include "setup_engine/uninstall_steps.h"
#include "setup_engine/uninstall_worker.h"
#include "system/install_support.h"

namespace {

std::vector<std::u16string> QueueNames(const std::vector<UninstallPrinter>& printers) {
    std::vector<std::u16string> names;
    for (const UninstallPrinter& printer : printers)
        names.push_back(printer.queueName);
    return names;
}

// The machine's port names, in the spooler's order.
std::vector<std::u16string> PortNames() {
    std::vector<std::u16string> names;
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    if (!EnumPortsW(nullptr, 1, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count))
        return names;
    for (DWORD i = 0; i < count; ++i)
        names.emplace_back(reinterpret_cast<const PORT_INFO_1W*>(buffer.data())[i].pName);
    return names;
}

bool Holds(const std::vector<std::u16string>& names, const std::u16string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void DeleteQueue(const std::u16string& name) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.c_str(), &printer, &access))
        return;
    DeletePrinter(printer);
    ClosePrinter(printer);
}

} // namespace

void InstallWorker::NoteWhatWasThere() {
    installedBefore_ = IsProductInstalled(context_.chosenModel);
    queuesBefore_ = QueueNames(ProductQueues(context_.models));
    portsBefore_ = PortNames();
}

void InstallWorker::TakeBackInstall() {
    DebugOut(installedBefore_ ? u"the install takes back its own queues"
                              : u"the install takes back the product");
    std::vector<std::u16string> ports;
    if (!installedBefore_) {
        // The disk is still full, and the removal needs room (a scratch copy
        // of an INF) as well as the package library and INFs of the install
        // folder: the other copies go first.
        UndoRecordedCopiesOutside(InstallFolderOf(context_.programFilesFolder));
        UninstallRequest request;
        request.models = context_.models;
        UninstallWorker(request).DeleteAll();
    } else {
        for (const UninstallPrinter& printer : ProductQueues(context_.models)) {
            if (Holds(queuesBefore_, printer.queueName))
                continue;
            DeleteQueue(printer.queueName);
            if (!printer.portName.empty())
                ports.push_back(printer.portName);
        }
    }
    UndoRecordedCopies();
    // A port made for a queue that was never added has no queue to go with.
    for (const std::u16string& port : PortNames())
        if (!Holds(portsBefore_, port) && !Holds(ports, port))
            ports.push_back(port);
    DeleteUnusedPorts(ports);
}
