// Halftoned sheets on their way into the job stream: each is JBIG-encoded by
// one of the document's worker threads while the next page is drawn, and
// written, chunk by chunk through the record's spool sink, in the order the
// sheets came. The writes stay on the drawing thread, so the stream is the
// one a single thread writes.
#pragma once

#include "core/page_output.h"
#include "core/pdev.h"
#include "printer/job_stream.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct FreeBits {
    void operator()(BYTE* p) const { std::free(p); }
};
using SheetBits = std::unique_ptr<BYTE, FreeBits>;

// One sheet as the job stream gets it.
struct ReadySheet {
    PageRecord record;
    SheetBits bits; // image.bits points into it
    JbigImage image;
    DWORD spoolPage = 0; // the replay page its chunks are kept as
};

// Sheets encoded at once, beside the drawing thread: one per processor, at
// most a few, so that memory stays bounded (a sheet holds its bits and its
// encoder). One means no threads at all. The workers are as many, started
// with the document's first sheet and kept until its end: a thread per
// sheet costs a fresh stack and heap in page faults each time.
unsigned SheetsInFlight();

class PageQueue : public PageOutput {
public:
    PageQueue(PDEV* pdev, unsigned inFlight);
    ~PageQueue() override;
    PageQueue(const PageQueue&) = delete;
    PageQueue& operator=(const PageQueue&) = delete;

    // Takes the sheet; first writes the sheets before it that are encoded,
    // and waits for the oldest while `inFlight` are being encoded. FALSE
    // when a write or an encode failed, this time or before.
    BOOL Add(ReadySheet sheet);
    BOOL Finish() override;

private:
    struct Entry;
    void StartWorkers();
    void EncodeWaitingSheets();
    bool OldestEncoded();
    BOOL WriteOldest();
    BOOL Write(Entry& entry);
    void DropSheets();

    PDEV* pdev_;
    unsigned inFlight_;
    bool failed_ = false;
    // The drawing thread's: sheets not yet written, oldest first.
    std::deque<std::unique_ptr<Entry>> entries_;

    std::mutex mutex_;
    std::condition_variable work_;    // a sheet waits, or the workers stop
    std::condition_variable encoded_; // a worker finished a sheet
    std::deque<Entry*> waiting_;      // sheets no worker took yet, oldest first
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The record's queue, made with its first sheet; null when memory runs out.
PageQueue* RecordPageQueue(PDEV* pdev);
