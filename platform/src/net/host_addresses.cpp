// Address text through the host's converters.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

#include "net/net_host.h"

namespace platform::net {

bool ParseIpAddress(std::string_view text, IpAddress& address) {
    if (text.size() > 63)
        return false;
    std::string copy(text);
    IpAddress parsed;
    if (::inet_pton(AF_INET, copy.c_str(), parsed.bytes.data()) == 1) {
        parsed.family = 4;
    } else if (::inet_pton(AF_INET6, copy.c_str(), parsed.bytes.data()) == 1) {
        parsed.family = 6;
    } else {
        return false;
    }
    address = parsed;
    return true;
}

std::string FormatIpAddress(const IpAddress& address) {
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(address.family == 4 ? AF_INET : AF_INET6, address.bytes.data(), text, sizeof text);
    return text;
}

bool ParseClassicIpv4(const char* text, IpAddress& address) {
    in_addr parsed{};
    if (::inet_aton(text, &parsed) == 0)
        return false;
    address = IpAddress{};
    std::memcpy(address.bytes.data(), &parsed, 4);
    return true;
}

} // namespace platform::net
