#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "platform/ip_helper.h"
#include "platform/win_errors.h"
#include "setup_wizard/wifi_status.h"

namespace {

// Room for the adapters of most computers, so that one call usually does:
// each call reads the computer's whole adapter list.
constexpr std::size_t kUsualAdapters = 8;

} // namespace

int HasWirelessAdapter() {
    // Whole records, so the list is aligned for its pointers.
    std::vector<IP_ADAPTER_INFO> buffer(kUsualAdapters);
    ULONG size = static_cast<ULONG>(buffer.size() * sizeof(IP_ADAPTER_INFO));
    ULONG result = GetAdaptersInfo(buffer.data(), &size);
    if (result == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size / sizeof(IP_ADAPTER_INFO) + 1);
        size = static_cast<ULONG>(buffer.size() * sizeof(IP_ADAPTER_INFO));
        result = GetAdaptersInfo(buffer.data(), &size);
    }
    if (result != ERROR_SUCCESS)
        return 0;
    for (const IP_ADAPTER_INFO* adapter = buffer.data(); adapter; adapter = adapter->Next) {
        OutputDebugStringA(adapter->Description);
        OutputDebugStringA(std::to_string(adapter->Type).c_str());
        if (adapter->Type == IF_TYPE_IEEE80211)
            return 1;
    }
    return 0;
}
