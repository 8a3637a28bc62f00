#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "setup_discovery/received_datagram.h"
#include "setup_discovery/snmp_replies.h"
#include "setup_discovery/snmp_responders.h"
#include "snmp_answers.h"

namespace {

void Receive(ReceivedDatagram& buffer, std::string_view datagram) {
    std::memcpy(buffer.space().data(), datagram.data(), datagram.size());
    buffer.setLength(datagram.size());
}

TEST(SearchBuffers, AShortAnswerNeverShowsTheTailOfAnEarlierOne) {
    ReceivedDatagram buffer;
    // A long description answer, then one cut short.
    const std::string answer = discovery_testing::SnmpGetResponse(1, 0x04, "ZE-RUV 7306 office printer");
    Receive(buffer, answer);
    EXPECT_EQ(SnmpDescription(buffer.bytes()), "ZE-RUV 7306 office printer");
    buffer.clear();
    EXPECT_TRUE(std::all_of(buffer.space().begin(), buffer.space().end(), [](auto b) { return b == 0; }));
    // Without clearing, the earlier bytes still lie behind the cut one, but are not read.
    Receive(buffer, answer);
    Receive(buffer, answer.substr(0, answer.size() - 1));
    EXPECT_EQ(SnmpDescription(buffer.bytes()), std::nullopt);

    buffer.setLength(5000);
    EXPECT_EQ(buffer.bytes().size(), kDatagramBufferBytes);
}

TEST(SearchBuffers, TheResponderListHoldsEachDeviceOnceUpToItsBound) {
    SnmpResponders responders;
    EXPECT_TRUE(responders.add(0x0A000001));
    EXPECT_FALSE(responders.add(0x0A000001)) << "a device answering twice";
    for (std::uint32_t i = 2; i <= kMaxSnmpResponders; ++i)
        EXPECT_TRUE(responders.add(0x0A000000 + i));
    EXPECT_FALSE(responders.add(0x0B000000));
    ASSERT_EQ(responders.addresses().size(), kMaxSnmpResponders);
    EXPECT_EQ(responders.addresses()[0], 0x0A000001u);
    EXPECT_EQ(responders.addresses().back(), 0x0A000000u + kMaxSnmpResponders);
}

} // namespace
