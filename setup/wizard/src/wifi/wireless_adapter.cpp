#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "platform/ip_helper.h"
#include "platform/win_errors.h"
#include "setup_wizard/wifi_status.h"

int HasWirelessAdapter() {
    ULONG size = 0;
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW)
        return 0;
    // Whole records, so the list is aligned for its pointers.
    std::vector<IP_ADAPTER_INFO> buffer(size / sizeof(IP_ADAPTER_INFO) + 1);
    size = static_cast<ULONG>(buffer.size() * sizeof(IP_ADAPTER_INFO));
    if (GetAdaptersInfo(buffer.data(), &size) != ERROR_SUCCESS)
        return 0;
    for (const IP_ADAPTER_INFO* adapter = buffer.data(); adapter; adapter = adapter->Next) {
        OutputDebugStringA(adapter->Description);
        OutputDebugStringA(std::to_string(adapter->Type).c_str());
        if (adapter->Type == IF_TYPE_IEEE80211)
            return 1;
    }
    return 0;
}
