// The wireless LAN client of the machine ("wlanapi.dll"): the machine's
// wireless interfaces, their state and the network each one is connected to.
// Programs load the library at run time and look the calls up by name, so
// the calls carry C names. Tests set the interfaces with SetWlanInterfaces.
#pragma once

#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/win_types.h"

#ifndef ERROR_INVALID_STATE
#define ERROR_INVALID_STATE 5023L
#endif

#define WLAN_MAX_NAME_LENGTH 256
#define DOT11_SSID_MAX_LENGTH 32

enum WLAN_INTERFACE_STATE : INT {
    wlan_interface_state_not_ready = 0,
    wlan_interface_state_connected = 1,
    wlan_interface_state_ad_hoc_network_formed = 2,
    wlan_interface_state_disconnecting = 3,
    wlan_interface_state_disconnected = 4,
    wlan_interface_state_associating = 5,
    wlan_interface_state_discovering = 6,
    wlan_interface_state_authenticating = 7,
};

enum WLAN_INTF_OPCODE : INT {
    wlan_intf_opcode_current_connection = 7,
};

enum WLAN_CONNECTION_MODE : INT {
    wlan_connection_mode_profile = 0,
};

using WLAN_OPCODE_VALUE_TYPE = INT;
using PWLAN_OPCODE_VALUE_TYPE = WLAN_OPCODE_VALUE_TYPE*;

struct DOT11_SSID {
    ULONG uSSIDLength;
    UCHAR ucSSID[DOT11_SSID_MAX_LENGTH];
};

struct WLAN_INTERFACE_INFO {
    GUID InterfaceGuid;
    WCHAR strInterfaceDescription[WLAN_MAX_NAME_LENGTH];
    WLAN_INTERFACE_STATE isState;
};

// Allocated with room for dwNumberOfItems entries.
struct WLAN_INTERFACE_INFO_LIST {
    DWORD dwNumberOfItems;
    DWORD dwIndex;
    WLAN_INTERFACE_INFO InterfaceInfo[1];
};
using PWLAN_INTERFACE_INFO_LIST = WLAN_INTERFACE_INFO_LIST*;

struct WLAN_ASSOCIATION_ATTRIBUTES {
    DOT11_SSID dot11Ssid;
    INT dot11BssType; // 1: infrastructure
    UCHAR dot11Bssid[6];
    INT dot11PhyType;
    ULONG uDot11PhyIndex;
    ULONG wlanSignalQuality; // 0 to 100
    ULONG ulRxRate;
    ULONG ulTxRate;
};

struct WLAN_SECURITY_ATTRIBUTES {
    BOOL bSecurityEnabled;
    BOOL bOneXEnabled;
    INT dot11AuthAlgorithm;
    INT dot11CipherAlgorithm;
};

struct WLAN_CONNECTION_ATTRIBUTES {
    WLAN_INTERFACE_STATE isState;
    WLAN_CONNECTION_MODE wlanConnectionMode;
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
    WLAN_ASSOCIATION_ATTRIBUTES wlanAssociationAttributes;
    WLAN_SECURITY_ATTRIBUTES wlanSecurityAttributes;
};

extern "C" {
// Client versions 1 and 2; the version granted is the one asked for.
DWORD WlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion, HANDLE* clientHandle);
DWORD WlanCloseHandle(HANDLE clientHandle, PVOID reserved);
// Frees what the other calls returned; null is ignored.
void WlanFreeMemory(PVOID memory);
DWORD WlanEnumInterfaces(HANDLE clientHandle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* interfaceList);
// The profile's XML (freed with WlanFreeMemory); ERROR_NOT_FOUND for a
// profile the interface does not hold.
DWORD WlanGetProfile(HANDLE clientHandle, const GUID* interfaceGuid, LPCWSTR profileName, PVOID reserved,
                     LPWSTR* profileXml, DWORD* flags, DWORD* grantedAccess);
// Only the current connection is answered; ERROR_INVALID_STATE while the
// interface is not connected.
DWORD WlanQueryInterface(HANDLE clientHandle, const GUID* interfaceGuid, WLAN_INTF_OPCODE opCode, PVOID reserved,
                         PDWORD dataSize, PVOID* data, PWLAN_OPCODE_VALUE_TYPE valueType);
}

namespace platform {

// One wireless interface of the machine; the profile and network name count
// only while it is connected.
struct WlanInterface {
    GUID guid{};
    std::u16string description;
    WLAN_INTERFACE_STATE state = wlan_interface_state_disconnected;
    std::u16string profileName;
    std::string ssid; // at most 32 bytes are kept
};

// Replaces the machine's wireless interfaces (in this order); false when the
// machine cannot be written.
bool SetWlanInterfaces(const std::vector<WlanInterface>& interfaces);
std::vector<WlanInterface> GetWlanInterfaces();

} // namespace platform
