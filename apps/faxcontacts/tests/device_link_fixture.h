// What the link tests share: the PC side that collects replies into frames,
// and comparisons of phone books.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

#include "device/device_frames.h"
#include "device/device_protocol.h"
#include "device/device_receive_queue.h"
#include "device_test_bytes.h"
#include "platform/win_types.h"

namespace device_test {

// Windows Sockets for the TCP link, started and ended by each test.
void StartSockets();
void StopSockets();
// Handles the messages waiting for this thread (the TCP link's notices).
void PumpThreadMessages();

// The manual-reset event a TCP link ends its waits on; the program's is the
// worker's, set when it stops.
struct StopEvent {
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;
    HANDLE handle;
};

// A window of the test's thread that takes the TCP link's notices.
struct NoticeWindow {
    static constexpr UINT kMessage = 0x0400 + 1;
    explicit NoticeWindow(std::function<void(UINT_PTR socket)> onNotice);
    ~NoticeWindow();
    NoticeWindow(const NoticeWindow&) = delete;
    NoticeWindow& operator=(const NoticeWindow&) = delete;

    std::function<void(UINT_PTR)> onNotice;
    HWND hwnd = nullptr;
};

// What the PC side collects: chunks from the link's reader thread, joined
// into frames on the receive queue's assembly thread.
class Receiver {
public:
    // `needMore` runs on the assembly thread when an incomplete frame waits
    // and after each frame (as the window asks the USB reader for the next reply).
    explicit Receiver(std::function<void()> needMore = {}) : needMore_(std::move(needMore)) {}
    void OnChunk(std::span<const std::uint8_t> chunk) { queue_.Push(chunk); }
    void Clear() { queue_.Clear(); }
    // The first `count` frames; fails the test when they do not come.
    std::vector<Bytes> WaitFor(std::size_t count) {
        // The TCP link's bytes come in on this thread's notices.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::unique_lock lock(mutex_);
        while (frames_.size() < count && std::chrono::steady_clock::now() < giveUp) {
            lock.unlock();
            PumpThreadMessages();
            lock.lock();
            changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return frames_.size() >= count; });
        }
        EXPECT_GE(frames_.size(), count) << "only " << frames_.size() << " frames came";
        return frames_;
    }

private:
    void OnFrame(std::span<const std::uint8_t> frame) {
        {
            std::lock_guard lock(mutex_);
            frames_.emplace_back(frame.begin(), frame.end());
        }
        changed_.notify_all();
        if (needMore_)
            needMore_();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Bytes> frames_;
    std::function<void()> needMore_;
    DeviceReceiveQueue queue_{[this](std::span<const std::uint8_t> f) { OnFrame(f); }, needMore_}; // stopped first
};

struct Reply {
    MsgHead head;
    std::span<const std::uint8_t> payload;
};

inline Reply Read(const Bytes& frame) {
    const auto head = ReadMsgHead(frame);
    EXPECT_TRUE(head);
    return {head.value_or(MsgHead{}), std::span(frame).subspan(kMsgHeadSize)};
}

inline bool SameEntries(const std::vector<Tag_PhoneInfo>& a, const std::vector<Tag_PhoneInfo>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.number == y.number && std::strcmp(x.name, y.name) == 0 && std::strcmp(x.fax, y.fax) == 0;
    });
}

inline bool SameGroups(const std::vector<Tag_GroupInfo>& a, const std::vector<Tag_GroupInfo>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.id == y.id && std::strcmp(x.name, y.name) == 0 && x.memberCount == y.memberCount &&
               std::memcmp(x.members, y.members, sizeof x.members) == 0;
    });
}

} // namespace device_test
