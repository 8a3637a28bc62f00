#include "setup_discovery/snmp_replies.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& out, std::span<const std::uint8_t> more) { out.insert(out.end(), more.begin(), more.end()); }

const Bytes kSysObjectId = {0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00};
const Bytes kPublic = {'p', 'u', 'b', 'l', 'i', 'c'};

// A GetResponse with two-byte lengths; its value is `value`, an OID.
Bytes LongAnswer(std::span<const std::uint8_t> value) {
    Bytes d = {0x30, 0x82, 0x00, 0x00, 0x02, 0x01, 0x00, 0x04, 0x06};
    Append(d, kPublic);
    Append(d, Bytes{0xA2, 0x82, 0x00, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00});
    Append(d, Bytes{0x30, 0x82, 0x00, 0x00, 0x30, 0x82, 0x00, 0x00});
    Append(d, kSysObjectId);
    d.push_back(0x06);
    d.push_back(static_cast<std::uint8_t>(value.size()));
    Append(d, value);
    return d;
}

// A GetResponse with one-byte lengths; value length n, value `value`.
Bytes ShortAnswer(std::uint8_t n, std::span<const std::uint8_t> value) {
    Bytes d = {0x30, 0x00, 0x02, 0x01, 0x00, 0x04, 0x06};
    Append(d, kPublic);
    Append(d, Bytes{0xA2, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x00, 0x30, 0x00});
    Append(d, kSysObjectId);
    d.push_back(0x06);
    d.push_back(n);
    Append(d, value);
    return d;
}

TEST(SnmpReplies, IdentityAnswersAcceptedWholeAndRefusedWhenCutBeforeAnyOffsetRead) {
    const SnmpDeviceIds& ids = DefaultSnmpDeviceIds();
    Bytes makerValue(ids.makerOidPrefix.begin(), ids.makerOidPrefix.end());
    makerValue.push_back(0x07); // a model arc after the maker's
    const Bytes second(ids.secondOid.begin(), ids.secondOid.end());
    Bytes thirteen = second;
    thirteen.push_back(0x01);

    const struct {
        const char* name;
        Bytes datagram;
        std::size_t needed; // bytes up to the last one examined
        bool longForm;
    } cases[] = {
        {"long, maker prefix", LongAnswer(makerValue), 57, true},
        {"long, prefix is the whole value", LongAnswer(std::span(makerValue).first(9)), 57, true},
        {"short, n 0", ShortAnswer(0, {}), 40, false},
        {"short, n 12", ShortAnswer(12, second), 52, false},
        {"short, n 5 of 12", ShortAnswer(5, std::span(second).first(5)), 45, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto check = c.longForm ? CheckSnmpReplyLong : CheckSnmpReplyShort;
        EXPECT_TRUE(check(c.datagram, ids));
        for (std::size_t size = 0; size < c.needed; ++size)
            EXPECT_FALSE(check(std::span(c.datagram).first(size), ids)) << size;
        // The other form never takes it.
        auto other = c.longForm ? CheckSnmpReplyShort : CheckSnmpReplyLong;
        EXPECT_FALSE(other(c.datagram, ids));
    }
    // Thirteen bytes are more than the second OID has, even when received.
    EXPECT_FALSE(CheckSnmpReplyShort(ShortAnswer(13, thirteen), ids));
    // A length claiming more than arrived.
    EXPECT_FALSE(CheckSnmpReplyShort(ShortAnswer(12, std::span(second).first(11)), ids));
}

TEST(SnmpReplies, IdentityAnswersOfOtherDevicesOrObjectsAreRefused) {
    const SnmpDeviceIds& ids = DefaultSnmpDeviceIds();
    Bytes otherMaker(ids.makerOidPrefix.begin(), ids.makerOidPrefix.end());
    otherMaker[8] ^= 0x01;
    EXPECT_FALSE(CheckSnmpReplyLong(LongAnswer(otherMaker), ids));

    Bytes notLeading(ids.secondOid.begin() + 1, ids.secondOid.end());
    EXPECT_FALSE(CheckSnmpReplyShort(ShortAnswer(11, notLeading), ids));

    const Bytes maker(ids.makerOidPrefix.begin(), ids.makerOidPrefix.end());
    const struct {
        std::size_t offset;
        std::uint8_t value;
    } spoiled[] = {{0, 0x31}, {1, 0x81}, {9, 'P'}, {15, 0xA0}, {16, 0x81}, {28, 0x31},
                   {29, 0x81}, {33, 0x81}, {36, 0x04}, {37, 0x09}, {44, 0x05}, {46, 0x04}};
    for (const auto& s : spoiled) {
        Bytes d = LongAnswer(maker);
        d[s.offset] = s.value;
        EXPECT_FALSE(CheckSnmpReplyLong(d, ids)) << s.offset;
    }
    // Another community or a sysName answer in the short form.
    Bytes community = ShortAnswer(0, {});
    community[7] = 'x';
    EXPECT_FALSE(CheckSnmpReplyShort(community, ids));
    Bytes name = ShortAnswer(0, {});
    name[36] = 0x05;
    EXPECT_FALSE(CheckSnmpReplyShort(name, ids));
}

Bytes Text(std::string_view text) { return {text.begin(), text.end()}; }

TEST(SnmpReplies, NameTailIsBoundedByTheAnswerAndTheModelLength) {
    const Bytes answer = Text("0123456789 office ZE-RUV 7306");
    EXPECT_EQ(SnmpNameTail(answer, 11), "ZE-RUV 7306");
    EXPECT_EQ(SnmpNameTail(answer, 4), "7306");
    EXPECT_EQ(SnmpNameTail(answer, 0), "");
    // A name answer shorter than the model name is examined whole.
    EXPECT_EQ(SnmpNameTail(Text("7306"), 11), "7306");
    EXPECT_EQ(SnmpNameTail({}, 11), "");
    // The tail is text: it ends at a zero byte.
    Bytes zero = Text("ZE-RUV 7306");
    zero[6] = 0;
    EXPECT_EQ(SnmpNameTail(zero, 11), "ZE-RUV");
    // No more than 63 bytes are looked at, however long the model name.
    const Bytes longAnswer(100, 'a');
    EXPECT_EQ(SnmpNameTail(longAnswer, 80).size(), kNameTailLimit);
}

TEST(SnmpReplies, DescriptionStopsAtZeroOrAtTheEndOfWhatArrived) {
    Bytes answer = ShortAnswer(20, Text("ZE-RUV 7306 printer"));
    answer.push_back(0);
    answer.resize(1024, 'x'); // stale bytes after the terminator
    EXPECT_EQ(SnmpDescription(answer), "ZE-RUV 7306 printer");

    const Bytes unterminated = ShortAnswer(20, Text("ZE-RUV 7306 printer"));
    EXPECT_EQ(SnmpDescription(unterminated), "ZE-RUV 7306 printer");
    EXPECT_EQ(SnmpDescription(std::span(unterminated).first(40)), "");
    EXPECT_EQ(SnmpDescription(std::span(unterminated).first(12)), "");
    EXPECT_EQ(SnmpDescription(std::span(unterminated).first(43)), "ZE-");
}

} // namespace
