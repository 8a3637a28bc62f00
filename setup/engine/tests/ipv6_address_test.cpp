#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

#include "platform/text.h"
#include "setup_engine/system_checks.h"

namespace {

int SocketLibrarySays(const std::string& text) {
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.c_str(), &address) == 1 ? 1 : 0;
}

// The installer's forms, with the socket library's parser beside them. Where
// the two differ the installer's answer holds: the address pages and the port
// helpers were built on it.
TEST(IPv6Address, AgainstTheSocketLibrary) {
    const struct {
        const char* text;
        int ours;
        int inetPton;
    } cases[] = {
        {"fe80::1", 1, 1},
        {"::ffff:192.168.0.1", 1, 1},
        {"::FFFF:255.255.255.255", 1, 1},
        {"2001:db8:0:0:0:0:0:1", 1, 1},
        {"1:2:3:4:5:6:7::", 1, 1},
        {"::1", 1, 1},
        {"1::", 1, 1},
        {"1:2:3:4:5:6:1.2.3.4", 1, 1},
        {"1::1.2.3.4", 1, 1},
        {"192.168.0.1", 0, 0},
        {"abcd", 0, 0},      // fewer than two colons: no form
        {"fe80:1", 0, 0},
        {":1", 0, 0},
        {"1:1.2.3.4", 0, 0},
        {"fe80::1%4", 0, 0},
        {"1:2:3:4:5:6:7:8:9", 0, 0},
        {"", 0, 0},
        {"1::2::3", 0, 0},
        {"12345::1", 0, 0},
        {"::ffff:256.1.1.1", 0, 0},
        {"g::1", 0, 0},
        {" fe80::1", 0, 0},
        // The forms differ from the socket library here.
        {"::", 0, 1},                    // needs a group on one side
        {"::2:3:4:5:6:7:8", 0, 1},       // seven groups after a leading "::"
        {"1:2:3:4:5:6:7::8", 0, 0},      // both refuse: nine groups' worth
        {"::ffff:192.168.000.001", 1, 0}, // leading zeros in the IPv4 part
        {"1:2:3:4:5::1.2.3.4", 1, 1},
        {"1:2:3:4:5:6:7:1.2.3.4", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::u16string wide = platform::ToUtf16(c.text);
        EXPECT_EQ(IsIPv6Address(wide.c_str()), c.ours);
        EXPECT_EQ(SocketLibrarySays(c.text), c.inetPton);
    }
    EXPECT_EQ(IsIPv6Address(nullptr), 0);
    const std::u16string huge(5000, u'1');
    EXPECT_EQ(IsIPv6Address(huge.c_str()), 0);
}

} // namespace
