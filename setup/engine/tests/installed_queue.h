// What an installation left in the spooler, as the installer tests read it:
// a queue's port, driver and print processor, and the address values of a
// standard TCP/IP port; and a standard port added as an earlier install would.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/xcv.h"
#include "setup_engine/printer_ports.h"

namespace installer_test {

// A queue's port, driver and print processor; "<no queue>" as port when it is missing.
struct Queue {
    std::u16string port, driver, processor;
    bool operator==(const Queue&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Queue& q) {
        return out << platform::ToUtf8(q.port) << " | " << platform::ToUtf8(q.driver) << " | "
                   << platform::ToUtf8(q.processor);
    }
};

inline Queue QueueOf(const std::u16string& name) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.c_str(), &printer, nullptr))
        return {u"<no queue>", {}, {}};
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed);
    ClosePrinter(printer);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    return {info->pPortName, info->pDriverName, info->pPrintProcessor};
}

// A text value ("HostName", "IPAddress") of a port of the standard TCP/IP
// monitor, as the monitor keeps it; "<no port>" when there is no such port.
inline std::u16string StandardPortText(const std::u16string& port, const char16_t* value) {
    const std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\" + port;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return u"<no port>";
    WCHAR text[256] = {};
    DWORD size = sizeof text - sizeof(WCHAR);
    RegQueryValueExW(key, value, nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    return text;
}

// Adds a standard TCP/IP port at 10.0.0.1 through the monitor; the
// monitor's status, or the call's error when the monitor cannot be reached.
inline DWORD AddStandardPort(const std::u16string& name) {
    PortRecord record = MakePortRecord(u"10.0.0.1", true);
    record.portName = name;
    std::vector<BYTE> bytes = record.Bytes();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE monitor = nullptr;
    if (!OpenPrinterW(u",XcvMonitor Standard TCP/IP Port", &monitor, &defaults))
        return GetLastError();
    DWORD needed = 0, status = 0;
    const BOOL sent = XcvDataW(monitor, u"AddPort", bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, 0,
                               &needed, &status);
    const DWORD error = sent ? status : GetLastError();
    ClosePrinter(monitor);
    return error;
}

} // namespace installer_test
