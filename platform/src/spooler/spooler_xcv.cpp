// XcvDataW: configuration commands for port monitors, sent on handles
// opened as ",XcvMonitor <monitor>" or ",XcvPort <port>". The machine's
// standard TCP/IP monitor is answered here; a package monitor's library gets
// the call.
#include "platform/text.h"
#include "spooler_internal.h"
#include "spooler_monitor_library.h"
#include "spooler_tcp_monitor.h"

namespace platform::spooler {

namespace {

// The monitor an Xcv handle talks to, and its port (empty for the monitor's own handle).
DWORD XcvTarget(const PrinterHandle& handle, std::u16string& monitor, std::u16string& port) {
    monitor = handle.name;
    port.clear();
    if (handle.kind != HandleKind::XcvPort)
        return ERROR_SUCCESS;
    PortEntry entry;
    if (!FindPort(handle.name, entry))
        return ERROR_INVALID_HANDLE; // the port went away
    monitor = entry.monitor;
    port = entry.name;
    return ERROR_SUCCESS;
}

} // namespace

DWORD OpenXcv(PrinterHandle& handle, const RegKey* monitorKey) {
    std::u16string monitor, port;
    if (XcvTarget(handle, monitor, port) != ERROR_SUCCESS)
        return ERROR_INVALID_PRINTER_NAME;
    if (IsBuiltInMonitor(monitor))
        return ERROR_SUCCESS;
    return MonitorXcv::Open(monitor, port, handle.access, handle.monitorXcv, monitorKey);
}

} // namespace platform::spooler

using namespace platform;
using namespace platform::spooler;

BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
    return Finish(Guard([&]() -> DWORD {
        auto handle = LookupPrinterHandle(hXcv);
        if (!handle || (handle->kind != HandleKind::XcvMonitor && handle->kind != HandleKind::XcvPort))
            return ERROR_INVALID_HANDLE;
        if (!pszDataName || !pcbOutputNeeded || !pdwStatus)
            return ERROR_INVALID_PARAMETER;
        std::u16string command = FromWide(pszDataName, 256);
        std::u16string monitor, port;
        if (DWORD rc = XcvTarget(*handle, monitor, port); rc != ERROR_SUCCESS)
            return rc;
        DWORD needed = 0;
        if (!(handle->access & SERVER_ACCESS_ADMINISTER))
            *pdwStatus = ERROR_ACCESS_DENIED;
        else if (handle->monitorXcv)
            *pdwStatus =
                handle->monitorXcv->Data(command, pInputData, cbInputData, pOutputData, cbOutputData, needed);
        else if (EqualsNoCase(monitor, kTcpMonitor))
            *pdwStatus =
                TcpMonitorXcv(port, command, pInputData, cbInputData, pOutputData, cbOutputData, needed);
        else
            *pdwStatus = ERROR_NOT_SUPPORTED;
        *pcbOutputNeeded = needed;
        return ERROR_SUCCESS;
    }));
}
