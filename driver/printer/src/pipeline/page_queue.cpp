#include "page_queue.h"

#include "spool_sink.h"

#include "core/page_buffers.h"

#include "platform/system_info.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

namespace {

constexpr unsigned kMaxSheetsInFlight = 8;
constexpr size_t kPipelineBytes = size_t{56} << 20;

} // namespace

unsigned SheetsInFlight(size_t bitsBytes, size_t pageBuffers)
{
    // The sheet being made holds bits too; two in flight at the least, so
    // that they are made and encoded beside the drawing where there are
    // processors for it.
    const size_t left = kPipelineBytes - std::min(pageBuffers, kPipelineBytes);
    const size_t fit = left / std::max<size_t>(bitsBytes, 1);
    return std::clamp<unsigned>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 1,
                                static_cast<unsigned>(std::clamp<size_t>(fit, 3, kMaxSheetsInFlight + 1) - 1));
}

struct PageQueue::Entry {
    enum class State { Waiting, Encoding, Encoded };
    ReadySheet sheet;
    std::vector<BYTE> encoded; // empty when the encode failed
    State state = State::Waiting; // under the queue's lock

    void Encode() { EncodeJbig(sheet.image.bits, sheet.image.width, sheet.image.height, encoded); }
};

// The sheet buffer made white and let go of, once its sheet no longer needs it.
void PageQueue::ReleaseSheetBuffer(ReadySheet& sheet)
{
    if (!sheet.sheetToWhiten) return;
    std::memset(sheet.sheetToWhiten, 255, sheet.sheetBytes);
    sheet.sheetToWhiten = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sheetBufferHeld_ = false;
    }
    encoded_.notify_all();
}

// The sheet's bits, when they are still to be made, and its encode.
void PageQueue::MakeBits(Entry& entry)
{
    ReadySheet& sheet = entry.sheet;
    if (sheet.halftone) sheet.halftone(sheet.image.bits);
    ReleaseSheetBuffer(sheet);
    entry.Encode();
}

PageQueue::PageQueue(PDEV* pdev, unsigned inFlight) : pdev_(pdev), inFlight_(std::max(1u, inFlight)) {}

PageQueue::~PageQueue()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    work_.notify_all();
    // Each finishes the sheet in its hands; the sheets are freed after.
    for (std::thread& worker : workers_) worker.join();
}

void PageQueue::StartWorkers()
{
    if (!workers_.empty() || inFlight_ == 1) return;
    try {
        workers_.reserve(inFlight_);
        for (unsigned i = 0; i < inFlight_; ++i) workers_.emplace_back([this] { EncodeWaitingSheets(); });
    } catch (const std::exception&) {
        // Fewer threads still encode every sheet; none, and this thread does.
    }
}

void PageQueue::EncodeWaitingSheets()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        Entry* entry = waiting_.front();
        waiting_.pop_front();
        entry->state = Entry::State::Encoding;
        lock.unlock();
        MakeBits(*entry);
        lock.lock();
        entry->state = Entry::State::Encoded;
        --unencoded_;
        // Only the drawing thread waits for an encoded sheet.
        encoded_.notify_one();
    }
}

BOOL PageQueue::Write(Entry& entry)
{
    const StreamSink sink = SpoolSink(pdev_, entry.sheet.spoolPage);
    return WriteStartPage(entry.sheet.record, sink) && WriteEncodedJbigPage(entry.sheet.image, entry.encoded, sink) &&
           WriteEndPage(sink);
}

BOOL PageQueue::WriteOldest()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        encoded_.wait(lock, [this] { return entries_.front()->state == Entry::State::Encoded; });
    }
    std::unique_ptr<Entry> oldest = std::move(entries_.front());
    entries_.pop_front();
    if (!failed_ && !Write(*oldest)) failed_ = true;
    KeepSpares(*oldest);
    return !failed_;
}

BOOL PageQueue::WaitForRoom()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto oldestEncoded = [this] {
                return !entries_.empty() && entries_.front()->state == Entry::State::Encoded;
            };
            encoded_.wait(lock, [&] {
                return oldestEncoded() || (unencoded_ < inFlight_ && entries_.size() < MostUnwritten());
            });
            if (!oldestEncoded()) return TRUE;
        }
        // Finished sheets leave first, so each written page is out as soon
        // as those before it are.
        if (!WriteOldest()) return FALSE;
    }
}

void PageQueue::KeepBits(ReadySheet& sheet)
{
    // As many as can be in use at once: those being encoded and the one being
    // made (an encoded sheet gives its bits back, TakeBits).
    try {
        if (sheet.bits && spareBits_.size() < inFlight_ + 1) {
            spareBits_.push_back({sheet.bitsBytes, std::move(sheet.bits)});
            sheet.image.bits = nullptr;
        }
    } catch (const std::bad_alloc&) {
        // Not kept: the next sheet allocates afresh.
    }
}

void PageQueue::KeepSpares(Entry& written)
{
    KeepBits(written.sheet);
    try {
        if (written.encoded.capacity() && spareEncoded_.size() < inFlight_ + 1) {
            written.encoded.clear();
            spareEncoded_.push_back(std::move(written.encoded));
        }
    } catch (const std::bad_alloc&) {
        // Not kept: the next sheet allocates afresh.
    }
}

SheetBits PageQueue::TakeBits(size_t bytes)
{
    {
        // An encoded sheet waiting to be written needs only its encoded
        // bytes: its bits serve the next sheet, so that the sheets waiting
        // add no bits to the job's memory.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : entries_)
            if (entry->state == Entry::State::Encoded) KeepBits(entry->sheet);
    }
    for (auto it = spareBits_.begin(); it != spareBits_.end(); ++it)
        if (it->bytes == bytes) {
            SheetBits bits = std::move(it->bits);
            spareBits_.erase(it);
            std::memset(bits.get(), 0, bytes);
            return bits;
        }
    return SheetBits(AllocZeroedWithRetry(bytes));
}

void PageQueue::WaitForSheetBuffer()
{
    std::unique_lock<std::mutex> lock(mutex_);
    encoded_.wait(lock, [this] { return !sheetBufferHeld_; });
}

void PageQueue::DropSheets()
{
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_.clear();
    // A sheet in a worker's hands is freed once it is done with it.
    encoded_.wait(lock, [this] {
        return std::none_of(entries_.begin(), entries_.end(),
                            [](const auto& e) { return e->state == Entry::State::Encoding; });
    });
    lock.unlock();
    // One never taken up still lets go of the sheet buffer.
    for (auto& entry : entries_) ReleaseSheetBuffer(entry->sheet);
    entries_.clear();
}

BOOL PageQueue::Add(ReadySheet sheet)
{
    if (failed_) return FALSE;
    std::unique_ptr<Entry> entry(new (std::nothrow) Entry);
    if (!entry) return FALSE;
    entry->sheet = std::move(sheet);
    if (!spareEncoded_.empty()) {
        entry->encoded = std::move(spareEncoded_.back());
        spareEncoded_.pop_back();
    }
    StartWorkers();
    if (workers_.empty()) {
        MakeBits(*entry);
        if (!Write(*entry)) failed_ = true;
        KeepSpares(*entry);
        return !failed_;
    }
    if (!WaitForRoom()) return FALSE;
    Entry* e = entry.get();
    try {
        entries_.push_back(std::move(entry));
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(e);
        ++unencoded_;
        if (e->sheet.sheetToWhiten) sheetBufferHeld_ = true;
    } catch (const std::bad_alloc&) {
        if (!entries_.empty() && entries_.back().get() == e) entries_.pop_back();
        return FALSE;
    }
    work_.notify_one();
    return TRUE;
}

BOOL PageQueue::Finish()
{
    while (!entries_.empty())
        if (!WriteOldest()) break;
    // The sheets behind a failed one are dropped unwritten.
    DropSheets();
    return !failed_;
}

PageQueue* RecordPageQueue(PDEV* pdev, size_t bitsBytes)
{
    const size_t sheet = pdev->pSheet != pdev->pGDIImage ? SheetBytes(pdev) : 0;
    if (!pdev->pageOutput)
        pdev->pageOutput = new (std::nothrow) PageQueue(pdev, SheetsInFlight(bitsBytes, pdev->imageBytes + sheet));
    return static_cast<PageQueue*>(pdev->pageOutput);
}
