#include "setup_discovery/snmp_replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_discovery/snmp_message.h"
#include "snmp_answers.h"

namespace {

using discovery_testing::BerLengths;
using discovery_testing::MakerObjectId;
using discovery_testing::SecondObjectId;
using discovery_testing::SnmpGetResponse;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kDescr = 1, kObjectId = 2, kName = 5;

Bytes B(std::string_view bytes) {
    return {bytes.begin(), bytes.end()};
}

Bytes Identity(std::string_view id, BerLengths lengths = BerLengths::Shortest) {
    return B(SnmpGetResponse(kObjectId, 0x06, id, lengths));
}

// The fixed bytes of an identity answer with two-byte lengths, as such an
// agent sends it: the builder and the reader agree with outside bytes.
TEST(SnmpReplies, TwoByteLengthAnswerPinnedAgainstFixedBytes) {
    const Bytes fixed = {0x30, 0x82, 0x00, 0x2F, 0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',  'l',
                         'i',  'c',  0xA2, 0x82, 0x00, 0x20, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02,
                         0x01, 0x00, 0x30, 0x82, 0x00, 0x13, 0x30, 0x82, 0x00, 0x0F, 0x06, 0x08, 0x2B,
                         0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x06, 0x03, 0x2B, 0x06, 0x01};
    EXPECT_EQ(Identity("\x2B\x06\x01", BerLengths::TwoBytes), fixed);
    const auto response = ReadSnmpResponse(fixed);
    ASSERT_TRUE(response);
    const std::vector<SnmpBinding> bindings = SnmpBindings(*response);
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].valueTag, 0x06);
    EXPECT_EQ(Bytes(bindings[0].value.begin(), bindings[0].value.end()), B("\x2B\x06\x01"));
}

TEST(SnmpReplies, IdentityAnswersMatchedByTheirValueInEitherLengthForm) {
    const std::string maker = MakerObjectId(), second = SecondObjectId();
    const struct {
        const char* name;
        Bytes datagram;
        bool maker, second; // CheckSnmpReplyLong, CheckSnmpReplyShort
    } cases[] = {
        {"maker, two-byte lengths", Identity(maker, BerLengths::TwoBytes), true, false},
        {"maker, one-byte lengths", Identity(maker), true, false},
        {"maker prefix is the whole value", Identity(maker.substr(0, 9)), true, false},
        {"maker prefix cut short", Identity(maker.substr(0, 8)), false, false},
        {"second, whole", Identity(second), false, true},
        {"second, two-byte lengths", Identity(second, BerLengths::TwoBytes), false, true},
        {"second, 5 of 12", Identity(second.substr(0, 5)), false, true},
        {"empty value", Identity(""), false, true},
        {"thirteen bytes", Identity(second + '\x01'), false, false},
        {"not a leading part", Identity(second.substr(1)), false, false},
        {"another maker", Identity(maker.substr(0, 8) + '\x02'), false, false},
        {"another community", B(SnmpGetResponse(kObjectId, 0x06, maker, BerLengths::Shortest, "privat")),
         false, false},
        {"value as text", B(SnmpGetResponse(kObjectId, 0x04, maker)), false, false},
        {"sysName bound", B(SnmpGetResponse(kName, 0x06, maker)), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckSnmpReplyLong(c.datagram), c.maker);
        EXPECT_EQ(CheckSnmpReplyShort(c.datagram), c.second);
        EXPECT_EQ(IsSnmpIdentityReply(c.datagram), c.maker || c.second);
    }
}

TEST(SnmpReplies, MalformedAnswersAreRefused) {
    const Bytes whole = Identity(MakerObjectId());
    ASSERT_TRUE(CheckSnmpReplyLong(whole));
    // Cut anywhere: some length claims more than arrived.
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(CheckSnmpReplyLong(std::span(whole).first(size))) << size;
    const struct {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    } spoiled[] = {
        {"not a sequence", 0, 0x31},
        {"indefinite length", 1, 0x80},
        {"five length bytes", 1, 0x85},
        {"version not an integer", 2, 0x04},
        {"a GetRequest", 13, 0xA0},
        {"a tag of several bytes", 13, 0xBF},
        {"binding list longer than the PDU", 25, 0x7F},
    };
    for (const auto& s : spoiled) {
        Bytes d = whole;
        d[s.offset] = s.value;
        EXPECT_FALSE(CheckSnmpReplyLong(d)) << s.name;
    }
    // Bytes after the message are not looked at.
    Bytes trailing = whole;
    trailing.resize(1024, 'x');
    EXPECT_TRUE(CheckSnmpReplyLong(trailing));
}

TEST(SnmpReplies, NameTailIsBoundedByTheNameAndTheModelLength) {
    const Bytes answer = B(SnmpGetResponse(kName, 0x04, "0123456789 office ZE-RUV 7306"));
    EXPECT_EQ(SnmpNameTail(answer, 11), "ZE-RUV 7306");
    EXPECT_EQ(SnmpNameTail(answer, 4), "7306");
    EXPECT_EQ(SnmpNameTail(answer, 0), "");
    // A name shorter than the model name is examined whole.
    EXPECT_EQ(SnmpNameTail(B(SnmpGetResponse(kName, 0x04, "7306")), 11), "7306");
    EXPECT_EQ(SnmpNameTail({}, 11), std::nullopt);
    // The tail is text: it ends at a zero byte.
    EXPECT_EQ(SnmpNameTail(B(SnmpGetResponse(kName, 0x04, std::string("ZE-RUV\0007306", 11))), 11), "ZE-RUV");
    // No more than 63 bytes are looked at, however long the model name.
    EXPECT_EQ(SnmpNameTail(B(SnmpGetResponse(kName, 0x04, std::string(200, 'a'))), 80)->size(),
              kNameTailLimit);
    // Only a text bound to sysName.0 is a name.
    EXPECT_EQ(SnmpNameTail(B(SnmpGetResponse(kDescr, 0x04, "ZE-RUV 7306")), 11), std::nullopt);
    EXPECT_EQ(SnmpNameTail(Identity(MakerObjectId()), 11), std::nullopt);
}

TEST(SnmpReplies, DescriptionIsTheTextBoundToSysDescr) {
    const std::string longText =
        "ZE-RUV 7306 printer, " + std::string(150, 'x'); // past 127: lengths in long form
    const std::string longerText = "ZE-RUV 7306 printer, " + std::string(300, 'y');
    const struct {
        const char* name;
        Bytes datagram;
        std::optional<std::string> expected;
    } cases[] = {
        {"short", B(SnmpGetResponse(kDescr, 0x04, "ZE-RUV 7306 printer")), "ZE-RUV 7306 printer"},
        {"two-byte lengths", B(SnmpGetResponse(kDescr, 0x04, "ZE-RUV 7306", BerLengths::TwoBytes)),
         "ZE-RUV 7306"},
        {"171 characters", B(SnmpGetResponse(kDescr, 0x04, longText)), longText},
        {"321 characters", B(SnmpGetResponse(kDescr, 0x04, longerText)), longerText},
        {"up to a zero byte", B(SnmpGetResponse(kDescr, 0x04, std::string("ZE-RUV\0x", 8))), "ZE-RUV"},
        {"empty", B(SnmpGetResponse(kDescr, 0x04, "")), ""},
        {"sysName bound", B(SnmpGetResponse(kName, 0x04, "ZE-RUV 7306")), std::nullopt},
        {"junk", B("\x30\x05junk!"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnmpDescription(c.datagram), c.expected) << c.name;
    const Bytes cut = B(SnmpGetResponse(kDescr, 0x04, longText));
    EXPECT_EQ(SnmpDescription(std::span(cut).first(cut.size() - 1)), std::nullopt);
}

} // namespace
