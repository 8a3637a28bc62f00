// Records read through the spooler calls' size protocol: one call when the
// record fits the first buffer, two when it must grow, and every failure
// told apart with the call's own last error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/sized_record.h"

namespace {

// A spooler call serving a record of `size` bytes of 0x5A; a refusal or a
// record that grows before the second call when asked.
struct FakeCall {
    DWORD size = 0;
    DWORD refuse = 0; // error of every call, 0: none
    DWORD growBy = 0; // the record grows by this after the first call
    int calls = 0;

    BOOL operator()(LPBYTE buffer, DWORD bytes, LPDWORD needed) {
        ++calls;
        if (refuse != 0) {
            SetLastError(refuse);
            return FALSE;
        }
        *needed = size;
        size += growBy;
        if (bytes < *needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memset(buffer, 0x5A, *needed);
        return TRUE;
    }
};

} // namespace

template <class Block> void ExpectReadInOneCallWhenItFitsAndInTwoWhenItMustGrow() {
    for (DWORD size : {DWORD{1}, DWORD{600}, kFirstRecordBytes, kFirstRecordBytes + 1, DWORD{100000}}) {
        FakeCall call{size};
        Block block;
        ASSERT_EQ(ReadSizedRecord(call, block), SizedRead::Read) << size;
        EXPECT_EQ(call.calls, size <= kFirstRecordBytes ? 1 : 2) << size;
        ASSERT_EQ(block.size(), size);
        EXPECT_EQ(std::count(block.begin(), block.end(), BYTE{0x5A}), static_cast<std::ptrdiff_t>(size))
            << size;
    }
}

TEST(SizedRecord, ARecordIsReadInOneCallWhenItFitsAndInTwoWhenItMustGrow) {
    ExpectReadInOneCallWhenItFitsAndInTwoWhenItMustGrow<std::vector<BYTE>>();
    // A block that is not zeroed first holds exactly what the calls wrote.
    ExpectReadInOneCallWhenItFitsAndInTwoWhenItMustGrow<RecordBlock>();
}

TEST(SizedRecord, ACallThatTellsNoSizeLeavesZerosInABlockNotZeroedFirst) {
    // Writes a few bytes and answers success without telling the size used.
    auto silent = [](LPBYTE buffer, DWORD, LPDWORD) {
        std::memset(buffer, 0x5A, 4);
        return TRUE;
    };
    RecordBlock block(kFirstRecordBytes, BYTE{0x77}); // the heap's old bytes stand in as 0x77
    block.clear();
    ASSERT_EQ(ReadSizedRecord(silent, block), SizedRead::Read);
    ASSERT_EQ(block.size(), kFirstRecordBytes);
    EXPECT_EQ(std::count(block.begin(), block.end(), BYTE{0}),
              static_cast<std::ptrdiff_t>(kFirstRecordBytes));
}

TEST(SizedRecord, FailuresKeepTheCallsErrorAndAreToldApart) {
    std::vector<BYTE> block;
    FakeCall refused{100, ERROR_INVALID_HANDLE};
    EXPECT_EQ(ReadSizedRecord(refused, block), SizedRead::Refused);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(block.empty());

    FakeCall tooLarge{100000};
    EXPECT_EQ(ReadSizedRecord(tooLarge, block, 50000), SizedRead::NoMemory);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(tooLarge.calls, 1);
    EXPECT_TRUE(block.empty());

    // Grown between the two calls: the second fails, the block keeps the size asked for.
    FakeCall growing{kFirstRecordBytes + 10, 0, 8};
    EXPECT_EQ(ReadSizedRecord(growing, block), SizedRead::FillFailed);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(block.size(), kFirstRecordBytes + 10);
}
