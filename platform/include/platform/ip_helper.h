// IP configuration: the machine's network adapters and its IPv4 address
// table, with Windows' size protocol (ask with too small a buffer, get the
// size needed, ask again).
//
// The machine reports the host's interfaces unless a test gave it adapters
// of its own (SetMachineAdapters): those are kept in the machine folder, so
// every process of the machine sees them, and are reported instead. Loopback
// comes last among the adapters, as on Windows, and never in the adapter
// information list.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "platform/winsock.h"

// Interface types.
#define IF_TYPE_OTHER 1
#define IF_TYPE_ETHERNET_CSMACD 6
#define IF_TYPE_SOFTWARE_LOOPBACK 24
#define IF_TYPE_TUNNEL 131
#define IF_TYPE_IEEE80211 71
#define MIB_IF_TYPE_OTHER 1
#define MIB_IF_TYPE_ETHERNET 6
#define MIB_IF_TYPE_LOOPBACK 24

#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_ADDRESS_LENGTH 8
#define MAX_DHCPV6_DUID_LENGTH 130

// GetAdaptersAddresses flags.
#define GAA_FLAG_SKIP_UNICAST 0x0001
#define GAA_FLAG_SKIP_ANYCAST 0x0002
#define GAA_FLAG_SKIP_MULTICAST 0x0004
#define GAA_FLAG_SKIP_DNS_SERVER 0x0008
#define GAA_FLAG_INCLUDE_PREFIX 0x0010
#define GAA_FLAG_SKIP_FRIENDLY_NAME 0x0020

// IP_ADAPTER_ADDRESSES Flags bits.
#define IP_ADAPTER_DHCP_ENABLED 0x0004
#define IP_ADAPTER_IPV4_ENABLED 0x0080
#define IP_ADAPTER_IPV6_ENABLED 0x0100

#define MIB_IPADDR_PRIMARY 0x0001

using PCHAR = char*;
using IF_INDEX = ULONG;
using NET_IF_INDEX = ULONG;
using IFTYPE = ULONG;

// ---- adapter information (IPv4 view) -----------------------------------

struct IP_ADDRESS_STRING {
    char String[4 * 4];
};
using IP_MASK_STRING = IP_ADDRESS_STRING;

struct IP_ADDR_STRING {
    IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
};
using PIP_ADDR_STRING = IP_ADDR_STRING*;

struct IP_ADAPTER_INFO {
    IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    PIP_ADDR_STRING CurrentIpAddress;
    IP_ADDR_STRING IpAddressList; // "0.0.0.0" when the adapter has no IPv4 address
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    std::time_t LeaseObtained;
    std::time_t LeaseExpires;
};
using PIP_ADAPTER_INFO = IP_ADAPTER_INFO*;

// ---- adapter addresses (all families) -----------------------------------

struct SOCKET_ADDRESS {
    LPSOCKADDR lpSockaddr;
    INT iSockaddrLength;
};

enum IP_PREFIX_ORIGIN { IpPrefixOriginOther = 0, IpPrefixOriginManual, IpPrefixOriginWellKnown, IpPrefixOriginDhcp,
                        IpPrefixOriginRouterAdvertisement };
enum IP_SUFFIX_ORIGIN { IpSuffixOriginOther = 0, IpSuffixOriginManual, IpSuffixOriginWellKnown, IpSuffixOriginDhcp,
                        IpSuffixOriginLinkLayerAddress, IpSuffixOriginRandom };
enum IP_DAD_STATE { IpDadStateInvalid = 0, IpDadStateTentative, IpDadStateDuplicate, IpDadStateDeprecated,
                    IpDadStatePreferred };
enum IF_OPER_STATUS { IfOperStatusUp = 1, IfOperStatusDown, IfOperStatusTesting, IfOperStatusUnknown,
                      IfOperStatusDormant, IfOperStatusNotPresent, IfOperStatusLowerLayerDown };

struct IP_ADAPTER_UNICAST_ADDRESS {
    union {
        ULONGLONG Alignment;
        struct {
            ULONG Length;
            DWORD Flags;
        };
    };
    IP_ADAPTER_UNICAST_ADDRESS* Next;
    SOCKET_ADDRESS Address;
    IP_PREFIX_ORIGIN PrefixOrigin;
    IP_SUFFIX_ORIGIN SuffixOrigin;
    IP_DAD_STATE DadState;
    ULONG ValidLifetime;
    ULONG PreferredLifetime;
    ULONG LeaseLifetime;
    UCHAR OnLinkPrefixLength;
};
using PIP_ADAPTER_UNICAST_ADDRESS = IP_ADAPTER_UNICAST_ADDRESS*;

// Lists the machine does not keep (anycast, multicast, DNS servers,
// prefixes) are always empty; their records are declared for the pointers.
struct IP_ADAPTER_ANYCAST_ADDRESS;
struct IP_ADAPTER_MULTICAST_ADDRESS;
struct IP_ADAPTER_DNS_SERVER_ADDRESS;
struct IP_ADAPTER_PREFIX;

struct IP_ADAPTER_ADDRESSES {
    union {
        ULONGLONG Alignment;
        struct {
            ULONG Length;
            IF_INDEX IfIndex; // the IPv4 interface index; 0 when IPv4 is off
        };
    };
    IP_ADAPTER_ADDRESSES* Next;
    PCHAR AdapterName;
    PIP_ADAPTER_UNICAST_ADDRESS FirstUnicastAddress;
    IP_ADAPTER_ANYCAST_ADDRESS* FirstAnycastAddress;
    IP_ADAPTER_MULTICAST_ADDRESS* FirstMulticastAddress;
    IP_ADAPTER_DNS_SERVER_ADDRESS* FirstDnsServerAddress;
    PWCHAR DnsSuffix;
    PWCHAR Description;
    PWCHAR FriendlyName;
    BYTE PhysicalAddress[MAX_ADAPTER_ADDRESS_LENGTH];
    ULONG PhysicalAddressLength;
    union {
        ULONG Flags;
        struct {
            ULONG DdnsEnabled : 1;
            ULONG RegisterAdapterSuffix : 1;
            ULONG Dhcpv4Enabled : 1;
            ULONG ReceiveOnly : 1;
            ULONG NoMulticast : 1;
            ULONG Ipv6OtherStatefulConfig : 1;
            ULONG NetbiosOverTcpipEnabled : 1;
            ULONG Ipv4Enabled : 1;
            ULONG Ipv6Enabled : 1;
            ULONG Ipv6ManagedAddressConfigurationSupported : 1;
        };
    };
    DWORD Mtu;
    IFTYPE IfType;
    IF_OPER_STATUS OperStatus;
    IF_INDEX Ipv6IfIndex; // 0 when IPv6 is off
    DWORD ZoneIndices[16];
    IP_ADAPTER_PREFIX* FirstPrefix;
};
using PIP_ADAPTER_ADDRESSES = IP_ADAPTER_ADDRESSES*;

// ---- IPv4 address table -------------------------------------------------

struct MIB_IPADDRROW {
    DWORD dwAddr; // network byte order
    IF_INDEX dwIndex;
    DWORD dwMask; // network byte order
    DWORD dwBCastAddr;
    DWORD dwReasmSize;
    unsigned short unused1;
    unsigned short wType;
};

struct MIB_IPADDRTABLE {
    DWORD dwNumEntries;
    MIB_IPADDRROW table[1];
};
using PMIB_IPADDRTABLE = MIB_IPADDRTABLE*;

// ERROR_BUFFER_OVERFLOW with *size set when `info` is null or *size too
// small; ERROR_NO_DATA when the machine has no adapter besides loopback.
ULONG GetAdaptersInfo(PIP_ADAPTER_INFO info, PULONG size);
// `family` AF_UNSPEC, AF_INET or AF_INET6: adapters with that protocol
// enabled and only its addresses. ERROR_BUFFER_OVERFLOW with *size set when
// too small; ERROR_NO_DATA when nothing is left to report.
ULONG GetAdaptersAddresses(ULONG family, ULONG flags, PVOID reserved, PIP_ADAPTER_ADDRESSES addresses, PULONG size);
// Every IPv4 address of the machine, loopback included; with `order`
// ascending by address. ERROR_INSUFFICIENT_BUFFER with *size set when too small.
DWORD GetIpAddrTable(PMIB_IPADDRTABLE table, PULONG size, BOOL order);

namespace platform {

// One address of an adapter: dotted IPv4 or IPv6 text and its prefix length.
struct AdapterAddress {
    std::string address;
    unsigned prefixLength = 24;
};

// An adapter as the machine reports it.
struct NetworkAdapter {
    std::string name; // AdapterName
    std::u16string friendlyName;
    std::u16string description;
    DWORD type = IF_TYPE_ETHERNET_CSMACD;
    DWORD index = 0; // interface index; 0 picks the next free one
    bool ipv4Enabled = true;
    bool ipv6Enabled = true;
    std::vector<BYTE> physicalAddress; // at most 8 bytes
    std::vector<AdapterAddress> addresses;
};

// The adapters the machine reports, in order: the test's when it set some,
// else the host's interfaces.
std::vector<NetworkAdapter> MachineAdapters();
// Makes the machine report `adapters` instead of the host's (an empty list:
// a machine without network). False, and nothing changed, when an address
// is not IPv4 or IPv6 text, a prefix is too long, a physical address holds
// more than 8 bytes, or a text holds a line break or is too long.
bool SetMachineAdapters(const std::vector<NetworkAdapter>& adapters);
// Back to the host's interfaces.
void UseHostAdapters();

} // namespace platform
