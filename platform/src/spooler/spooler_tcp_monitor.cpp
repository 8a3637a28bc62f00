// The machine's standard TCP/IP port monitor: its configuration commands
// over the PORT_DATA_1 family of records, read and written field by field.
// Ports live under Monitors\Standard TCP/IP Port\Ports\<name>.
#include <span>

#include "platform/bytes.h"
#include "platform/text.h"
#include "platform/xcv.h"
#include "spooler_internal.h"
#include "spooler_tcp_monitor.h"

namespace platform::spooler {

namespace {

using namespace xcv_layout;

// These defaults are raw TCP on port 9100 with version 1 and every other number at 0. LoadPort
// uses them for registry values that are missing.
struct TcpPort {
    std::u16string name, host, community, queue, ip;
    DWORD protocol = PROTOCOL_RAWTCP_TYPE, version = 1, doubleSpool = 0, portNumber = 9100, snmpEnabled = 0,
          snmpIndex = 0;
};

// A text field of `units` 16-bit units; it must end within the field.
bool ReadField(std::span<const BYTE> rec, std::size_t offset, std::size_t units, std::u16string& out) {
    // Stops at the first zero unit. For example, with units 3, "ab\0" gives true and "ab", while
    // "abc" with no terminator gives false.
    out.clear();
    for (std::size_t i = 0; i < units; ++i) {
        char16_t c = GetU16LE(rec, offset + 2 * i);
        if (c == u'\0')
            return true;
        out += c;
    }
    return false;
}

// Writes at most units-1 characters and adds no terminator. It relies on the record having been
// zeroed first, so with units 3, "abcd" is stored as "ab".
void WriteField(std::span<BYTE> rec, std::size_t offset, std::size_t units, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size() && i + 1 < units; ++i)
        PutU16LE(rec, offset + 2 * i, text[i]);
}

DWORD ParsePortData(std::span<const BYTE> rec, TcpPort& port) {
    // The record must be exactly kPortDataSize bytes long and carry version 1.
    if (rec.size() != kPortDataSize || GetU32LE(rec, kVersion) != 1)
        return ERROR_INVALID_PARAMETER;
    // Each text field must end inside its own bound, or the whole record is refused.
    if (!ReadField(rec, kPortName, MAX_PORTNAME_LEN, port.name) ||
        !ReadField(rec, kHostAddress, MAX_NETWORKNAME_LEN, port.host) ||
        !ReadField(rec, kSnmpCommunity, MAX_SNMP_COMMUNITY_STR_LEN, port.community) ||
        !ReadField(rec, kQueue, MAX_QUEUENAME_LEN, port.queue) ||
        !ReadField(rec, kIpAddress, MAX_IPADDR_STR_LEN, port.ip))
        return ERROR_INVALID_PARAMETER;
    port.protocol = GetU32LE(rec, kProtocol);
    port.doubleSpool = GetU32LE(rec, kDoubleSpool);
    port.portNumber = GetU32LE(rec, kPortNumber);
    port.snmpEnabled = GetU32LE(rec, kSnmpEnabled);
    port.snmpIndex = GetU32LE(rec, kSnmpDevIndex);
    // The name becomes a registry subkey, so it must be non-empty and free of backslashes and
    // commas. The protocol must be raw or LPR, and a host name or an IP address is needed.
    if (port.name.empty() || port.name.find_first_of(u"\\,") != std::u16string::npos ||
        (port.protocol != PROTOCOL_RAWTCP_TYPE && port.protocol != PROTOCOL_LPR_TYPE) ||
        (port.host.empty() && port.ip.empty()))
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

std::u16string PortKey(const std::u16string& port) {
    return JoinKey(MonitorKey(kTcpMonitor), u"Ports\\" + port);
}

bool IsTcpPort(const std::u16string& name) {
    // The backslash check runs before the registry lookup, so a name can never reach a nested key.
    return !name.empty() && name.find(u'\\') == std::u16string::npos && RegKey::Exists(PortKey(name));
}

// Creates or opens the port's key, then writes the strings and then the numbers. It stops at the
// first failure, leaving any values already written in place.
DWORD StorePort(const TcpPort& p) {
    RegKey key;
    LONG rc = ERROR_SUCCESS;
    if (!RegKey::Create(PortKey(p.name), key, &rc))
        return static_cast<DWORD>(rc);
    const std::pair<const char16_t*, const std::u16string*> texts[] = {{u"HostName", &p.host},
                                                                       {u"IPAddress", &p.ip},
                                                                       {u"SNMP Community", &p.community},
                                                                       {u"Queue", &p.queue}};
    for (auto& [name, value] : texts)
        if ((rc = key.SetString(name, *value)) != ERROR_SUCCESS)
            return static_cast<DWORD>(rc);
    const std::pair<const char16_t*, DWORD> numbers[] = {
        {u"Protocol", p.protocol},     {u"Version", p.version},          {u"Double Spool", p.doubleSpool},
        {u"PortNumber", p.portNumber}, {u"SNMP Enabled", p.snmpEnabled}, {u"SNMP Index", p.snmpIndex}};
    for (auto& [name, value] : numbers)
        if ((rc = key.SetDword(name, value)) != ERROR_SUCCESS)
            return static_cast<DWORD>(rc);
    return ERROR_SUCCESS;
}

// Values missing from the key take the TcpPort defaults above.
bool LoadPort(const std::u16string& name, TcpPort& p) {
    RegKey key;
    if (!IsTcpPort(name) || !RegKey::Open(PortKey(name), key))
        return false;
    p.name = name;
    p.host = key.StringOr(u"HostName");
    p.ip = key.StringOr(u"IPAddress");
    p.community = key.StringOr(u"SNMP Community");
    p.queue = key.StringOr(u"Queue");
    p.protocol = key.DwordOr(u"Protocol", PROTOCOL_RAWTCP_TYPE);
    p.version = key.DwordOr(u"Version", 1);
    p.doubleSpool = key.DwordOr(u"Double Spool");
    p.portNumber = key.DwordOr(u"PortNumber", 9100);
    p.snmpEnabled = key.DwordOr(u"SNMP Enabled");
    p.snmpIndex = key.DwordOr(u"SNMP Index");
    return true;
}

void WritePortData(std::span<BYTE> rec, const TcpPort& p) {
    // Zero-filling first gives every text field its terminator and clears any unused bytes.
    std::fill(rec.begin(), rec.end(), BYTE{0});
    WriteField(rec, kPortName, MAX_PORTNAME_LEN, p.name);
    PutU32LE(rec, kVersion, 1);
    PutU32LE(rec, kProtocol, p.protocol);
    // The stored size is the record's own fixed size.
    PutU32LE(rec, kSize, static_cast<std::uint32_t>(kPortDataSize));
    WriteField(rec, kHostAddress, MAX_NETWORKNAME_LEN, p.host);
    WriteField(rec, kSnmpCommunity, MAX_SNMP_COMMUNITY_STR_LEN, p.community);
    PutU32LE(rec, kDoubleSpool, p.doubleSpool);
    WriteField(rec, kQueue, MAX_QUEUENAME_LEN, p.queue);
    WriteField(rec, kIpAddress, MAX_IPADDR_STR_LEN, p.ip);
    PutU32LE(rec, kPortNumber, p.portNumber);
    PutU32LE(rec, kSnmpEnabled, p.snmpEnabled);
    PutU32LE(rec, kSnmpDevIndex, p.snmpIndex);
}

// The record is parsed before Change. FindPort is not limited to TCP ports, so a name already used
// by any port is refused with ERROR_ALREADY_EXISTS.
DWORD AddPort(std::span<const BYTE> input) {
    TcpPort port;
    if (DWORD rc = ParsePortData(input, port); rc != ERROR_SUCCESS)
        return rc;
    return Change([&]() -> DWORD {
        PortEntry existing;
        if (FindPort(port.name, existing))
            return ERROR_ALREADY_EXISTS;
        return StorePort(port);
    });
}

// Only an existing TCP port can be configured. The whole new record replaces every stored value.
DWORD ConfigurePort(std::span<const BYTE> input) {
    TcpPort port;
    if (DWORD rc = ParsePortData(input, port); rc != ERROR_SUCCESS)
        return rc;
    return Change([&]() -> DWORD {
        if (!IsTcpPort(port.name))
            return ERROR_UNKNOWN_PORT;
        return StorePort(port);
    });
}

DWORD DeletePort(std::span<const BYTE> input) {
    std::u16string name;
    // Deleting takes its own smaller record: exactly kDeletePortDataSize bytes, version 1, and a
    // terminated name.
    if (input.size() != kDeletePortDataSize || GetU32LE(input, kDeleteVersion) != 1 ||
        !ReadField(input, kDeletePortName, MAX_PORTNAME_LEN, name))
        return ERROR_INVALID_PARAMETER;
    return Change([&]() -> DWORD {
        if (!IsTcpPort(name))
            return ERROR_UNKNOWN_PORT;
        // A port still in use is refused with ERROR_BUSY, and its key is left in place.
        if (PortInUse(name))
            return ERROR_BUSY;
        return static_cast<DWORD>(RegKey::DeleteTree(PortKey(name)));
    });
}

// The port name comes from the port argument, not from the input record, which is only checked for
// size and version.
DWORD GetConfigInfo(const std::u16string& port, std::span<const BYTE> input, PBYTE output, DWORD outputSize,
                    DWORD& needed) {
    if (port.empty() || input.size() != kConfigInfoSize || GetU32LE(input, kConfigInfoVersion) != 1)
        return ERROR_INVALID_PARAMETER;
    TcpPort p;
    if (!LoadPort(port, p))
        return ERROR_UNKNOWN_PORT;
    // needed is set before the buffer check, so a caller that passes no buffer or a small one
    // learns the size to retry with.
    needed = static_cast<DWORD>(kPortDataSize);
    if (!output || outputSize < kPortDataSize)
        return ERROR_INSUFFICIENT_BUFFER;
    WritePortData(std::span<BYTE>(output, kPortDataSize), p);
    return ERROR_SUCCESS;
}

} // namespace

// Dispatches by exact, case-sensitive command name and sets needed to 0 first. Null input with a
// nonzero size is refused. Null input with zero size becomes an empty span, which fails each
// command's size check.
DWORD TcpMonitorXcv(const std::u16string& port, const std::u16string& command, PBYTE input, DWORD inputSize,
                    PBYTE output, DWORD outputSize, DWORD& needed) {
    needed = 0;
    if (!input && inputSize != 0)
        return ERROR_INVALID_PARAMETER;
    std::span<const BYTE> in(input, input ? inputSize : 0);
    if (command == u"AddPort")
        return AddPort(in);
    if (command == u"DeletePort")
        return DeletePort(in);
    if (command == u"ConfigurePort")
        return ConfigurePort(in);
    if (command == u"GetConfigInfo")
        return GetConfigInfo(port, in, output, outputSize, needed);
    return ERROR_NOT_SUPPORTED;
}

} // namespace platform::spooler
