// GetAdaptersInfo, GetAdaptersAddresses and GetIpAddrTable over the
// machine's adapters.
#include <algorithm>
#include <cstring>
#include <functional>

#include "net/net_adapters.h"
#include "net/record_arena.h"
#include "platform/codepages.h"
#include "platform/ip_helper.h"
#include "platform/win_errors.h"

namespace platform::net {
namespace {

// IPv4 bytes as the DWORD Windows keeps them in (network order in memory).
DWORD StoredIpv4(const BYTE* bytes) {
    DWORD value;
    std::memcpy(&value, bytes, 4);
    return value;
}

IpAddress Ipv4Mask(unsigned prefixLength) {
    IpAddress mask;
    for (unsigned bit = 0; bit < std::min(prefixLength, 32u); ++bit)
        mask.bytes[bit / 8] |= static_cast<BYTE>(0x80 >> (bit % 8));
    return mask;
}

void FillAddressString(IP_ADDR_STRING& entry, const HostInterfaceAddress* address) {
    CopyField(entry.IpAddress.String, sizeof entry.IpAddress.String,
              address ? FormatIpAddress(address->address) : "0.0.0.0");
    CopyField(entry.IpMask.String, sizeof entry.IpMask.String,
              address ? FormatIpAddress(Ipv4Mask(address->prefixLength)) : "0.0.0.0");
}

// The adapter information list; returns the size it takes.
std::size_t LayOutAdapterInfo(const std::vector<Adapter>& adapters, BYTE* buffer) {
    RecordArena arena(buffer);
    std::vector<IP_ADAPTER_INFO*> records;
    for (const auto& adapter : adapters) {
        std::vector<const HostInterfaceAddress*> ipv4;
        for (const auto& address : adapter.addresses)
            if (address.address.family == 4)
                ipv4.push_back(&address);
        IP_ADAPTER_INFO* info = arena.Take<IP_ADAPTER_INFO>();
        // Further IPv4 addresses hang off the first one.
        IP_ADDR_STRING* more = ipv4.size() > 1 ? arena.Take<IP_ADDR_STRING>(ipv4.size() - 1) : nullptr;
        if (!info)
            continue;
        if (!records.empty())
            records.back()->Next = info;
        records.push_back(info);
        info->ComboIndex = adapter.info.index;
        CopyField(info->AdapterName, sizeof info->AdapterName, adapter.info.name);
        CopyField(info->Description, sizeof info->Description, WideToAnsi(adapter.info.description));
        info->AddressLength = static_cast<UINT>(adapter.info.physicalAddress.size());
        std::copy(adapter.info.physicalAddress.begin(), adapter.info.physicalAddress.end(), info->Address);
        info->Index = adapter.info.index;
        info->Type = adapter.info.type;
        FillAddressString(info->IpAddressList, ipv4.empty() ? nullptr : ipv4[0]);
        IP_ADDR_STRING* last = &info->IpAddressList;
        for (std::size_t i = 1; i < ipv4.size(); ++i) {
            FillAddressString(more[i - 1], ipv4[i]);
            last->Next = &more[i - 1];
            last = &more[i - 1];
        }
        FillAddressString(info->GatewayList, nullptr);
    }
    return arena.Size();
}

bool FamilyWanted(ULONG family, int addressFamily) {
    return family == AF_UNSPEC || (family == AF_INET && addressFamily == 4) || (family == AF_INET6 && addressFamily == 6);
}

bool ProtocolEnabled(const Adapter& adapter, int addressFamily) {
    return addressFamily == 4 ? adapter.info.ipv4Enabled : adapter.info.ipv6Enabled;
}

sockaddr* LayOutSockaddr(RecordArena& arena, const IpAddress& address, INT& length) {
    if (address.family == 4) {
        sockaddr_in* in = arena.Take<sockaddr_in>();
        length = sizeof(sockaddr_in);
        if (in) {
            in->sin_family = AF_INET;
            std::memcpy(&in->sin_addr, address.bytes.data(), 4);
        }
        return reinterpret_cast<sockaddr*>(in);
    }
    sockaddr_in6* in6 = arena.Take<sockaddr_in6>();
    length = sizeof(sockaddr_in6);
    if (in6) {
        in6->sin6_family = AF_INET6;
        std::memcpy(in6->sin6_addr.u.Byte, address.bytes.data(), 16);
        in6->sin6_scope_id = address.scope;
    }
    return reinterpret_cast<sockaddr*>(in6);
}

std::size_t LayOutAdapterAddresses(const std::vector<const Adapter*>& adapters, ULONG family, ULONG flags,
                                   BYTE* buffer) {
    RecordArena arena(buffer);
    IP_ADAPTER_ADDRESSES* previous = nullptr;
    for (const Adapter* adapter : adapters) {
        IP_ADAPTER_ADDRESSES* record = arena.Take<IP_ADAPTER_ADDRESSES>();
        if (record) {
            if (previous)
                previous->Next = record;
            previous = record;
            record->Length = sizeof(IP_ADAPTER_ADDRESSES);
            record->IfIndex = adapter->info.ipv4Enabled ? adapter->info.index : 0;
            record->Ipv6IfIndex = adapter->info.ipv6Enabled ? adapter->info.index : 0;
            record->PhysicalAddressLength = static_cast<ULONG>(adapter->info.physicalAddress.size());
            std::copy(adapter->info.physicalAddress.begin(), adapter->info.physicalAddress.end(),
                      record->PhysicalAddress);
            record->Ipv4Enabled = adapter->info.ipv4Enabled;
            record->Ipv6Enabled = adapter->info.ipv6Enabled;
            record->Mtu = adapter->loopback ? 0xFFFFFFFFu : 1500;
            record->IfType = adapter->info.type;
            record->OperStatus = adapter->up ? IfOperStatusUp : IfOperStatusDown;
        }
        char* name = arena.Text<char>(adapter->info.name);
        IP_ADAPTER_UNICAST_ADDRESS* previousAddress = nullptr;
        if (!(flags & GAA_FLAG_SKIP_UNICAST)) {
            for (const auto& address : adapter->addresses) {
                if (!FamilyWanted(family, address.address.family) || !ProtocolEnabled(*adapter, address.address.family))
                    continue;
                IP_ADAPTER_UNICAST_ADDRESS* unicast = arena.Take<IP_ADAPTER_UNICAST_ADDRESS>();
                INT length = 0;
                sockaddr* at = LayOutSockaddr(arena, address.address, length);
                if (!unicast)
                    continue;
                unicast->Length = sizeof(IP_ADAPTER_UNICAST_ADDRESS);
                unicast->Address = {at, length};
                unicast->PrefixOrigin = IpPrefixOriginManual;
                unicast->SuffixOrigin = IpSuffixOriginManual;
                unicast->DadState = IpDadStatePreferred;
                unicast->ValidLifetime = unicast->PreferredLifetime = unicast->LeaseLifetime = 0xFFFFFFFFu;
                unicast->OnLinkPrefixLength = static_cast<UCHAR>(address.prefixLength);
                if (previousAddress)
                    previousAddress->Next = unicast;
                else
                    record->FirstUnicastAddress = unicast;
                previousAddress = unicast;
            }
        }
        WCHAR* suffix = arena.Text<WCHAR>(u"");
        WCHAR* description = arena.Text<WCHAR>(adapter->info.description);
        WCHAR* friendly = arena.Text<WCHAR>(flags & GAA_FLAG_SKIP_FRIENDLY_NAME ? std::u16string_view()
                                                                                  : std::u16string_view(adapter->info.friendlyName));
        if (record) {
            record->AdapterName = name;
            record->DnsSuffix = suffix;
            record->Description = description;
            record->FriendlyName = friendly;
        }
    }
    return arena.Size();
}

// The size protocol shared by the adapter calls.
ULONG FillCallersBuffer(BYTE* buffer, PULONG size, const std::function<std::size_t(BYTE*)>& layOut,
                        ULONG tooSmall) {
    std::size_t needed = layOut(nullptr);
    if (!buffer || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return tooSmall;
    }
    std::memset(buffer, 0, needed);
    layOut(buffer);
    return ERROR_SUCCESS;
}

} // namespace
} // namespace platform::net

using namespace platform::net;

ULONG GetAdaptersInfo(PIP_ADAPTER_INFO info, PULONG size) {
    if (!size)
        return ERROR_INVALID_PARAMETER;
    std::vector<Adapter> adapters;
    for (auto& adapter : ReportedAdapters(false)) // IPv4 alone
        if (!adapter.loopback && adapter.info.ipv4Enabled)
            adapters.push_back(std::move(adapter));
    if (adapters.empty())
        return ERROR_NO_DATA;
    return FillCallersBuffer(reinterpret_cast<BYTE*>(info), size,
                             [&](BYTE* buffer) { return LayOutAdapterInfo(adapters, buffer); }, ERROR_BUFFER_OVERFLOW);
}

ULONG GetAdaptersAddresses(ULONG family, ULONG flags, PVOID reserved, PIP_ADAPTER_ADDRESSES addresses, PULONG size) {
    if (!size || reserved || (family != AF_UNSPEC && family != AF_INET && family != AF_INET6))
        return ERROR_INVALID_PARAMETER;
    std::vector<Adapter> all = ReportedAdapters();
    std::vector<const Adapter*> adapters;
    for (const auto& adapter : all)
        if (family == AF_UNSPEC || ProtocolEnabled(adapter, family == AF_INET ? 4 : 6))
            adapters.push_back(&adapter);
    if (adapters.empty())
        return ERROR_NO_DATA;
    return FillCallersBuffer(reinterpret_cast<BYTE*>(addresses), size,
                             [&](BYTE* buffer) { return LayOutAdapterAddresses(adapters, family, flags, buffer); },
                             ERROR_BUFFER_OVERFLOW);
}

DWORD GetIpAddrTable(PMIB_IPADDRTABLE table, PULONG size, BOOL order) {
    if (!size)
        return ERROR_INVALID_PARAMETER;
    std::vector<MIB_IPADDRROW> rows;
    std::vector<IpAddress> keys;
    for (const auto& adapter : ReportedAdapters(false)) { // IPv4 alone
        if (!adapter.info.ipv4Enabled)
            continue;
        for (const auto& address : adapter.addresses) {
            if (address.address.family != 4)
                continue;
            MIB_IPADDRROW row{};
            row.dwAddr = StoredIpv4(address.address.bytes.data());
            row.dwIndex = adapter.info.index;
            row.dwMask = StoredIpv4(Ipv4Mask(address.prefixLength).bytes.data());
            row.dwBCastAddr = 1; // Windows reports 1 here, not a broadcast address
            row.dwReasmSize = 65535;
            row.wType = MIB_IPADDR_PRIMARY;
            rows.push_back(row);
            keys.push_back(address.address);
        }
    }
    if (order) {
        std::vector<std::size_t> byAddress(rows.size());
        for (std::size_t i = 0; i < byAddress.size(); ++i)
            byAddress[i] = i;
        std::stable_sort(byAddress.begin(), byAddress.end(),
                         [&](std::size_t a, std::size_t b) { return keys[a].bytes < keys[b].bytes; });
        std::vector<MIB_IPADDRROW> sorted;
        for (std::size_t i : byAddress)
            sorted.push_back(rows[i]);
        rows = std::move(sorted);
    }
    ULONG needed = static_cast<ULONG>(offsetof(MIB_IPADDRTABLE, table) + rows.size() * sizeof(MIB_IPADDRROW));
    if (!table || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows.size());
    std::copy(rows.begin(), rows.end(), table->table);
    return NO_ERROR;
}
