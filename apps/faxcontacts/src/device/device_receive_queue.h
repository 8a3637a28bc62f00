// The receive side of the device link: producers (the socket's reader, the
// USB reader) queue chunks; one assembly thread joins them into frames and
// hands each to the sink, which in the program sends it to the main window
// and returns after the window has handled it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "device/device_frames.h"

class DeviceReceiveQueue {
public:
    // `needMore` runs on the assembly thread when an incomplete frame waits
    // (the USB link then asks its reader for more); it may be empty.
    explicit DeviceReceiveQueue(FrameAssembler::FrameSink sink, std::function<void()> needMore = {});
    ~DeviceReceiveQueue() { Stop(); }
    DeviceReceiveQueue(const DeviceReceiveQueue&) = delete;
    DeviceReceiveQueue& operator=(const DeviceReceiveQueue&) = delete;

    // Any thread. An empty chunk is ignored.
    void Push(std::span<const std::uint8_t> chunk);
    // Drops queued chunks and the leftover, as a transfer starts. It never
    // waits for the sink (the window thread calls it while the assembly thread
    // may be sending to that window); frames of a chunk being cut at that
    // moment are no longer handed on.
    void Clear();
    // Ends and joins the assembly thread; queued chunks are dropped.
    void Stop();

private:
    void Run();

    FrameAssembler::FrameSink sink_;
    std::function<void()> needMore_;
    std::mutex mutex_; // guards the queue, stop_ and generation_
    std::condition_variable wake_;
    std::deque<std::vector<std::uint8_t>> chunks_;
    FrameAssembler assembler_; // the assembly thread's alone
    std::uint64_t generation_ = 0; // counts Clear calls
    bool stop_ = false;
    std::thread thread_;
};
