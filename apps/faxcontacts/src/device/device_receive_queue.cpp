#include "device/device_receive_queue.h"

DeviceReceiveQueue::DeviceReceiveQueue(FrameAssembler::FrameSink sink, std::function<void()> needMore)
    : sink_(std::move(sink)), needMore_(std::move(needMore)), thread_([this] { Run(); }) {}

void DeviceReceiveQueue::Push(std::span<const std::uint8_t> chunk) {
    if (chunk.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        chunks_.emplace_back(chunk.begin(), chunk.end());
    }
    wake_.notify_one();
}

void DeviceReceiveQueue::Clear() {
    std::lock_guard lock(mutex_);
    chunks_.clear();
    ++generation_;
}

void DeviceReceiveQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        chunks_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void DeviceReceiveQueue::Run() {
    std::uint64_t assembled = 0; // the generation the assembler's leftover belongs to
    for (;;) {
        std::vector<std::uint8_t> chunk;
        std::uint64_t generation;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !chunks_.empty(); });
            if (stop_)
                return;
            chunk = std::move(chunks_.front());
            chunks_.pop_front();
            generation = generation_;
        }
        if (generation != assembled) {
            assembler_.Clear();
            assembled = generation;
        }
        const bool wantsMore = assembler_.Add(chunk, [&](std::span<const std::uint8_t> frame) {
            bool current;
            {
                std::lock_guard lock(mutex_);
                current = generation_ == generation && !stop_;
            }
            if (current)
                sink_(frame);
        });
        if (wantsMore && needMore_)
            needMore_();
    }
}
