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
#include <functional>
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
    SheetBits bits; // image.bits points into it; both null once encoded and the bits taken back
    size_t bitsBytes = 0;
    JbigImage image;
    DWORD spoolPage = 0; // the replay page its chunks are kept as
    // Set when the bits are still to be made, by the encoder's thread, from
    // the record's sheet buffer, which is then made white again: the drawing
    // thread goes on meanwhile and waits for the buffer only to compose the
    // next sheet in it.
    std::function<void(BYTE* bits)> halftone;
    BYTE* sheetToWhiten = nullptr;
    size_t sheetBytes = 0;
};

// Sheets of `bitsBytes` encoded at once, beside the drawing thread: one per
// processor, as many as the bits of those and of the sheet being made fit
// beside the record's page buffers (`pageBuffers`) in 56 MB but two at the
// least, so that memory stays bounded (a sheet holds its bits and its
// encoder). One (a single processor) means no threads at all. The
// workers are as many, started with the document's first sheet and kept
// until its end: a thread per sheet costs a fresh stack and heap in page
// faults each time. As many encoded sheets again may wait for an older one
// to be written, so that a worker whose sheet is done need not idle behind a
// slower one; those keep only their encoded bytes.
unsigned SheetsInFlight(size_t bitsBytes, size_t pageBuffers);

class PageQueue : public PageOutput {
public:
    PageQueue(PDEV* pdev, unsigned inFlight);
    ~PageQueue() override;
    PageQueue(const PageQueue&) = delete;
    PageQueue& operator=(const PageQueue&) = delete;

    // Takes the sheet; first writes the sheets before it that are encoded,
    // and waits while `inFlight` are being encoded or twice as many are not
    // yet written. FALSE when a write or an encode failed, this time or
    // before.
    BOOL Add(ReadySheet sheet);
    BOOL Finish() override;

    // Zeroed sheet bits of `bytes`, null when memory runs out. The bits of
    // written sheets are kept for the next sheets of the job: fresh memory
    // for each sheet costs the kernel's zeroing of each of its pages.
    SheetBits TakeBits(size_t bytes);
    // Returns once no sheet handed on still needs the sheet buffer.
    void WaitForSheetBuffer();

private:
    struct Entry;
    void StartWorkers();
    void EncodeWaitingSheets();
    BOOL WriteOldest();
    BOOL WaitForRoom();
    size_t MostUnwritten() const { return 2 * size_t{inFlight_}; }
    BOOL Write(Entry& entry);
    void DropSheets();
    void KeepBits(ReadySheet& sheet);
    void KeepSpares(Entry& written);
    void MakeBits(Entry& entry);
    void ReleaseSheetBuffer(ReadySheet& sheet);

    PDEV* pdev_;
    unsigned inFlight_;
    bool failed_ = false;
    // The drawing thread's: sheets not yet written, oldest first.
    std::deque<std::unique_ptr<Entry>> entries_;
    // The drawing thread's: buffers of written sheets, for the next ones.
    struct SpareBits {
        size_t bytes;
        SheetBits bits;
    };
    std::vector<SpareBits> spareBits_;
    std::vector<std::vector<BYTE>> spareEncoded_;

    std::mutex mutex_;
    std::condition_variable work_;    // a sheet waits, or the workers stop
    std::condition_variable encoded_; // a worker finished a sheet, or let go of the sheet buffer
    std::deque<Entry*> waiting_;      // sheets no worker took yet, oldest first
    unsigned unencoded_ = 0;          // sheets waiting or being encoded
    bool sheetBufferHeld_ = false;    // a sheet's bits are still to be made from the sheet buffer
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The record's queue, made with its first sheet (of `bitsBytes`); null when
// memory runs out.
PageQueue* RecordPageQueue(PDEV* pdev, size_t bitsBytes);
