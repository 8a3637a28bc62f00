// The kind of a printer's port and, for a network port, its address.

#include "faxcomn/os_interface.h"
#include "os_trace.h"
#include "platform/text.h"

namespace {

std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// The fixed-size text fields of the port record may lack a terminator.
template <std::size_t N> std::u16string Field(const WCHAR (&text)[N]) {
    return std::u16string(text, platform::WideLength(text, N));
}

std::vector<BYTE> EnumPortsLevel2(DWORD& count) {
    DWORD needed = 0;
    count = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return {};
    std::vector<BYTE> ports(needed);
    if (!EnumPortsW(nullptr, 2, ports.data(), needed, &needed, &count))
        return {};
    return ports;
}

enum class PortConfig { Read, NoHandle, Refused };

// The port's configuration as its monitor gives it for "GetConfigInfo";
// `error` says why when it was not read.
PortConfig ReadPortConfig(const std::u16string& portName, PORT_DATA_1& portData, DWORD& error) {
    std::u16string xcvName = u",XcvPort " + portName;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE xcv = nullptr;
    if (!OpenPrinterW(xcvName.c_str(), &xcv, &defaults)) {
        error = GetLastError();
        return PortConfig::NoHandle;
    }
    CONFIG_INFO_DATA_1 request{};
    request.dwVersion = 1;
    DWORD needed = 0;
    DWORD status = ERROR_SUCCESS;
    BOOL ok = XcvDataW(xcv, u"GetConfigInfo", reinterpret_cast<PBYTE>(&request), sizeof request,
                       reinterpret_cast<PBYTE>(&portData), sizeof portData, &needed, &status);
    error = ok ? status : GetLastError();
    ClosePrinter(xcv);
    return ok && status == ERROR_SUCCESS ? PortConfig::Read : PortConfig::Refused;
}

// A port of another monitor is a network port when its monitor answers with
// the printer's address, as a package's own network monitor does.
bool AnswersWithAnAddress(const std::u16string& portName) {
    PORT_DATA_1 data{};
    DWORD error = 0;
    return ReadPortConfig(portName, data, error) == PortConfig::Read &&
           (!Field(data.sztIPAddress).empty() || !Field(data.sztHostAddress).empty());
}

} // namespace

int GetPortType(HANDLE printer) {
    DWORD count = 0;
    std::vector<BYTE> ports = EnumPortsLevel2(count);
    if (ports.empty())
        return kPortOther;
    auto info = GetPrinterInfo2(printer);
    if (!info)
        return kPortOther;
    std::u16string portName = Text(info->pPortName);
    const auto* entries = reinterpret_cast<const PORT_INFO_2W*>(ports.data());
    for (DWORD i = 0; i < count; ++i) {
        // Names and monitors compare exactly, case and all.
        if (Text(entries[i].pPortName) != portName)
            continue;
        std::u16string monitor = Text(entries[i].pMonitorName);
        if (monitor == u"TCPMON.DLL" || monitor == u"WSD Port Monitor")
            return kPortNetwork;
        if (monitor == u"Dynamic Print Monitor")
            return kPortUsb;
        if (AnswersWithAnAddress(portName))
            return kPortNetwork;
    }
    return kPortOther;
}

BOOL GetPrinterPortInfo(HANDLE printer, PORT_DATA_1& portData) {
    auto info = GetPrinterInfo2(printer);
    if (!info) {
        OS_LOG_WARNING(u"GetPortName failed!");
        return FALSE;
    }
    DWORD error = 0;
    switch (ReadPortConfig(Text(info->pPortName), portData, error)) {
    case PortConfig::Read:
        return TRUE;
    case PortConfig::NoHandle:
        OS_LOG_INFO(u"OpenPrinter Falid! err: %d", error);
        return FALSE;
    case PortConfig::Refused:
        break;
    }
    OS_LOG_INFO(u"XcvData Falid! err: %d", error);
    return FALSE;
}

BOOL GetPortAddress(HANDLE printer, std::u16string& address) {
    PORT_DATA_1 port{};
    if (!GetPrinterPortInfo(printer, port)) {
        OS_LOG_WARNING(u"GetPrinterPortInfo failed!");
        return FALSE;
    }
    std::u16string ip = Field(port.sztIPAddress);
    std::u16string host = Field(port.sztHostAddress);
    OS_LOG_INFO(u"PortName: %s ip: %s hostName: %s", Field(port.sztPortName), ip, host);
    address = ip.empty() ? host : ip;
    return TRUE;
}
