// The key object the spooler and services read their records with: values
// read together read as the one-by-one accessors read them.
#include <gtest/gtest.h>

#include "../src/registry/reg_key.h"
#include "platform_testing/temp_machine.h"

namespace {

using platform::RegKey;

constexpr char16_t kPath[] = u"SOFTWARE\\KeyObject";

LONG put(RegKey& key, const char16_t* name, DWORD type, std::vector<BYTE> bytes) {
    return key.SetRaw(name, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

TEST(RegKeyRead, ValuesReadTogetherReadAsTheAccessorsReadThem) {
    platform_testing::TempMachine machine;
    RegKey key;
    ASSERT_TRUE(RegKey::Create(kPath, key));
    ASSERT_EQ(key.SetString(u"Text", u"abc"), ERROR_SUCCESS);
    ASSERT_EQ(put(key, u"Unended", REG_SZ, {'h', 0, 'i', 0}), ERROR_SUCCESS);
    ASSERT_EQ(put(key, u"Expand", REG_EXPAND_SZ, {'x', 0, 0, 0, 'y', 0}), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(u"Number", 7), ERROR_SUCCESS);
    ASSERT_EQ(put(key, u"Short", REG_DWORD, {1, 2}), ERROR_SUCCESS);
    ASSERT_EQ(put(key, u"Blob", REG_BINARY, {9, 8, 7}), ERROR_SUCCESS);
    const char16_t* names[] = {u"Text", u"Unended", u"Expand", u"Number", u"Short", u"Blob", u"Missing"};
    const auto read = key.Read({u"Text", u"Unended", u"Expand", u"Number", u"Short", u"Blob", u"Missing"});
    for (const char16_t* name : names) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        EXPECT_EQ(read.String(name), key.String(name));
        EXPECT_EQ(read.Dword(name), key.Dword(name));
        DWORD typeOne = 0, typeTogether = 0;
        std::vector<BYTE> one, together;
        EXPECT_EQ(read.Raw(name, typeTogether, together), key.Raw(name, typeOne, one));
        EXPECT_EQ(typeTogether, typeOne);
        EXPECT_EQ(together, one);
    }
    EXPECT_EQ(read.StringOr(u"Unended"), u"hi");
    EXPECT_EQ(read.StringOr(u"Expand"), u"x");
    EXPECT_EQ(read.DwordOr(u"Short", 5), 5u);
    EXPECT_EQ(read.StringOr(u"Not asked for", u"fallback"), u"fallback");

    // A key deleted under its handle reads as having no values.
    ASSERT_EQ(RegKey::DeleteTree(kPath), ERROR_SUCCESS);
    EXPECT_EQ(key.Read({u"Text"}).String(u"Text"), std::nullopt);
}

} // namespace
