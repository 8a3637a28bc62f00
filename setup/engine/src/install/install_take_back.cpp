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
#include "system/xcv_session.h"

namespace {

std::vector<std::u16string> QueueNames(const std::vector<UninstallPrinter>& printers) {
    std::vector<std::u16string> names;
    for (const UninstallPrinter& printer : printers)
        names.push_back(printer.queueName);
    return names;
}

// A port and the monitor that serves it.
struct Port {
    std::u16string name, monitor;
};

// The machine's ports, in the spooler's order.
std::vector<Port> Ports() {
    std::vector<Port> ports;
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    if (!EnumPortsW(nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count))
        return ports;
    for (DWORD i = 0; i < count; ++i) {
        const PORT_INFO_2W& port = reinterpret_cast<const PORT_INFO_2W*>(buffer.data())[i];
        ports.push_back({port.pPortName ? port.pPortName : u"", port.pMonitorName ? port.pMonitorName : u""});
    }
    return ports;
}

std::vector<std::u16string> PortNames() {
    std::vector<std::u16string> names;
    for (const Port& port : Ports())
        names.push_back(port.name);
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
    // The ports this run made go too, also one made for a queue that was
    // never added: the standard monitor's through the uninstall's port
    // removal; the package's own monitor stays for the earlier install, so
    // its new ports are taken off through it.
    for (const Port& port : Ports()) {
        if (Holds(portsBefore_, port.name))
            continue;
        if (platform::EqualsNoCase(port.monitor, u"TCPMON.DLL")) {
            if (!Holds(ports, port.name))
                ports.push_back(port.name);
            continue;
        }
        XcvSession monitor(u",XcvMonitor " + port.monitor);
        DWORD status = 0;
        monitor.Send(u"DeletePort", PortNameInput(port.name), 0, status);
    }
    DeleteUnusedPorts(ports);
}
