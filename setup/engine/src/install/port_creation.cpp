// Raw TCP ports on port 9100 through the package's own monitor or the
// standard TCP/IP monitor.
#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/spooler.h"
#include "platform/xcv.h"
#include "setup_engine/printer_ports.h"
#include "setup_engine/system_checks.h"
#include "system/xcv_session.h"

namespace {

constexpr int kMaxCandidates = 99;
constexpr DWORD kStatusBytes = 4;
constexpr std::size_t kAccessNameChars = 99;
constexpr std::size_t kMonitorPortNameChars = 127;

std::u16string Cut(std::u16string text, std::size_t chars) {
    if (text.size() > chars)
        text.resize(chars);
    return text;
}

// "<base>_<n>", as long as a port name may be.
std::u16string Candidate(const std::u16string& base, int n) {
    return Cut(platform::Format(u"%s_%d", base, n), MAX_PORTNAME_LEN - 1);
}

std::u16string BasePortName(std::u16string_view address) {
    return platform::Format(u"%s_%s", std::u16string(u"IPP"), std::u16string(address));
}

} // namespace

bool AddPortThroughMonitor(std::u16string_view accessName, PortRecord& record, IppPortConfigEx* configEx) {
    XcvSession monitor(accessName);
    // No monitor to talk to is a failure, not a port that was made.
    if (!monitor.IsOpen())
        return true;
    const std::u16string base = record.portName;
    bool failed = false;
    for (int n = 1; n <= kMaxCandidates; ++n) {
        std::u16string candidate = Candidate(base, n);
        DWORD status = 0;
        if (!monitor.Send(u"AddPort", PortNameInput(candidate), 0, status))
            break;
        if (status == ERROR_SUCCESS) {
            record.portName = candidate;
            DWORD ignored = 0;
            if (monitor.Send(u"ConfigurePort", record.Bytes(), kStatusBytes, ignored) && configEx) {
                configEx->portName = candidate;
                monitor.Send(u"SetConfigExData", configEx->Bytes(), kStatusBytes, ignored);
            }
            break;
        }
        if (status != ERROR_ALREADY_EXISTS) {
            failed = true;
            break;
        }
    }
    return failed;
}

bool CreateMonitorIppPort(std::u16string_view address, std::u16string_view monitorName,
                          std::u16string_view monitorLibrary, std::u16string& portName) {
    std::u16string accessName = Cut(u",XcvMonitor " + std::u16string(monitorName), kAccessNameChars);
    std::u16string name(monitorName), library(monitorLibrary);
    MONITOR_INFO_2W info{name.data(), nullptr, library.data()};
    if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) &&
        GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
        return false;
    portName = BasePortName(address);
    // The own monitor always gets SNMP; its extra record says whether the
    // address is IPv6.
    PortRecord record = MakePortRecord(address, false);
    record.portName = portName;
    IppPortConfigEx configEx{portName, std::u16string(address), 0};
    configEx.ipv6 = IsIPv6Address(record.hostAddress.c_str()) == 1 ? 1 : 0;
    bool failed = AddPortThroughMonitor(accessName, record, &configEx);
    portName = Cut(record.portName, kMonitorPortNameChars);
    return !failed;
}

void CreateStandardTcpPort(std::u16string_view address, std::u16string& portName) {
    PortRecord record = MakePortRecord(address, true);
    portName = BasePortName(address);
    for (int n = 1; n <= kMaxCandidates; ++n) {
        std::u16string candidate = Candidate(portName, n);
        record.portName = candidate;
        XcvSession monitor(kStandardTcpMonitorAccess);
        if (!monitor.IsOpen())
            continue;
        // An old port of this name that no queue uses makes room.
        DWORD status = 0;
        monitor.Send(u"DeletePort", DeletePortRecord(candidate), kXcvOutputBytes, status);
        Sleep(200);
        if (!monitor.Send(u"AddPort", record.Bytes(), kXcvOutputBytes, status))
            break;
        if (status == ERROR_SUCCESS)
            portName = candidate;
        if (status != ERROR_ALREADY_EXISTS)
            break;
    }
}
