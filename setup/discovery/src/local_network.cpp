#include "setup_discovery/local_network.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/format.h"
#include "platform/ip_helper.h"
#include "platform/win_errors.h"

namespace {

// The records of a size-protocol call, aligned for the records in front.
using RecordBuffer = std::vector<std::uint64_t>;
RecordBuffer BufferFor(ULONG bytes) { return RecordBuffer(bytes / sizeof(std::uint64_t) + 1); }

// Four address bytes in network order.
std::u16string DottedText(const void* bytes) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return platform::Format(u"%d.%d.%d.%d", int{b[0]}, int{b[1]}, int{b[2]}, int{b[3]});
}

} // namespace

std::u16string DottedAddress(const sockaddr_in& address) { return DottedText(&address.sin_addr); }

int GetLocalIPv4Addresses(LocalAddressSlots& slots) {
    ULONG size = 0;
    if (GetIpAddrTable(nullptr, &size, TRUE) != ERROR_INSUFFICIENT_BUFFER)
        return 0;
    RecordBuffer buffer = BufferFor(size);
    auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
    if (GetIpAddrTable(table, &size, TRUE) != NO_ERROR)
        return 0;
    int filled = 0;
    const DWORD rows = std::min<DWORD>(table->dwNumEntries, kMaxLocalAddresses);
    for (DWORD i = 0; i < rows; ++i) {
        const std::u16string text = DottedText(&table->table[i].dwAddr);
        if (text == u"127.0.0.1")
            continue;
        platform::CopyTruncated(text, slots[filled], kAddressSlotChars);
        ++filled;
    }
    return filled;
}

bool IsIPv6Only() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0)
        return false;
    bool ipv6Only = false;
    ULONG size = 0;
    if (GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, nullptr, &size) == ERROR_BUFFER_OVERFLOW) {
        RecordBuffer buffer = BufferFor(size);
        auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
        if (GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, first, &size) != NO_ERROR)
            ipv6Only = true;
        else if (first->Ipv4Enabled)
            ipv6Only = false;
        else if (first->Ipv6Enabled)
            ipv6Only = true;
        else
            ipv6Only = first->IfIndex == 0;
    }
    WSACleanup();
    return ipv6Only;
}

AddrInfoPtr ResolveIPv4(std::string_view host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = host.empty() ? AI_PASSIVE : 0;
    const std::string name(host);
    addrinfo* result = nullptr;
    if (getaddrinfo(host.empty() ? nullptr : name.c_str(), "0", &hints, &result) != 0)
        return nullptr;
    return AddrInfoPtr(result);
}

std::u16string MachineAddress() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0)
        return {};
    std::u16string address;
    char name[256] = {};
    if (gethostname(name, sizeof name) == 0) {
        const hostent* host = gethostbyname(name);
        if (host && host->h_addrtype == AF_INET && host->h_addr_list && host->h_addr_list[0]) {
            address = DottedText(host->h_addr_list[0]);
        }
    }
    WSACleanup();
    return address;
}
