// XcvDataW: configuration commands for port monitors, sent on handles
// opened as ",XcvMonitor <monitor>" or ",XcvPort <port>".
#include "platform/text.h"
#include "spooler_internal.h"
#include "spooler_tcp_monitor.h"

using namespace platform;
using namespace platform::spooler;

BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
    // Errors returned from the lambda fail the call itself; once the handle and parameters pass,
    // the lambda succeeds and the command's result travels in pdwStatus, with pcbOutputNeeded
    // written in every such case.
    return Finish(Guard([&]() -> DWORD {
        auto handle = LookupPrinterHandle(hXcv);
        if (!handle || (handle->kind != HandleKind::XcvMonitor && handle->kind != HandleKind::XcvPort))
            return ERROR_INVALID_HANDLE;
        if (!pszDataName || !pcbOutputNeeded || !pdwStatus)
            return ERROR_INVALID_PARAMETER;
        std::u16string command = FromWide(pszDataName, 256);
        std::u16string monitor = handle->name, port;
        // A port handle names a port, and the monitor comes from that port's entry, so a port
        // removed after the handle was opened fails the call.
        if (handle->kind == HandleKind::XcvPort) {
            PortEntry entry;
            if (!FindPort(handle->name, entry))
                return ERROR_INVALID_HANDLE; // the port went away
            monitor = entry.monitor;
            port = entry.name;
        }
        DWORD needed = 0;
        // Without administer access no command runs and needed stays 0.
        if (!(handle->access & SERVER_ACCESS_ADMINISTER))
            *pdwStatus = ERROR_ACCESS_DENIED;
        else if (EqualsNoCase(monitor, kTcpMonitor))
            *pdwStatus =
                TcpMonitorXcv(port, command, pInputData, cbInputData, pOutputData, cbOutputData, needed);
        else
            *pdwStatus = ERROR_NOT_SUPPORTED;
        *pcbOutputNeeded = needed;
        return ERROR_SUCCESS;
    }));
}
