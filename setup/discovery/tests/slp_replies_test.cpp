#include "setup_discovery/slp_replies.h"

#include <gtest/gtest.h>

#include <vector>

#include "slp_responder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An attribute reply: SLP header (zero bytes in it), the attribute text,
// then filler attribute text up to `size` bytes when it is larger.
Bytes SlpReply(std::string_view attributes, std::size_t size = 0) {
    Bytes d = {0x02, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x31, 0xCC,
               0x00, 0x02, 'e',  'n',  0x00, 0x00, 0x00, 0x00};
    d.insert(d.end(), attributes.begin(), attributes.end());
    if (d.size() < size) {
        d.push_back(',');
        d.resize(size, 'x');
    }
    return d;
}

const std::string kAttributes =
    "(printer-name=PRN-01),(x-ip-addr=192.168.1.20),(x-1284-device-id=MFG:ZE;MDL:ZE-RUV 7306;CMD:PCL;)";

TEST(SlpReplies, ShortRepliesArePassedOverAtEachMinimum) {
    const struct {
        std::size_t size, minimum;
        bool wantAddress, parsed;
    } cases[] = {{99, kSlpMinimumReplyIPv4, false, false},
                 {100, kSlpMinimumReplyIPv4, false, true},
                 {69, kSlpMinimumReplyIPv6, true, false},
                 {70, kSlpMinimumReplyIPv6, true, true}};
    const std::string compact = "MDL:Z7;(printer-name=P1)(x-ip-addr=10.0.0.5)"; // fits in 69 bytes
    for (const auto& c : cases) {
        Bytes d = SlpReply(compact, c.size);
        d.resize(c.size); // exactly that many bytes arrived
        const auto device = ReadSlpDevice(d, c.minimum, c.wantAddress);
        EXPECT_EQ(device.has_value(), c.parsed) << c.size;
        if (device) {
            EXPECT_EQ(device->model, "Z7");
            EXPECT_EQ(device->printerName, "P1");
            EXPECT_EQ(device->address, c.wantAddress ? "10.0.0.5" : "");
        }
    }
}

TEST(SlpReplies, ValuesAreBoundedByTheirWindowAndByWhatArrived) {
    const std::string m31(31, 'M');
    const std::string m32(32, 'M');
    const struct {
        const char* name;
        Bytes datagram;
        std::string model;
    } cases[] = {
        {"31 characters", SlpReply("MDL:" + m31 + ";"), m31},
        {"32 characters", SlpReply("MDL:" + m32 + ";"), ""},
        {"empty value", SlpReply("MDL:;"), ""},
        {"no key", SlpReply("MODEL:ZE;"), ""},
        {"runs past the datagram", SlpReply("MDL:ZE-RUV 7306"), ""},
        {"key at the very end", SlpReply("MDL:"), ""},
        {"first key counts", SlpReply("MDL:ZE-A;MDL:ZE-B;"), "ZE-A"},
        {"zero byte inside", SlpReply(std::string("MDL:ZE\0RUV;", 11)), ""},
        {"key after zero bytes", SlpReply(std::string("\0\0\0MDL:ZE-RUV 7306;", 19)), "ZE-RUV 7306"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSlpValue(c.datagram, "MDL:", ';'), c.model) << c.name;

    // The end must come within the 32 bytes even when the datagram goes on.
    Bytes stale = SlpReply("MDL:" + m32);
    stale.resize(1024, ';');
    EXPECT_EQ(GetSlpValue(stale, "MDL:", ';'), "");
    // A terminator only past the received length isn't seen.
    const Bytes cut = SlpReply("MDL:ZE;");
    EXPECT_EQ(GetSlpValue(std::span(cut).first(cut.size() - 1), "MDL:", ';'), "");
}

TEST(SlpReplies, AddressesMustBeUsableAsPortsAndLinksAndNamesAsHostNames) {
    const struct {
        std::string address;
        bool accepted;
    } addresses[] = {{"192.168.1.20", true},  {"10.0.0.5", true},          {"fe80::1", false},
                     {"255.255.255.255", false}, {"0.1.2.3", false},       {"192.168.1", false},
                     {"300.1.1.1", false},    {"1.2.3.4/../x", false},     {"evil.example", false}};
    for (const auto& a : addresses) {
        const Bytes d = SlpReply("(printer-name=PRN-01)(x-ip-addr=" + a.address + ")MDL:ZE-RUV 7306;", 120);
        EXPECT_EQ(GetSlpIpAddress(d, "x-ip-addr="), a.accepted ? a.address : "") << a.address;
        EXPECT_EQ(ReadSlpDevice(d, kSlpMinimumReplyIPv6, true).has_value(), a.accepted) << a.address;
        // The IPv4 search takes the sender's address, not this one.
        EXPECT_TRUE(ReadSlpDevice(d, kSlpMinimumReplyIPv4, false).has_value()) << a.address;
    }
    // A name is kept when it can stand for the address; otherwise the
    // printer is still read, by its address alone. As a responder sends it.
    const std::string name31 = "P" + std::string(29, 'R') + "1";
    const struct {
        std::string name;
        bool kept;
    } names[] = {{"PRN-01", true},          {"10.0.0.5", true},           {"", false},
                 {"PRN 01", false},         {"a&calc", false},            {"printer.local", false},
                 {"123456", false},         {"ABCDEFGHIJKLMNOP", true},   {"PRN-7306MF-OFFICE", true},
                 {name31, true},            {name31 + "X", false},        {"-PRN", false},
                 {"PRN-", false},           {"Dr\xC3\xBC" "cker", false},       {"P-1", true}};
    for (const auto& n : names) {
        const std::string reply = discovery_testing::SlpAttributeReply("ZE-RUV 7306", n.name, "192.168.1.20");
        const auto device = ReadSlpDevice(Bytes(reply.begin(), reply.end()), kSlpMinimumReplyIPv4, false);
        ASSERT_TRUE(device) << n.name;
        EXPECT_EQ(device->model, "ZE-RUV 7306") << n.name;
        EXPECT_EQ(device->printerName, n.kept ? n.name : "") << n.name;
    }
    // A full reply as a device sends it.
    const auto device = ReadSlpDevice(SlpReply(kAttributes), kSlpMinimumReplyIPv4, true);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->model, "ZE-RUV 7306");
    EXPECT_EQ(device->printerName, "PRN-01");
    EXPECT_EQ(device->address, "192.168.1.20");
}

} // namespace
