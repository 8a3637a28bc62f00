#include "platform/bytes.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Bytes, WriterLaysOutBothByteOrders) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.u16le(0x1234);
    w.u32le(0xA1B2C3D4);
    w.u16be(0x1234);
    w.u32be(0xA1B2C3D4);
    w.u16string(u"Az\u4e2d");
    w.f32le(1.0f);
    w.u64le(0x0102030405060708);
    w.u16string(u"");
    const std::vector<std::uint8_t> expected = {0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0x12, 0x34, 0xA1, 0xB2,
                                                0xC3, 0xD4, 'A',  0,    'z',  0,    0x2D, 0x4E, 0,    0,
                                                0x80, 0x3F, 8,    7,    6,    5,    4,    3,    2,    1};
    EXPECT_EQ(out, expected);

    ByteReader r(out);
    EXPECT_EQ(r.u16le(), 0x1234);
    EXPECT_EQ(r.u32le(), 0xA1B2C3D4u);
    EXPECT_EQ(r.u16be(), 0x1234);
    EXPECT_EQ(r.u32be(), 0xA1B2C3D4u);
    EXPECT_EQ(r.u16string(3), u"Az\u4e2d");
    EXPECT_EQ(r.f32le(), 1.0f);
    EXPECT_EQ(r.u64le(), 0x0102030405060708u);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(Bytes, ReadPastTheEndFailsAndStaysFailed) {
    const std::uint8_t data[3] = {1, 2, 3};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16le(), 0x0201);
    EXPECT_EQ(r.u16le(), 0); // one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0); // sticky
    std::uint8_t buf[2] = {9, 9};
    EXPECT_FALSE(r.bytes(buf, 1));
    EXPECT_EQ(buf[0], 9);
}

TEST(Bytes, HugeCountsDoNotWrap) {
    const std::uint8_t data[4] = {};
    ByteReader r(data, sizeof data);
    EXPECT_TRUE(r.view(SIZE_MAX).empty());
    EXPECT_FALSE(r.ok());
    ByteReader r2(data, sizeof data);
    EXPECT_TRUE(r2.u16string(SIZE_MAX / 2).empty());
    EXPECT_FALSE(r2.ok());
    ByteReader r3(data, sizeof data);
    EXPECT_FALSE(r3.seek(5));
}

TEST(Bytes, FixedOffsetAccessIsBounded) {
    std::uint8_t rec[6] = {};
    EXPECT_TRUE(PutU32LE(rec, 2, 0x01020304));
    EXPECT_FALSE(PutU32LE(rec, 3, 0xFFFFFFFF));
    EXPECT_FALSE(PutU16BE(rec, SIZE_MAX, 1));
    EXPECT_EQ(GetU32LE(rec, 2), 0x01020304u);
    EXPECT_EQ(GetU16BE(rec, 2), 0x0403);
    EXPECT_EQ(GetU32LE(rec, 3), 0u);
    EXPECT_EQ(rec[5], 0x01);
}
