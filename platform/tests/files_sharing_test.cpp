// Share modes of open files, within a process and across the machine's processes.
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/win_errors.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr const char16_t* kFile = u"C:\\Users\\Public\\Job.dat";

HANDLE openShared(DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
    return CreateFileW(kFile, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void writeWhole(const std::string& bytes) {
    HANDLE h = openShared(GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(h);
}

std::string readWhole() {
    HANDLE h = openShared(GENERIC_READ, kShareAll);
    if (h == INVALID_HANDLE_VALUE)
        return "<cannot open>";
    std::string out(64, '\0');
    DWORD read = 0;
    ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &read, nullptr);
    CloseHandle(h);
    return out.substr(0, read);
}

class FileSharing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Users", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Users\\Public", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        writeWhole("job bytes");
    }
    platform_testing::TempMachine machine_;
};

} // namespace

// The second open against the first: allowed, or ERROR_SHARING_VIOLATION.
TEST_F(FileSharing, SecondOpenMeetsTheFirstOnesShareMode) {
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = R | W;
    constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    struct Case {
        const char* what;
        DWORD access1, share1, access2, share2;
        bool allowed;
    } cases[] = {
        {"two readers sharing reading", R, SR, R, SR, true},
        {"writer after a reader that refuses writers", R, SR, W, SR | SW, false},
        {"reader that refuses writers after a writer", W, SR | SW, R, SR, false},
        {"reader and writer sharing both", R, SR | SW, W, SR | SW, true},
        {"exclusive open after a reader", R, kShareAll, RW, 0, false},
        {"attributes-only open beside an exclusive one", RW, 0, 0, 0, true},
        {"exclusive open beside an attributes-only one", 0, 0, RW, 0, true},
        {"appending counts as writing", FILE_APPEND_DATA, SR, R, SR, false},
        {"reading data counts as reading", FILE_READ_DATA, 0, FILE_READ_DATA, kShareAll, false},
        {"delete access needs the others to share deleting", DELETE, SR | SW, R, SR | SW, false},
        {"delete access beside opens sharing deleting", DELETE, kShareAll, R, kShareAll, true},
        // Held bytes between those an open collides with must not refuse it.
        {"reader not sharing writing beside a deleter sharing all", DELETE, kShareAll, R, SR | FILE_SHARE_DELETE, true},
        {"reader not sharing writing beside a writer sharing all", W, kShareAll, R, SR | FILE_SHARE_DELETE, false},
        {"all access sharing all beside a reader sharing all", GENERIC_ALL, kShareAll, R, kShareAll, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE first = openShared(c.access1, c.share1);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        SetLastError(0xdeadbeef);
        HANDLE second = openShared(c.access2, c.share2);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.allowed);
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        CloseHandle(first);
        // Closing the first handle lifts whatever it refused.
        HANDLE after = openShared(c.access2, c.share2);
        EXPECT_NE(after, INVALID_HANDLE_VALUE);
        CloseHandle(after);
    }
}

TEST_F(FileSharing, RefusedOpenLeavesTheFileAsItWas) {
    HANDLE reader = openShared(GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    for (DWORD disposition : {CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(openShared(GENERIC_WRITE, kShareAll, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    CloseHandle(reader);
    EXPECT_EQ(readWhole(), "job bytes");
}

TEST_F(FileSharing, DeleteMoveAndCopyOverNeedTheOpenHandlesToShare) {
    HANDLE holder = openShared(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeleteFileW(kFile));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(MoveFileExW(kFile, u"C:\\Users\\Public\\Moved.dat", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    // Copying over a file in use: the copy opens its target exclusively.
    HANDLE source = CreateFileW(u"C:\\Users\\Public\\New.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(source, INVALID_HANDLE_VALUE);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(CopyFileW(u"C:\\Users\\Public\\New.dat", u"C:\\Users\\Public\\Other.dat", FALSE))
        << "the source is open for writing without sharing reading";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(source);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(CopyFileW(u"C:\\Users\\Public\\New.dat", kFile, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(readWhole(), "job bytes");
    CloseHandle(holder);

    // Opens that share deleting let the name go at once; they keep working.
    HANDLE sharing = openShared(GENERIC_READ, kShareAll);
    ASSERT_NE(sharing, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MoveFileExW(kFile, u"C:\\Users\\Public\\Moved.dat", 0));
    EXPECT_TRUE(DeleteFileW(u"C:\\Users\\Public\\Moved.dat"));
    EXPECT_EQ(GetFileAttributesW(u"C:\\Users\\Public\\Moved.dat"), INVALID_FILE_ATTRIBUTES);
    char byte = 0;
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(sharing, &byte, 1, &read, nullptr));
    EXPECT_EQ(byte, 'j');
    CloseHandle(sharing);
}

// A file opened to be deleted on close: every other open must share
// deleting, and the file goes with the last handle; until then it reads and
// writes as any file.
TEST_F(FileSharing, DeleteOnCloseNeedsTheOtherOpensToShareDeletingAndGoesWithTheLastHandle) {
    const auto openDeletingOnClose = [] {
        return CreateFileW(kFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    };
    HANDLE holder = openShared(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(openDeletingOnClose(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(holder);
    EXPECT_EQ(readWhole(), "job bytes");

    HANDLE file = openDeletingOnClose();
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "JOB", 3, &done, nullptr));
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    char bytes[16] = {};
    EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &done, nullptr));
    EXPECT_EQ(std::string(bytes, done), "JOB bytes");
    EXPECT_TRUE(CloseHandle(file));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetFileAttributesW(kFile), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Another process of the machine holds the file open without sharing; when
// it dies without closing, its open goes with it.
TEST_F(FileSharing, OpensOfAnotherProcessCountUntilItEnds) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t holder = platform_testing::StartBuiltProgram(
        "file_holder", {"C:\\Users\\Public\\Job.dat", std::to_string(FILE_SHARE_READ), std::to_string(report[1])});
    ASSERT_GT(holder, 0);
    ::close(report[1]);
    char opened = 0;
    ASSERT_EQ(::read(report[0], &opened, 1), 1);
    ::close(report[0]);
    ASSERT_EQ(opened, '1');

    SetLastError(0xdeadbeef);
    EXPECT_EQ(openShared(GENERIC_WRITE, kShareAll), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileW(kFile));
    HANDLE reader = openShared(GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE) << "the holder writes, so readers must share writing";
    reader = openShared(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);

    ::kill(holder, SIGKILL);
    platform_testing::FinishBuiltProgram(holder);
    HANDLE writer = openShared(GENERIC_WRITE, 0);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    CloseHandle(writer);
    EXPECT_TRUE(DeleteFileW(kFile));
}
