// Names of new queues and standard TCP/IP ports.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/spooler.h"
#include "setup_engine/message_box.h"
#include "setup_engine/printer_ports.h"

namespace {

constexpr std::size_t kMaxTcpPorts = 256;

// The number a name ends with: its last `digits` characters read as a
// decimal number after leading blanks, up to the first non-digit; 0 when
// there are no digits.
int TrailingNumber(std::u16string_view name, std::size_t digits) {
    std::u16string_view tail = name.substr(name.size() - digits);
    std::size_t i = 0;
    while (i < tail.size() && (tail[i] == u' ' || tail[i] == u'\t'))
        ++i;
    int number = 0;
    for (; i < tail.size() && tail[i] >= u'0' && tail[i] <= u'9'; ++i)
        number = number * 10 + (tail[i] - u'0');
    return number;
}

// A name that holds the base somewhere and is longer than it.
bool NamedLike(std::u16string_view name, std::u16string_view base) {
    return name.size() > base.size() && name.find(base) != std::u16string_view::npos;
}

// Records of a two-call enumeration, aligned for the records in front.
using RecordBuffer = std::vector<std::uint64_t>;
RecordBuffer BufferFor(DWORD bytes) { return RecordBuffer(bytes / sizeof(std::uint64_t) + 1); }

} // namespace

std::u16string GetUniquePrinterName(std::u16string_view baseName, int& counter) {
    DWORD needed = 0, count = 0;
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        RecordBuffer buffer = BufferFor(needed);
        auto* bytes = reinterpret_cast<LPBYTE>(buffer.data());
        if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, bytes, needed, &needed, &count)) {
            const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(bytes);
            for (DWORD i = 0; i < count; ++i) {
                std::u16string_view name = printers[i].pPrinterName ? printers[i].pPrinterName : u"";
                // A name longer than the base has at least one character
                // past it; a tail shorter than four is read whole.
                if (!NamedLike(name, baseName))
                    continue;
                int number = TrailingNumber(name, std::min<std::size_t>(4, name.size()));
                if (number >= counter)
                    counter = number + 1;
            }
        }
    }
    return platform::Format(u"%s %.4d", std::u16string(baseName), counter);
}

std::u16string GetNextTcpPortName(std::u16string_view baseName) {
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    Sleep(200);
    RecordBuffer buffer = BufferFor(needed);
    auto* bytes = reinterpret_cast<LPBYTE>(buffer.data());
    if (!EnumPortsW(nullptr, 2, bytes, needed, &needed, &count))
        return {};
    Sleep(200);
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(bytes);
    std::vector<std::u16string> tcpPorts;
    for (DWORD i = 0; i < count; ++i) {
        if (!ports[i].pMonitorName || std::u16string_view(ports[i].pMonitorName) != u"TCPMON.DLL")
            continue;
        if (tcpPorts.size() == kMaxTcpPorts) {
            SetupMessageBox(u"Find Net Port Error", ApplicationCaption(), MB_OK);
            return {};
        }
        tcpPorts.emplace_back(ports[i].pPortName ? ports[i].pPortName : u"");
    }
    int number = 1;
    bool found = false;
    for (const std::u16string& name : tcpPorts) {
        if (!NamedLike(name, baseName))
            continue;
        number = std::max(number, TrailingNumber(name, std::min<std::size_t>(3, name.size())));
        found = true;
    }
    if (found)
        ++number;
    return platform::Format(u"%s%.3d", std::u16string(baseName), number);
}
