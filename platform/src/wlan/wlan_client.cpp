#include "platform/wlan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "machine/machine_db.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform {
namespace {

using machine_db::Blob;
using machine_db::Connection;
using machine_db::Query;
using machine_db::Text;

const bool g_schema = (machine_db::AddSchema("CREATE TABLE IF NOT EXISTS wlan_interfaces ("
                                             " position INTEGER PRIMARY KEY,"
                                             " guid TEXT NOT NULL,"
                                             " description TEXT NOT NULL,"
                                             " state INTEGER NOT NULL,"
                                             " profile TEXT NOT NULL,"
                                             " ssid BLOB)"),
                       true);

// A client session. The interfaces are read anew on every call, so that a
// test changing them is seen at once.
class WlanClient : public KernelObject {};

bool readInterfaces(std::vector<WlanInterface>& out) {
    DWORD error = machine_db::Transact(machine_db::Access::Read, [&](Connection& c) -> DWORD {
        Query q(c, "SELECT guid, description, state, profile, ssid FROM wlan_interfaces ORDER BY position");
        while (q.Next()) {
            WlanInterface i;
            ParseGuid(ToUtf16(q.TextAt(0)), i.guid);
            i.description = ToUtf16(q.TextAt(1));
            i.state = static_cast<WLAN_INTERFACE_STATE>(q.Int(2));
            i.profileName = ToUtf16(q.TextAt(3));
            auto ssid = q.BlobAt(4);
            i.ssid.assign(ssid.begin(), ssid.end());
            out.push_back(std::move(i));
        }
        return ERROR_SUCCESS;
    });
    return error == ERROR_SUCCESS;
}

// Copies at most `capacity` - 1 units and terminates.
void copyName(WCHAR* target, std::size_t capacity, const std::u16string& text) {
    std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, target);
    target[n] = 0;
}

bool validClient(HANDLE client) { return client && LookupHandleAs<WlanClient>(client) != nullptr; }

// The interface with that GUID, or ERROR_NOT_FOUND / a database error.
DWORD findInterface(const GUID& guid, WlanInterface& found) {
    std::vector<WlanInterface> all;
    if (!readInterfaces(all))
        return ERROR_CANTREAD;
    for (auto& i : all)
        if (i.guid == guid) {
            found = std::move(i);
            return ERROR_SUCCESS;
        }
    return ERROR_NOT_FOUND;
}

std::u16string xmlEscaped(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

bool SetWlanInterfaces(const std::vector<WlanInterface>& interfaces) {
    return machine_db::Transact(machine_db::Access::Write, [&](Connection& c) -> DWORD {
               c.Exec("DELETE FROM wlan_interfaces");
               std::int64_t position = 0;
               for (const auto& i : interfaces) {
                   std::string ssid = i.ssid.substr(0, DOT11_SSID_MAX_LENGTH);
                   c.Exec("INSERT INTO wlan_interfaces (position, guid, description, state, profile, ssid)"
                          " VALUES (?, ?, ?, ?, ?, ?)",
                          {position++, Text{ToUtf8(GuidText(i.guid))}, Text{ToUtf8(i.description)},
                           std::int64_t{i.state}, Text{ToUtf8(i.profileName)},
                           Blob{{reinterpret_cast<const BYTE*>(ssid.data()), ssid.size()}}});
               }
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

std::vector<WlanInterface> GetWlanInterfaces() {
    std::vector<WlanInterface> all;
    readInterfaces(all);
    return all;
}

} // namespace platform

using namespace platform;

DWORD WlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion, HANDLE* clientHandle) {
    if (reserved || !negotiatedVersion || !clientHandle || (clientVersion != 1 && clientVersion != 2))
        return ERROR_INVALID_PARAMETER;
    *clientHandle = InsertHandle(std::make_shared<WlanClient>());
    *negotiatedVersion = clientVersion;
    return ERROR_SUCCESS;
}

DWORD WlanCloseHandle(HANDLE clientHandle, PVOID reserved) {
    if (reserved || !clientHandle)
        return ERROR_INVALID_PARAMETER;
    if (!validClient(clientHandle))
        return ERROR_INVALID_HANDLE;
    RemoveHandle(clientHandle);
    return ERROR_SUCCESS;
}

void WlanFreeMemory(PVOID memory) { std::free(memory); }

DWORD WlanEnumInterfaces(HANDLE clientHandle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* interfaceList) {
    if (reserved || !clientHandle || !interfaceList)
        return ERROR_INVALID_PARAMETER;
    if (!validClient(clientHandle))
        return ERROR_INVALID_HANDLE;
    std::vector<WlanInterface> all;
    if (!readInterfaces(all))
        return ERROR_CANTREAD;
    std::size_t entries = std::max<std::size_t>(all.size(), 1);
    std::size_t size = offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) + entries * sizeof(WLAN_INTERFACE_INFO);
    auto* list = static_cast<WLAN_INTERFACE_INFO_LIST*>(std::calloc(1, size));
    if (!list)
        return ERROR_NOT_ENOUGH_MEMORY;
    list->dwNumberOfItems = static_cast<DWORD>(all.size());
    for (std::size_t n = 0; n < all.size(); ++n) {
        WLAN_INTERFACE_INFO& info = list->InterfaceInfo[n];
        info.InterfaceGuid = all[n].guid;
        copyName(info.strInterfaceDescription, WLAN_MAX_NAME_LENGTH, all[n].description);
        info.isState = all[n].state;
    }
    *interfaceList = list;
    return ERROR_SUCCESS;
}

DWORD WlanGetProfile(HANDLE clientHandle, const GUID* interfaceGuid, LPCWSTR profileName, PVOID reserved,
                     LPWSTR* profileXml, DWORD* flags, DWORD* grantedAccess) {
    if (reserved || !clientHandle || !interfaceGuid || !profileName || !profileXml)
        return ERROR_INVALID_PARAMETER;
    if (!validClient(clientHandle))
        return ERROR_INVALID_HANDLE;
    WlanInterface found;
    if (DWORD error = findInterface(*interfaceGuid, found))
        return error;
    if (found.profileName.empty() || found.profileName != profileName)
        return ERROR_NOT_FOUND;
    std::u16string xml = u"<?xml version=\"1.0\"?>\r\n<WLANProfile><name>" + xmlEscaped(found.profileName) +
                         u"</name><SSIDConfig><SSID><name>" + xmlEscaped(ToUtf16(found.ssid)) +
                         u"</name></SSID></SSIDConfig></WLANProfile>";
    auto* text = static_cast<WCHAR*>(std::calloc(xml.size() + 1, sizeof(WCHAR)));
    if (!text)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::copy(xml.begin(), xml.end(), text);
    *profileXml = text;
    if (flags)
        *flags = 0;
    if (grantedAccess)
        *grantedAccess = 0x00020001; // read and execute
    return ERROR_SUCCESS;
}

DWORD WlanQueryInterface(HANDLE clientHandle, const GUID* interfaceGuid, WLAN_INTF_OPCODE opCode, PVOID reserved,
                         PDWORD dataSize, PVOID* data, PWLAN_OPCODE_VALUE_TYPE valueType) {
    if (reserved || !clientHandle || !interfaceGuid || !dataSize || !data)
        return ERROR_INVALID_PARAMETER;
    if (!validClient(clientHandle))
        return ERROR_INVALID_HANDLE;
    if (opCode != wlan_intf_opcode_current_connection)
        return ERROR_INVALID_PARAMETER;
    WlanInterface found;
    if (DWORD error = findInterface(*interfaceGuid, found))
        return error;
    if (found.state != wlan_interface_state_connected)
        return ERROR_INVALID_STATE;
    auto* attributes = static_cast<WLAN_CONNECTION_ATTRIBUTES*>(std::calloc(1, sizeof(WLAN_CONNECTION_ATTRIBUTES)));
    if (!attributes)
        return ERROR_NOT_ENOUGH_MEMORY;
    attributes->isState = found.state;
    attributes->wlanConnectionMode = wlan_connection_mode_profile;
    copyName(attributes->strProfileName, WLAN_MAX_NAME_LENGTH, found.profileName);
    DOT11_SSID& ssid = attributes->wlanAssociationAttributes.dot11Ssid;
    ssid.uSSIDLength = static_cast<ULONG>(std::min<std::size_t>(found.ssid.size(), DOT11_SSID_MAX_LENGTH));
    std::memcpy(ssid.ucSSID, found.ssid.data(), ssid.uSSIDLength);
    attributes->wlanAssociationAttributes.dot11BssType = 1;
    attributes->wlanAssociationAttributes.wlanSignalQuality = 100;
    *dataSize = sizeof(WLAN_CONNECTION_ATTRIBUTES);
    *data = attributes;
    if (valueType)
        *valueType = 0; // the value in use
    return ERROR_SUCCESS;
}
