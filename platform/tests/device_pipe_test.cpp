// The byte pipe of a served device interface: overlapped and blocking reads
// and writes, answers cut to the reads, empty answers, short writes,
// cancelling and closing with a read pending.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include "platform/device_pipe.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/sync.h"
#include "platform/win_errors.h"

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::u16string kPath = u"\\\\?\\USB#VID_2F7A&PID_7306#ZR7306A0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

// A device that takes at most `writeLimit` bytes a write and answers reads
// from a list; it has nothing to say when the list is empty.
struct ScriptedDevice : DeviceEndpoint {
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
        const std::size_t n = std::min(bytes.size(), writeLimit);
        written.insert(written.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    std::optional<Bytes> Read(std::size_t maxBytes) override {
        askedFor.push_back(maxBytes);
        if (answers.empty())
            return std::nullopt;
        Bytes next = std::move(answers.front());
        answers.pop_front();
        return next;
    }
    std::size_t writeLimit = SIZE_MAX;
    Bytes written;
    std::deque<Bytes> answers;
    std::vector<std::size_t> askedFor;
};

class DevicePipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServeDeviceInterface(kPath, device);
        event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override {
        CloseHandle(event);
        ServeDeviceInterface(kPath, nullptr);
    }
    HANDLE Open(DWORD flags = FILE_FLAG_OVERLAPPED, const std::u16string& path = kPath) {
        return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, flags | FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    OVERLAPPED Overlapped() {
        OVERLAPPED o{};
        o.hEvent = event;
        return o;
    }

    std::shared_ptr<ScriptedDevice> device = std::make_shared<ScriptedDevice>();
    HANDLE event = nullptr;
};

TEST_F(DevicePipeTest, PendingReadEndsWhenTheDeviceAnswersAndLongAnswersAreCut) {
    // The path is matched without case.
    HANDLE pipe = Open(FILE_FLAG_OVERLAPPED, u"\\\\?\\usb#vid_2f7a&pid_7306#zr7306a0001#{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}");
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    std::uint8_t buffer[4] = {};
    OVERLAPPED o = Overlapped();
    DWORD n = 99;
    EXPECT_FALSE(ReadFile(pipe, buffer, sizeof buffer, nullptr, &o));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_FALSE(GetOverlappedResult(pipe, &o, &n, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    device->answers = {{1, 2, 3, 4, 5, 6}};
    DeviceAnswerReady(kPath);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(GetOverlappedResult(pipe, &o, &n, FALSE));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(device->askedFor.front(), 4u);

    // The rest of the answer comes before anything new is asked for.
    o = Overlapped();
    ASSERT_TRUE(ReadFile(pipe, buffer, sizeof buffer, &n, &o));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{5, 6}));
    CloseHandle(pipe);
}

TEST_F(DevicePipeTest, EmptyAnswerEndsAReadWithNoBytes) {
    device->answers = {{}, {7}};
    HANDLE pipe = Open();
    std::uint8_t buffer[8];
    DWORD n = 99;
    OVERLAPPED o = Overlapped();
    ASSERT_TRUE(ReadFile(pipe, buffer, sizeof buffer, &n, &o));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(GetOverlappedResult(pipe, &o, &n, FALSE));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(ReadFile(pipe, buffer, sizeof buffer, &n, &o));
    EXPECT_EQ(n, 1u);
    CloseHandle(pipe);
}

TEST_F(DevicePipeTest, WritesReachTheDeviceAndShortWritesReportWhatWasTaken) {
    device->writeLimit = 3;
    HANDLE pipe = Open();
    const std::uint8_t bytes[] = {9, 8, 7, 6, 5};
    OVERLAPPED o = Overlapped();
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(pipe, bytes, sizeof bytes, nullptr, &o));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(GetOverlappedResult(pipe, &o, &n, TRUE));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(device->written, (Bytes{9, 8, 7}));
    // An overlapped handle refuses I/O without an OVERLAPPED record.
    EXPECT_FALSE(WriteFile(pipe, bytes, sizeof bytes, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(pipe);
}

TEST_F(DevicePipeTest, AWriteAnswersTheReadThatWaits) {
    // The device answers the request at once, as the simulated printer does.
    struct EchoDevice : ScriptedDevice {
        std::size_t Write(std::span<const std::uint8_t> bytes) override {
            answers.emplace_back(bytes.begin(), bytes.end());
            return bytes.size();
        }
    };
    auto echo = std::make_shared<EchoDevice>();
    ServeDeviceInterface(kPath, echo);
    HANDLE pipe = Open();
    std::uint8_t buffer[8];
    OVERLAPPED read = Overlapped();
    EXPECT_FALSE(ReadFile(pipe, buffer, sizeof buffer, nullptr, &read));
    OVERLAPPED write{};
    const std::uint8_t request[] = {0x40, 0x46};
    ASSERT_TRUE(WriteFile(pipe, request, sizeof request, nullptr, &write));
    DWORD n = 0;
    ASSERT_TRUE(GetOverlappedResult(pipe, &read, &n, FALSE));
    EXPECT_EQ(Bytes(buffer, buffer + n), (Bytes{0x40, 0x46}));
    CloseHandle(pipe);
}

TEST_F(DevicePipeTest, CancelAndCloseAbortPendingReads) {
    HANDLE pipe = Open();
    std::uint8_t first[4], second[4];
    OVERLAPPED a = Overlapped();
    HANDLE otherEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED b{};
    b.hEvent = otherEvent;
    EXPECT_FALSE(ReadFile(pipe, first, sizeof first, nullptr, &a));
    EXPECT_FALSE(ReadFile(pipe, second, sizeof second, nullptr, &b));

    ASSERT_TRUE(CancelIoEx(pipe, &a));
    DWORD n = 99;
    EXPECT_FALSE(GetOverlappedResult(pipe, &a, &n, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(CancelIoEx(pipe, &a));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));

    // Closing the handle ends the other read; an answer that comes later
    // writes into nothing.
    CloseHandle(pipe);
    EXPECT_EQ(WaitForSingleObject(otherEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(b.Internal, 0xC0000120u);
    device->answers = {{1}};
    DeviceAnswerReady(kPath);
    EXPECT_EQ(device->answers.size(), 1u);
    CloseHandle(otherEvent);
}

TEST_F(DevicePipeTest, BlockingReadWaitsForTheDevice) {
    // Nothing to say until another thread says there is.
    struct LateDevice : ScriptedDevice {
        std::optional<Bytes> Read(std::size_t) override {
            return ready ? std::optional<Bytes>(Bytes{5, 6}) : std::nullopt;
        }
        std::atomic<bool> ready = false;
    };
    auto late = std::make_shared<LateDevice>();
    ServeDeviceInterface(kPath, late);
    HANDLE pipe = Open(0);
    std::thread answer([&] {
        late->ready = true;
        DeviceAnswerReady(kPath);
    });
    std::uint8_t buffer[4];
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(pipe, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 2u);
    answer.join();
    CloseHandle(pipe);
}

TEST_F(DevicePipeTest, PathsNobodyServesAreNotPipes) {
    ServeDeviceInterface(kPath, nullptr);
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
}

} // namespace
