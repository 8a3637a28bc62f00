#include "page_queue.h"

#include "spool_sink.h"

#include "platform/system_info.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr unsigned kMaxSheetsInFlight = 8;

} // namespace

unsigned SheetsInFlight()
{
    return std::clamp<unsigned>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 1, kMaxSheetsInFlight);
}

struct PageQueue::Entry {
    ReadySheet sheet;
    std::vector<BYTE> encoded; // empty when the encode failed
    std::atomic<bool> encodedYet{false};
    std::thread worker;

    void Encode()
    {
        EncodeJbig(sheet.image.bits, sheet.image.width, sheet.image.height, encoded);
        encodedYet.store(true, std::memory_order_release);
    }
    void Join()
    {
        if (worker.joinable()) worker.join();
    }
};

PageQueue::PageQueue(PDEV* pdev, unsigned inFlight) : pdev_(pdev), inFlight_(std::max(1u, inFlight)) {}

PageQueue::~PageQueue()
{
    for (auto& entry : entries_) entry->Join();
}

BOOL PageQueue::Write(Entry& entry)
{
    const StreamSink sink = SpoolSink(pdev_, entry.sheet.spoolPage);
    return WriteStartPage(entry.sheet.record, sink) && WriteEncodedJbigPage(entry.sheet.image, entry.encoded, sink) &&
           WriteEndPage(sink);
}

BOOL PageQueue::WriteOldest()
{
    std::unique_ptr<Entry> oldest = std::move(entries_.front());
    entries_.pop_front();
    oldest->Join();
    if (!failed_ && !Write(*oldest)) failed_ = true;
    return !failed_;
}

BOOL PageQueue::Add(ReadySheet sheet)
{
    if (failed_) return FALSE;
    std::unique_ptr<Entry> entry(new (std::nothrow) Entry);
    if (!entry) return FALSE;
    entry->sheet = std::move(sheet);
    if (inFlight_ == 1) {
        entry->Encode();
        if (!Write(*entry)) failed_ = true;
        return !failed_;
    }
    // Finished sheets leave first, so each written page is out as soon as
    // those before it are.
    while (!entries_.empty() && entries_.front()->encodedYet.load(std::memory_order_acquire))
        if (!WriteOldest()) return FALSE;
    while (entries_.size() >= inFlight_)
        if (!WriteOldest()) return FALSE;
    Entry& e = *entry;
    try {
        entries_.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    try {
        e.worker = std::thread([&e] { e.Encode(); });
    } catch (const std::system_error&) {
        e.Encode(); // no thread to be had: the sheet is encoded here
    }
    return TRUE;
}

BOOL PageQueue::Finish()
{
    while (!entries_.empty())
        if (!WriteOldest()) break;
    // The sheets behind a failed one are dropped unwritten.
    while (!entries_.empty()) {
        entries_.front()->Join();
        entries_.pop_front();
    }
    return !failed_;
}

PageQueue* RecordPageQueue(PDEV* pdev)
{
    if (!pdev->pageOutput) pdev->pageOutput = new (std::nothrow) PageQueue(pdev, SheetsInFlight());
    return static_cast<PageQueue*>(pdev->pageOutput);
}
