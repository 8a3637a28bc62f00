// Fax frames on their way into the job's TIFF file: each is added by a thread
// of the document's own while the next page is drawn (the library's encode
// is most of a page's time), in the order they came, one at a time. A frame
// the library refuses fails as a page whose conversion failed does: the job
// is cancelled there and then, and the document goes on.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "convert/fax_convert.h"
#include "core/page_output.h"
#include "devdata/devdata.h"
#include "tiff/add_frame_param.h"

class FaxFrameQueue : public PageOutput {
public:
    // `failed` runs, on the queue's thread, for each frame the library refused.
    explicit FaxFrameQueue(std::function<void()> failed);
    // Waits for the frame in the thread's hands; the others are dropped.
    ~FaxFrameQueue() override;
    FaxFrameQueue(const FaxFrameQueue&) = delete;
    FaxFrameQueue& operator=(const FaxFrameQueue&) = delete;

    // A block of `bytes` for the next frame's image; false when memory runs out.
    bool TakeImage(FaxBuffer& image, std::size_t bytes);
    // Hands the frame on, its image with it; waits while two are waiting.
    // Without a thread the frame is added here.
    void Add(FaxBuffer image, const AddFrameParam& param, PFN_AddFrame add, void* tiff);
    // Returns once every frame handed on is in the file; refused ones have
    // cancelled the job already.
    BOOL Finish() override;

private:
    struct Frame {
        FaxBuffer image;
        AddFrameParam param;
        PFN_AddFrame add;
        void* tiff;
    };
    void AddFrames();
    void AddOne(Frame& frame);

    std::function<void()> failed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame> waiting_;
    std::vector<FaxBuffer> spare_;
    bool busy_ = false; // a frame is in the thread's hands
    bool stopping_ = false;
    std::thread thread_;
};
