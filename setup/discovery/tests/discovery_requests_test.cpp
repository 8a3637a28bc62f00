#include "setup_discovery/discovery_requests.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> Ascii(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(DiscoveryRequests, SnmpGetRequestsAreTheFixedFortyBytes) {
    const struct {
        SnmpQuery query;
        std::uint8_t arc;
    } cases[] = {{SnmpQuery::Identity, 0x02}, {SnmpQuery::Name, 0x05}, {SnmpQuery::Description, 0x01}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> expected = {
            0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 0x70, 0x75, 0x62, 0x6C, 0x69, 0x63, 0xA0,
            0x19, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
            0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, c.arc, 0x00, 0x05, 0x00};
        EXPECT_EQ(Bytes(BuildSnmpGetRequest(c.query)), expected) << int(c.arc);
    }
}

TEST(DiscoveryRequests, SlpAttrRequestIsTheFixedFiftySixBytes) {
    const auto expected = Join({{0x02, 0x06, 0x00, 0x00, 0x38, 0x20, 0x00, 0x00, 0x00, 0x00, 0x31, 0xCC, 0x00, 0x02},
                                Ascii("en"),
                                {0x00, 0x00, 0x00, 0x17},
                                Ascii("service:printer:raw-tcp"),
                                {0x00, 0x07},
                                Ascii("DEFAULT"),
                                {0x00, 0x00, 0x00, 0x00}});
    ASSERT_EQ(expected.size(), 56u);
    EXPECT_EQ(Bytes(BuildSlpAttrRequest()), expected);
}

TEST(DiscoveryRequests, InternetChecksumFoldsCarriesAndPadsOddLengths) {
    // The worked example of RFC 1071 (sum 0xDDF2), an odd length, nothing.
    const std::vector<std::uint8_t> example = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    EXPECT_EQ(InternetChecksum(example), 0x220D);
    const std::vector<std::uint8_t> odd = {0x01, 0x02, 0x03};
    EXPECT_EQ(InternetChecksum(odd), 0xFBFD);
    EXPECT_EQ(InternetChecksum({}), 0xFFFF);
    const std::vector<std::uint8_t> carries(6, 0xFF);
    EXPECT_EQ(InternetChecksum(carries), 0x0000);
}

TEST(DiscoveryRequests, IcmpEchoCarriesIdentifierSequenceAndChecksum) {
    auto expected = Join({{0x08, 0x00, 0x91, 0x76, 0x12, 0x34, 0x00, 0x01}, std::vector<std::uint8_t>(32, 0x45)});
    const auto echo = BuildIcmpEchoRequest(0x1234, 0x0001);
    EXPECT_EQ(Bytes(echo), expected);
    // A receiver summing the whole message, checksum included, gets zero.
    EXPECT_EQ(InternetChecksum(echo), 0x0000);
    EXPECT_EQ(InternetChecksum(BuildIcmpEchoRequest(0xFFFF, 0xFFFF)), 0x0000);
}

} // namespace
