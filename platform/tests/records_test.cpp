#include "platform/records.h"
#include "platform/win_errors.h"

#include <gtest/gtest.h>
#include <thread>

TEST(Records, SizesMatchWindows) {
    EXPECT_EQ(sizeof(DEVMODEW), 220u);
    EXPECT_EQ(sizeof(POINTL), 8u);
    EXPECT_EQ(sizeof(RECTL), 16u);
    EXPECT_EQ(sizeof(SIZEL), 8u);
    EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
}

TEST(LastError, IsPerThread) {
    SetLastError(0xdeadbeef);
    std::thread([] {
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(ERROR_INVALID_PARAMETER);
    }).join();
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), STRSAFE_E_INSUFFICIENT_BUFFER);
}
