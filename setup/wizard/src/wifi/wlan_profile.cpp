/*
 * Finds the profile name of the first connected wireless interface. The wlanapi.dll library is
 * loaded at run time and all six calls are looked up before any is used; a missing library or
 * call, or any failing step, gives an empty string. The library is freed again before
 * GetConnectedWlanProfile returns, so no looked-up pointer outlives the call.
 */
#include "platform/libraries.h"
#include "platform/wlan.h"
#include "setup_wizard/wifi_status.h"

namespace {

// The calls of the wireless client library, looked up at run time: older
// systems and servers lack the library.
struct WlanCalls {
    decltype(&WlanOpenHandle) open = nullptr;
    decltype(&WlanCloseHandle) close = nullptr;
    decltype(&WlanFreeMemory) freeMemory = nullptr;
    decltype(&WlanEnumInterfaces) enumInterfaces = nullptr;
    decltype(&WlanGetProfile) getProfile = nullptr;
    decltype(&WlanQueryInterface) query = nullptr;
};

// Goes through a plain function pointer type, so the result of GetProcAddress converts to the
// typed pointer in `proc`.
template <class Proc> bool lookUp(HMODULE library, const char* name, Proc& proc) {
    proc = reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    return proc != nullptr;
}

bool lookUpAll(HMODULE library, WlanCalls& calls) {
    // The && chain stops at the first name not found, so the calls are used only when all six
    // resolved.
    return lookUp(library, "WlanOpenHandle", calls.open) && lookUp(library, "WlanCloseHandle", calls.close) &&
           lookUp(library, "WlanFreeMemory", calls.freeMemory) &&
           lookUp(library, "WlanEnumInterfaces", calls.enumInterfaces) &&
           lookUp(library, "WlanGetProfile", calls.getProfile) && lookUp(library, "WlanQueryInterface", calls.query);
}

std::u16string firstConnectedProfile(const WlanCalls& calls) {
    // Client version 2 is requested from WlanOpenHandle, and the negotiated version is not
    // checked.
    const DWORD kClientVersion = 2;
    DWORD negotiated = 0;
    HANDLE client = nullptr;
    if (calls.open(kClientVersion, nullptr, &negotiated, &client) != ERROR_SUCCESS)
        return {};
    std::u16string profile;
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    if (calls.enumInterfaces(client, nullptr, &list) == ERROR_SUCCESS && list) {
        // The search ends at the first connected interface whose connection query succeeds, even
        // when its answer is too small to read a name from.
        for (DWORD n = 0; n < list->dwNumberOfItems; ++n) {
            const WLAN_INTERFACE_INFO& info = list->InterfaceInfo[n];
            if (info.isState != wlan_interface_state_connected)
                continue;
            DWORD size = 0;
            PVOID data = nullptr;
            if (calls.query(client, &info.InterfaceGuid, wlan_intf_opcode_current_connection, nullptr, &size, &data,
                            nullptr) != ERROR_SUCCESS || !data)
                continue;
            if (size >= sizeof(WLAN_CONNECTION_ATTRIBUTES)) {
                const auto* connection = static_cast<const WLAN_CONNECTION_ATTRIBUTES*>(data);
                const WCHAR* name = connection->strProfileName;
                std::size_t length = 0;
                // The name is counted up to WLAN_MAX_NAME_LENGTH, so a name without a terminating
                // null is still bounded.
                while (length < WLAN_MAX_NAME_LENGTH && name[length])
                    ++length;
                profile.assign(name, length);
            }
            // Memory the library returned goes back through its own free call; the interface list
            // is freed after the loop in the same way.
            calls.freeMemory(data);
            break;
        }
        calls.freeMemory(list);
    }
    calls.close(client, nullptr);
    return profile;
}

} // namespace

std::u16string GetConnectedWlanProfile() {
    HMODULE library = LoadLibraryW(u"wlanapi.dll");
    if (!library)
        return {};
    WlanCalls calls;
    std::u16string profile = lookUpAll(library, calls) ? firstConnectedProfile(calls) : std::u16string();
    FreeLibrary(library);
    return profile;
}
