#include "tiff/fax_frame_queue.h"

#include <system_error>
#include <utility>

#include "tiff/tiff_library.h"

namespace {

constexpr std::size_t kMostWaiting = 2;

} // namespace

FaxFrameQueue::FaxFrameQueue(std::function<void()> failed) : failed_(std::move(failed)) {
    try {
        thread_ = std::thread([this] { AddFrames(); });
    } catch (const std::system_error&) {
        // Frames are added as they come.
    }
}

FaxFrameQueue::~FaxFrameQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FaxFrameQueue::AddOne(Frame& frame) {
    frame.param.image = frame.image.data();
    if (!AddTiffFrame(frame.add, frame.tiff, frame.param) && failed_) {
        failed_();
    }
}

void FaxFrameQueue::AddFrames() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) {
            return;
        }
        Frame frame = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        AddOne(frame);
        lock.lock();
        busy_ = false;
        spare_.push_back(std::move(frame.image));
        changed_.notify_all();
    }
}

bool FaxFrameQueue::TakeImage(FaxBuffer& image, std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            image = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    return MEMALLOC(image, bytes);
}

void FaxFrameQueue::Add(FaxBuffer image, const AddFrameParam& param, PFN_AddFrame add, void* tiff) {
    Frame frame{std::move(image), param, add, tiff};
    if (!thread_.joinable()) {
        AddOne(frame);
        std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back(std::move(frame.image));
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < kMostWaiting; });
    waiting_.push_back(std::move(frame));
    changed_.notify_all();
}

BOOL FaxFrameQueue::Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !busy_; });
    return TRUE;
}
