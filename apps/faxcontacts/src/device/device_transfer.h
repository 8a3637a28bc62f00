// What a phone-book transfer does with each reply frame, apart from any
// window: which result to show, when the transfer ends, and what goes into
// the model. The main window feeds it frames on its own thread and applies
// the outcome.
//
// A read commits nothing until the group reply is good, so a failed group
// reply cannot leave new entries beside old groups for a later write to send
// back; a failed first reply ends the transfer. Frames that arrive for no
// open transfer (after a time-out, or left over from an earlier one) change
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "faxcontacts_resource_ids.h"
#include "phone_book/phone_book.h"

// Texts and result codes of the wait dialog.
inline constexpr int kTextWriteTimedOut = IDS_WRITE_TIMED_OUT;
inline constexpr int kTextReadTimedOut = IDS_READ_TIMED_OUT;
inline constexpr int kTextWriteDone = IDS_WRITE_DONE;
inline constexpr int kTextWriteFailed = IDS_WRITE_FAILED;
inline constexpr int kTextReadDone = IDS_READ_DONE;
inline constexpr int kTextReadFailed = IDS_READ_FAILED;
inline constexpr int kTextReadNotConnected = IDS_READ_NOT_CONNECTED;
inline constexpr int kTextWriteNotConnected = IDS_WRITE_NOT_CONNECTED;
inline constexpr int kResultDone = 18;
inline constexpr int kResultFailed = 19;
inline constexpr int kResultTimedOut = 20;

enum class TransferType { Write = 1, Read = 2 };

struct FrameOutcome {
    int textId = 0;             // 0: nothing to show
    int resultCode = 0;
    bool finished = false;      // the transfer is over: finish it and close the link
    bool readMore = false;      // on the USB link, fetch the next reply
    bool modelReplaced = false; // entries and groups below replace the model
    bool writeDone = false;     // the device took the write: the book is no longer modified
    std::vector<Tag_PhoneInfo> entries;
    std::vector<Tag_GroupInfo> groups;
    std::vector<std::u16string> trace;
};

class PhoneBookTransfer {
public:
    // A new transfer; whatever the last one awaited is forgotten.
    void Start(TransferType type);
    // The transfer ended without its reply (time-out, open failure): later
    // frames are dropped. Returns the text and code to show.
    FrameOutcome Abandon(bool openFailed);

    FrameOutcome OnFrame(std::span<const std::uint8_t> frame);

    bool Active() const { return active_; }
    // The command of the last request, 15 or 16; 0 before the first.
    std::uint32_t PendingCommand() const { return pending_; }

private:
    bool active_ = false;
    std::uint32_t pending_ = 0;
    TransferType type_ = TransferType::Read;
    std::optional<std::vector<Tag_PhoneInfo>> readEntries_;
};
