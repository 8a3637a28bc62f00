// The phone-book requests byte for byte, and reply payloads read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/device_protocol.h"
#include "device_test_bytes.h"

namespace {

using namespace device_test;

Bytes Text(const char* text, std::size_t width) {
    Bytes out(width, 0);
    std::memcpy(out.data(), text, std::strlen(text));
    return out;
}

Tag_PhoneInfo Entry(int number, const char* name, const char* fax) {
    Tag_PhoneInfo e;
    e.number = number;
    std::strncpy(e.name, name, kPhoneTextBytes);
    std::strncpy(e.fax, fax, kPhoneTextBytes);
    return e;
}

Tag_GroupInfo Group(int id, const char* name, std::initializer_list<int> slots) {
    Tag_GroupInfo g;
    g.id = static_cast<std::uint8_t>(id);
    std::strncpy(g.name, name, kPhoneTextBytes);
    int i = 0;
    for (int s : slots) {
        g.members[i++] = static_cast<std::uint8_t>(s);
        g.memberCount = static_cast<std::uint8_t>(g.memberCount + (s != 0));
    }
    return g;
}

TEST(DeviceRequests, ReadRequestIsTheMarkAndOneBareHeader) {
    const DeviceWrites writes = BuildReadRequest();
    const Bytes expected = {'@', 'F', 'A', 'X',
                            '1', 'P', 'F', 'M', 15, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                            0,   0,   0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(Cat({writes[0], writes[1]}), expected);
    EXPECT_EQ(writes[0].size(), 4u);
}

TEST(DeviceRequests, WriteOfOneEntryAndOneGroupIsFiveWritesOf270Bytes) {
    const Tag_PhoneInfo entries[] = {Entry(5, "Ann", "123")};
    const Tag_GroupInfo groups[] = {Group(3, "Sales", {3, 0, 7})};
    const DeviceWrites writes = BuildWriteRequest(entries, groups);

    const Bytes mark = {'@', 'F', 'A', 'X'};
    const Bytes speedHeader = {'1', 'P', 'F', 'M', 16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                               0,   0,   0,   0,   67, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes speedPayload = Cat({{1, 1, 5}, Text("Ann", 32), Text("123", 32)});
    const Bytes groupHeader = {'1', 'P', 'F', 'M', 16,  0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                               0,   0,   0,   0,   135, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Group 3 travels as 203; slots 3, 0, 7 go out compacted with count 2.
    const Bytes groupPayload = Cat({{2, 1, 203}, Text("Sales", 32), {2, 3, 7}, Bytes(97, 0)});

    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[0], mark);
    EXPECT_EQ(writes[1], speedHeader);
    EXPECT_EQ(writes[2], speedPayload);
    EXPECT_EQ(writes[3], groupHeader);
    EXPECT_EQ(writes[4], groupPayload);
    std::size_t total = 0;
    for (const Bytes& w : writes)
        total += w.size();
    EXPECT_EQ(total, 270u);
}

TEST(DeviceRequests, EmptyBookSendsTwoBytePayloads) {
    const DeviceWrites writes = BuildWriteRequest({}, {});
    EXPECT_EQ(writes[2], (Bytes{1, 0}));
    EXPECT_EQ(writes[4], (Bytes{2, 0}));
}

TEST(DeviceReplies, PayloadsReadBackAsTheyWereWritten) {
    const std::string full32(32, 'x');
    const Tag_PhoneInfo entries[] = {Entry(1, full32.c_str(), "0"), Entry(200, "Bo", full32.c_str())};
    const Tag_GroupInfo groups[] = {Group(3, "Sales", {3, 0, 7}), Group(10, full32.c_str(), {})};

    const auto readEntries = ParseSpeedDialPayload(BuildSpeedDialPayload(entries));
    ASSERT_TRUE(readEntries);
    ASSERT_EQ(readEntries->size(), 2u);
    EXPECT_EQ((*readEntries)[0].name, full32); // 32 bytes, no terminator on the wire
    EXPECT_EQ((*readEntries)[1].number, 200);
    EXPECT_STREQ((*readEntries)[1].fax, full32.c_str());

    const auto readGroups = ParseGroupPayload(BuildGroupPayload(groups));
    ASSERT_TRUE(readGroups);
    ASSERT_EQ(readGroups->size(), 2u);
    EXPECT_EQ((*readGroups)[0].id, 3);
    EXPECT_EQ((*readGroups)[0].memberCount, 2);
    EXPECT_EQ((*readGroups)[0].members[0], 3);
    EXPECT_EQ((*readGroups)[0].members[1], 7);
    EXPECT_EQ((*readGroups)[0].members[2], 0);
    EXPECT_EQ((*readGroups)[1].id, 10);
    EXPECT_EQ((*readGroups)[1].name, full32);
}

TEST(DeviceReplies, CountsThatDoNotFitAreRefusedNotCut) {
    const Tag_PhoneInfo entries[] = {Entry(1, "A", "1")};
    const Bytes oneEntry = BuildSpeedDialPayload(entries);
    Bytes group = BuildGroupPayload(std::vector<Tag_GroupInfo>{Group(1, "G", {1})});
    struct Case {
        const char* what;
        Bytes payload;
        bool speedDials;
        bool accepted;
    };
    Bytes overlongMembers = group;
    overlongMembers[2 + 33] = 100; // member count above the 99 slots
    Bytes shortByOne(oneEntry.begin(), oneEntry.end() - 1);
    const Case cases[] = {
        {"empty payload", {}, true, false},
        {"count byte missing", {1}, true, false},
        {"no records", {1, 0}, true, true},
        {"record cut short", shortByOne, true, false},
        {"speed-dial count above 200", Cat({{1, 201}, Bytes(201 * 65, 0)}), true, false},
        {"count larger than the records", {1, 2, 1}, true, false},
        {"trailing bytes after the records", Cat({oneEntry, {9, 9}}), true, true},
        {"no groups", {2, 0}, false, true},
        {"group count above 10", Cat({{2, 11}, Bytes(11 * 133, 0)}), false, false},
        {"member count above 99", overlongMembers, false, false},
        {"group record cut short", Bytes(group.begin(), group.end() - 1), false, false},
    };
    for (const Case& c : cases) {
        const bool accepted = c.speedDials ? ParseSpeedDialPayload(c.payload).has_value()
                                           : ParseGroupPayload(c.payload).has_value();
        EXPECT_EQ(accepted, c.accepted) << c.what;
    }
}

TEST(DeviceReplies, GroupNumbersWrapInEightBits) {
    // A device number below 200 comes back as id - 200 modulo 256.
    Bytes payload = Cat({{2, 1, 5}, Text("Odd", 32), {0}, Bytes(99, 0)});
    const auto groups = ParseGroupPayload(payload);
    ASSERT_TRUE(groups);
    EXPECT_EQ((*groups)[0].id, static_cast<std::uint8_t>(5 - 200));
}

TEST(DeviceReplies, StatusNames) {
    EXPECT_STREQ(StatusName(0), "e_Success");
    EXPECT_STREQ(StatusName(2), "e_Busy");
    EXPECT_STREQ(StatusName(6), "e_DiskFull");
    EXPECT_STREQ(StatusName(7), "msgHead.Status = Error");
}

} // namespace
