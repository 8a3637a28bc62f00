// The escapes of the fax build.
#include <gtest/gtest.h>

#include <cstring>

#include "devmode_fixture.h"
#include "gdi_standin.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

struct EscapeDc {
    platform_testing::TempMachine machine;
    gdistandin::DeviceContext dc;
    EscapeDc() { EXPECT_TRUE(gdistandin::Enable(dc, testdm::Bytes(testdm::Make()))); }
    ~EscapeDc() { gdistandin::Disable(dc); }
    ULONG Escape(ULONG code, ULONG cjIn, const void* in, ULONG cjOut = 0, void* out = nullptr) {
        return gdistandin::Entry<PFN_DrvEscape>(dc, INDEX_DrvEscape)(dc.surface, code, cjIn, const_cast<void*>(in),
                                                                     cjOut, out);
    }
};

} // namespace

TEST(FaxEscape, QueryEscapeSupportByCodeAndInputSize) {
    EscapeDc e;
    struct Case {
        DWORD code;
        ULONG cjIn;
        ULONG result;
    } cases[] = {{8, 4, 1}, {17, 4, 1}, {19, 4, 1}, {101, 4, 0}, {102, 4, 0},
                 {103, 4, 0}, {20, 4, 0}, {19, 2, 0}, {19, 5, 0}, {19, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " / " << c.cjIn);
        BYTE in[8] = {};
        std::memcpy(in, &c.code, 4);
        EXPECT_EQ(e.Escape(8, c.cjIn, in), c.result);
    }
    EXPECT_EQ(e.Escape(17, 0, nullptr), 0u);
}

TEST(FaxEscape, PassThroughCountAgainstInputSize) {
    EscapeDc e;
    struct Case {
        ULONG cjIn;
        WORD count;
        DWORD error;
    } cases[] = {{5, 4, ERROR_INVALID_DATA}, {5, 0, ERROR_INVALID_DATA}, {2, 1, ERROR_INVALID_PARAMETER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cjIn << " / " << c.count);
        BYTE in[8] = {static_cast<BYTE>(c.count), static_cast<BYTE>(c.count >> 8), 'a', 'b', 'c'};
        SetLastError(0xdeadbeef);
        EXPECT_EQ(e.Escape(19, c.cjIn, in), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0xdeadbeef);
    EXPECT_EQ(e.Escape(19, 5, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A sound request reaches the printer write; it answers 0 unless every
    // byte was taken.
    BYTE in[5] = {3, 0, 'a', 'b', 'c'};
    EXPECT_EQ(e.Escape(19, 5, in), 0u);
    // An aborted job takes nothing.
    platform::engine::SetDeviceAbort(e.dc.hdev, true);
    EXPECT_EQ(e.Escape(19, 5, in), 0u);
}

TEST(FaxEscape, PrefixTextIsBoundedByTheInput) {
    EscapeDc e;
    char* prefix = FaxBlock(e.dc.pdev())->job.prefix;
    EXPECT_EQ(e.Escape(103, 4, "123"), 1u);
    EXPECT_EQ(std::memcmp(prefix, "123\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32), 0);
    // Three bytes handed in without a terminator: only those are read.
    EXPECT_EQ(e.Escape(103, 3, "987654"), 1u);
    EXPECT_STREQ(prefix, "987");
    // A text of 40 characters fills all 32 bytes without a terminator.
    const char* longText = "0123456789012345678901234567890123456789";
    EXPECT_EQ(e.Escape(103, 41, longText), 1u);
    EXPECT_EQ(std::memcmp(prefix, longText, 32), 0);
    EXPECT_EQ(e.Escape(102, 0, nullptr), 1u);
}

TEST(FaxEscape, FileSizeOutAnswersAndIsResetPerDocument) {
    EscapeDc e;
    DWORD out = 0xAAAAAAAA;
    EXPECT_EQ(e.Escape(101, 0, nullptr, 4, &out), 1u);
    EXPECT_EQ(out, 0u);
    FaxBlock(e.dc.pdev())->job.FileSizeOut = 1;
    EXPECT_EQ(e.Escape(101, 0, nullptr, 4, &out), 1u);
    EXPECT_EQ(out, 1u);
    // Too small an output buffer is left alone.
    BYTE small[2] = {0x55, 0x55};
    SetLastError(0xdeadbeef);
    EXPECT_EQ(e.Escape(101, 0, nullptr, 2, small), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], 0x55);
    EXPECT_EQ(e.Escape(101, 0, nullptr, 4, nullptr), 0u);
    // The next document starts without the flag.
    ASSERT_TRUE(gdistandin::Entry<PFN_DrvStartDoc>(e.dc, INDEX_DrvStartDoc)(e.dc.surface, nullptr, 2));
    EXPECT_EQ(e.Escape(101, 0, nullptr, 4, &out), 1u);
    EXPECT_EQ(out, 0u);
}

TEST(FaxEscape, UnknownCodesAndRefusedSurfaces) {
    EscapeDc e;
    SetLastError(0xdeadbeef);
    EXPECT_EQ(e.Escape(104, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    e.dc.pdev()->size = kPrinterPdevSize;
    SetLastError(0xdeadbeef);
    EXPECT_EQ(e.Escape(102, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    e.dc.pdev()->size = kFaxPdevSize;
}
