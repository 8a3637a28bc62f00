// The configuration records of the standard TCP/IP port monitor, sent with
// XcvDataW. The monitor reads and writes them field by field at these
// offsets; callers fill the structs and pass them as bytes, as on Windows.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

#define MAX_PORTNAME_LEN 64
#define MAX_NETWORKNAME_LEN 49
#define MAX_SNMP_COMMUNITY_STR_LEN 33
#define MAX_QUEUENAME_LEN 33
#define MAX_IPADDR_STR_LEN 16
#define MAX_ADDRESS_STR_LEN 13
#define MAX_DEVICEDESCRIPTION_STR_LEN 257

#define PROTOCOL_RAWTCP_TYPE 1
#define PROTOCOL_LPR_TYPE 2

struct PORT_DATA_1 {
    WCHAR sztPortName[MAX_PORTNAME_LEN];
    DWORD dwVersion;
    DWORD dwProtocol;
    DWORD cbSize;
    DWORD dwReserved;
    WCHAR sztHostAddress[MAX_NETWORKNAME_LEN];
    WCHAR sztSNMPCommunity[MAX_SNMP_COMMUNITY_STR_LEN];
    DWORD dwDoubleSpool;
    WCHAR sztQueue[MAX_QUEUENAME_LEN];
    WCHAR sztIPAddress[MAX_IPADDR_STR_LEN];
    BYTE Reserved[540];
    DWORD dwPortNumber;
    DWORD dwSNMPEnabled;
    DWORD dwSNMPDevIndex;
};

struct DELETE_PORT_DATA_1 {
    WCHAR psztPortName[MAX_PORTNAME_LEN];
    WCHAR psztName[MAX_NETWORKNAME_LEN];
    DWORD dwVersion;
    DWORD dwReserved;
};

struct CONFIG_INFO_DATA_1 {
    BYTE Reserved[128];
    DWORD dwVersion;
};

namespace xcv_layout {
// Byte offsets of the fields the monitor reads and writes.
constexpr std::size_t kPortName = 0;
constexpr std::size_t kVersion = 128;
constexpr std::size_t kProtocol = 132;
constexpr std::size_t kSize = 136;
constexpr std::size_t kReserved = 140;
constexpr std::size_t kHostAddress = 144;
constexpr std::size_t kSnmpCommunity = 242;
constexpr std::size_t kDoubleSpool = 308;
constexpr std::size_t kQueue = 312;
constexpr std::size_t kIpAddress = 378;
constexpr std::size_t kPortNumber = 952;
constexpr std::size_t kSnmpEnabled = 956;
constexpr std::size_t kSnmpDevIndex = 960;
constexpr std::size_t kPortDataSize = 964;

constexpr std::size_t kDeletePortName = 0;
constexpr std::size_t kDeleteName = 128;
constexpr std::size_t kDeleteVersion = 228;
constexpr std::size_t kDeletePortDataSize = 236;

constexpr std::size_t kConfigInfoVersion = 128;
constexpr std::size_t kConfigInfoSize = 132;
} // namespace xcv_layout

static_assert(sizeof(PORT_DATA_1) == xcv_layout::kPortDataSize);
static_assert(offsetof(PORT_DATA_1, dwVersion) == xcv_layout::kVersion);
static_assert(offsetof(PORT_DATA_1, cbSize) == xcv_layout::kSize);
static_assert(offsetof(PORT_DATA_1, sztHostAddress) == xcv_layout::kHostAddress);
static_assert(offsetof(PORT_DATA_1, sztSNMPCommunity) == xcv_layout::kSnmpCommunity);
static_assert(offsetof(PORT_DATA_1, dwDoubleSpool) == xcv_layout::kDoubleSpool);
static_assert(offsetof(PORT_DATA_1, sztQueue) == xcv_layout::kQueue);
static_assert(offsetof(PORT_DATA_1, sztIPAddress) == xcv_layout::kIpAddress);
static_assert(offsetof(PORT_DATA_1, dwPortNumber) == xcv_layout::kPortNumber);
static_assert(offsetof(PORT_DATA_1, dwSNMPDevIndex) == xcv_layout::kSnmpDevIndex);
static_assert(sizeof(DELETE_PORT_DATA_1) == xcv_layout::kDeletePortDataSize);
static_assert(offsetof(DELETE_PORT_DATA_1, dwVersion) == xcv_layout::kDeleteVersion);
static_assert(sizeof(CONFIG_INFO_DATA_1) == xcv_layout::kConfigInfoSize);

// A port monitor of the package is a library exporting these three; the
// spooler forwards the Xcv calls of its ",XcvMonitor"/",XcvPort" handles.
// `object` is the port name, or empty for the monitor itself.
using PFN_XcvOpenPort = BOOL (*)(LPCWSTR object, ACCESS_MASK access, HANDLE* xcv);
using PFN_XcvDataPort = DWORD (*)(HANDLE xcv, LPCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output,
                                  DWORD outputSize, PDWORD outputNeeded);
using PFN_XcvClosePort = BOOL (*)(HANDLE xcv);
