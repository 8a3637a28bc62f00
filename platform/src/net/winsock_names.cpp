// Host names and address look-ups: the machine's own name and "localhost"
// answer from the machine's adapters, every other name from the host's resolver.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/net_adapters.h"
#include "net/winsock_sockets.h"
#include "net/winsock_state.h"
#include "platform/codepages.h"
#include "platform/machine_settings.h"
#include "platform/text.h"

namespace platform::net {
namespace {

std::string OwnName() { return WideToAnsi(GetMachineSettings().computerName); }

bool IsOwnName(const char* name) {
    return *name == 0 || EqualsNoCase(AnsiToWide(name), GetMachineSettings().computerName);
}

bool IsLocalhost(const char* name) { return EqualsNoCase(AnsiToWide(name), u"localhost"); }

IpAddress Loopback(int family) {
    IpAddress address;
    address.family = family;
    if (family == 4)
        address.bytes = {127, 0, 0, 1};
    else
        address.bytes[15] = 1;
    return address;
}

// The machine's own addresses of `family` (0: both), loopback when it has none.
std::vector<IpAddress> OwnAddresses(int family) {
    std::vector<IpAddress> own;
    for (const auto& adapter : ReportedAdapters()) {
        if (adapter.loopback)
            continue;
        for (const auto& address : adapter.addresses) {
            const int f = address.address.family;
            if ((family == 0 || family == f) && (f == 4 ? adapter.info.ipv4Enabled : adapter.info.ipv6Enabled))
                own.push_back(address.address);
        }
    }
    if (own.empty()) {
        if (family != 6)
            own.push_back(Loopback(4));
        if (family != 4)
            own.push_back(Loopback(6));
    }
    return own;
}

int ErrorOf(ResolveError error) {
    switch (error) {
    case ResolveError::None: return 0;
    case ResolveError::NoName: return EAI_NONAME;
    case ResolveError::Again: return EAI_AGAIN;
    case ResolveError::Family: return EAI_FAMILY;
    case ResolveError::Service: return EAI_SERVICE;
    case ResolveError::SocketType: return EAI_SOCKTYPE;
    case ResolveError::Memory: return EAI_MEMORY;
    case ResolveError::BadFlags: return EAI_BADFLAGS;
    case ResolveError::Fail: break;
    }
    return EAI_FAIL;
}

bool ServicePort(const char* service, WORD& port) {
    if (!service || !*service) {
        port = 0;
        return true;
    }
    char* end = nullptr;
    unsigned long number = std::strtoul(service, &end, 10);
    if (*end == 0 && number <= 0xffff) {
        port = static_cast<WORD>(number);
        return true;
    }
    return HostServicePort(service, port);
}

// One result and the address it points at, freed together by freeaddrinfo.
struct AddrInfoBlock {
    addrinfo info;
    sockaddr_storage address;
};

// What gethostbyname returns: kept per thread until its next call.
struct HostEntryStore {
    hostent entry{};
    std::string name;
    std::vector<std::array<BYTE, 4>> addresses;
    std::vector<char*> addressList;
    char* aliases[1] = {nullptr};
};

int Fail(int error) {
    WSASetLastError(error);
    return error;
}

} // namespace
} // namespace platform::net

using namespace platform::net;

int WinsockGetHostName(char* name, int nameLength) {
    if (!WinsockStarted())
        return FailWith(WSANOTINITIALISED);
    std::string own = OwnName();
    if (!name || nameLength < static_cast<int>(own.size()) + 1)
        return FailWith(WSAEFAULT);
    std::memcpy(name, own.c_str(), own.size() + 1);
    return 0;
}

hostent* gethostbyname(const char* name) {
    if (!WinsockStarted()) {
        WSASetLastError(WSANOTINITIALISED);
        return nullptr;
    }
    std::string own = OwnName();
    if (!name)
        name = own.c_str();
    std::vector<IpAddress> addresses;
    IpAddress numeric;
    if (ParseIpAddress(name, numeric)) {
        if (numeric.family == 4)
            addresses.push_back(numeric);
    } else if (IsOwnName(name)) {
        addresses = OwnAddresses(4);
    } else if (IsLocalhost(name)) {
        addresses.push_back(Loopback(4));
    } else {
        std::vector<Resolved> resolved;
        if (HostResolve(name, nullptr, 4, false, false, false, resolved) == ResolveError::None)
            for (const auto& r : resolved)
                addresses.push_back(r.endpoint.address);
    }
    if (addresses.empty()) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    thread_local HostEntryStore store;
    store.name = IsOwnName(name) ? own : name;
    store.addresses.clear();
    for (const auto& address : addresses)
        store.addresses.push_back({address.bytes[0], address.bytes[1], address.bytes[2], address.bytes[3]});
    store.addressList.clear();
    for (auto& address : store.addresses)
        store.addressList.push_back(reinterpret_cast<char*>(address.data()));
    store.addressList.push_back(nullptr);
    store.entry.h_name = store.name.data();
    store.entry.h_aliases = store.aliases;
    store.entry.h_addrtype = AF_INET;
    store.entry.h_length = 4;
    store.entry.h_addr_list = store.addressList.data();
    return &store.entry;
}

INT getaddrinfo(PCSTR node, PCSTR service, const ADDRINFOA* hints, PADDRINFOA* result) {
    if (!WinsockStarted())
        return Fail(WSANOTINITIALISED);
    if (!result)
        return Fail(WSAEINVAL);
    *result = nullptr;
    if (!node && !service)
        return Fail(EAI_NONAME);
    ADDRINFOA ask{};
    if (hints)
        ask = *hints;
    if (ask.ai_family != AF_UNSPEC && ask.ai_family != AF_INET && ask.ai_family != AF_INET6)
        return Fail(EAI_FAMILY);
    const int family = FamilyOf(ask.ai_family);
    const bool passive = ask.ai_flags & AI_PASSIVE, numericHost = ask.ai_flags & AI_NUMERICHOST;
    WORD port;
    if (!ServicePort(service, port))
        return Fail(EAI_SERVICE);

    std::vector<IpAddress> addresses;
    std::string canonical;
    IpAddress numeric;
    if (!node) {
        for (int f : {4, 6})
            if (family == 0 || family == f)
                addresses.push_back(passive ? IpAddress{f, {}, 0} : Loopback(f));
    } else if (ParseIpAddress(node, numeric)) {
        if (family != 0 && numeric.family != family)
            return Fail(EAI_NONAME);
        addresses.push_back(numeric);
    } else if (numericHost) {
        return Fail(EAI_NONAME);
    } else if (IsOwnName(node)) {
        addresses = OwnAddresses(family);
        canonical = OwnName();
    } else if (IsLocalhost(node)) {
        for (int f : {4, 6})
            if (family == 0 || family == f)
                addresses.push_back(Loopback(f));
        canonical = node;
    } else {
        std::vector<Resolved> resolved;
        if (int error = ErrorOf(HostResolve(node, nullptr, family, passive, false, ask.ai_flags & AI_CANONNAME, resolved)))
            return Fail(error);
        for (const auto& r : resolved)
            addresses.push_back(r.endpoint.address);
        canonical = resolved.empty() ? std::string() : resolved.front().canonicalName;
    }

    addrinfo* first = nullptr;
    addrinfo** link = &first;
    for (const auto& address : addresses) {
        auto* block = new AddrInfoBlock{};
        int length = sizeof block->address;
        StoreEndpoint(Endpoint{address, port}, reinterpret_cast<sockaddr*>(&block->address), &length);
        block->info.ai_family = address.family == 4 ? AF_INET : AF_INET6;
        block->info.ai_socktype = ask.ai_socktype;
        block->info.ai_protocol = ask.ai_protocol;
        block->info.ai_addrlen = static_cast<SIZE_T>(length);
        block->info.ai_addr = reinterpret_cast<sockaddr*>(&block->address);
        if (!first && (ask.ai_flags & AI_CANONNAME) && !canonical.empty()) {
            block->info.ai_canonname = new char[canonical.size() + 1];
            std::memcpy(block->info.ai_canonname, canonical.c_str(), canonical.size() + 1);
        }
        *link = &block->info;
        link = &block->info.ai_next;
    }
    *result = first;
    return 0;
}

void freeaddrinfo(PADDRINFOA info) {
    while (info) {
        addrinfo* next = info->ai_next;
        delete[] info->ai_canonname;
        // Every result is the first member of its block.
        delete reinterpret_cast<AddrInfoBlock*>(info);
        info = next;
    }
}
