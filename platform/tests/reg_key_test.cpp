// The key object the spooler and services read their records with: values
// read together read as the one-by-one accessors read them.
#include <gtest/gtest.h>

#include "../src/registry/reg_key.h"
#include "platform_testing/temp_machine.h"

namespace {

using platform::RegKey;
using platform::RegValueList;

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

// Names and data of the key's values in enumeration order.
std::vector<std::pair<std::u16string, std::vector<BYTE>>> valuesOf(const RegKey& key) {
    std::vector<std::pair<std::u16string, std::vector<BYTE>>> out;
    for (const auto& name : key.ValueNames()) {
        DWORD type = 0;
        std::vector<BYTE> data;
        EXPECT_TRUE(key.Raw(name.c_str(), type, data));
        out.emplace_back(name, data);
    }
    return out;
}

TEST(RegKeySet, WritesAllValuesInOrderOrNone) {
    platform_testing::TempMachine machine;
    RegKey key;
    ASSERT_TRUE(RegKey::Create(kPath, key));
    ASSERT_EQ(key.SetDword(u"Existing", 1), ERROR_SUCCESS);
    const BYTE blob[] = {9, 8};
    ASSERT_EQ(key.Set(RegValueList()
                          .String(u"Text", u"ab")
                          .Dword(u"existing", 2) // replaced in its place, its name's case kept
                          .MultiString(u"Multi", {u"x", u"y"})
                          .Qword(u"Wide", 0x0102030405060708ull)
                          .Raw(u"Blob", REG_BINARY, blob, 2)),
              ERROR_SUCCESS);
    using Bytes = std::vector<BYTE>;
    const std::vector<std::pair<std::u16string, Bytes>> written = {
        {u"Existing", Bytes{2, 0, 0, 0}},
        {u"Text", Bytes{'a', 0, 'b', 0, 0, 0}},
        {u"Multi", Bytes{'x', 0, 0, 0, 'y', 0, 0, 0, 0, 0}},
        {u"Wide", Bytes{8, 7, 6, 5, 4, 3, 2, 1}},
        {u"Blob", Bytes{9, 8}}};
    EXPECT_EQ(valuesOf(key), written);

    // A refused value (data missing) leaves every value of the write unwritten.
    for (bool refusedFirst : {true, false}) {
        SCOPED_TRACE(refusedFirst);
        RegValueList values;
        if (refusedFirst)
            values.Raw(u"Refused", REG_BINARY, nullptr, 4);
        values.String(u"Text", u"changed").Dword(u"New", 5);
        if (!refusedFirst)
            values.Raw(u"Refused", REG_BINARY, nullptr, 4);
        EXPECT_EQ(key.Set(values), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(valuesOf(key), written);
    }

    // A key deleted under its handle: the error of a single write, nothing made.
    ASSERT_EQ(RegKey::DeleteTree(kPath), ERROR_SUCCESS);
    EXPECT_EQ(key.Set(RegValueList().String(u"Text", u"a").Dword(u"New", 1)), ERROR_KEY_DELETED);
    EXPECT_EQ(key.SetDword(u"New", 1), ERROR_KEY_DELETED);
    EXPECT_FALSE(RegKey::Exists(kPath));
}

} // namespace
