// Byte order and address text of Windows Sockets.
#include <cstring>
#include <string>

#include "net/net_host.h"
#include "net/winsock_state.h"
#include "platform/winsock.h"

USHORT htons(USHORT value) { return static_cast<USHORT>((value >> 8) | (value << 8)); }
USHORT ntohs(USHORT value) { return htons(value); }
ULONG htonl(ULONG value) { return __builtin_bswap32(value); }
ULONG ntohl(ULONG value) { return htonl(value); }

ULONG inet_addr(const char* text) {
    platform::net::IpAddress address;
    if (!text || !platform::net::ParseClassicIpv4(text, address))
        return INADDR_NONE;
    ULONG stored;
    std::memcpy(&stored, address.bytes.data(), 4);
    return stored;
}

char* inet_ntoa(in_addr address) {
    thread_local char text[16];
    platform::net::IpAddress ip;
    std::memcpy(ip.bytes.data(), &address.S_un.S_addr, 4);
    std::string dotted = platform::net::FormatIpAddress(ip);
    std::memcpy(text, dotted.c_str(), dotted.size() + 1);
    return text;
}

INT inet_pton(INT family, PCSTR text, PVOID address) {
    if (family != AF_INET && family != AF_INET6) {
        WSASetLastError(WSAEAFNOSUPPORT);
        return -1;
    }
    if (!text || !address) {
        WSASetLastError(WSAEFAULT);
        return -1;
    }
    platform::net::IpAddress ip;
    if (!platform::net::ParseIpAddress(text, ip) || ip.family != (family == AF_INET ? 4 : 6))
        return 0;
    std::memcpy(address, ip.bytes.data(), ip.Size());
    return 1;
}

PCSTR inet_ntop(INT family, const void* address, PSTR text, SIZE_T size) {
    if (family != AF_INET && family != AF_INET6) {
        WSASetLastError(WSAEAFNOSUPPORT);
        return nullptr;
    }
    if (!address || !text) {
        WSASetLastError(WSA_INVALID_PARAMETER);
        return nullptr;
    }
    platform::net::IpAddress ip;
    ip.family = family == AF_INET ? 4 : 6;
    std::memcpy(ip.bytes.data(), address, ip.Size());
    std::string formatted = platform::net::FormatIpAddress(ip);
    if (formatted.size() + 1 > size) {
        WSASetLastError(WSA_INVALID_PARAMETER);
        return nullptr;
    }
    std::memcpy(text, formatted.c_str(), formatted.size() + 1);
    return text;
}
