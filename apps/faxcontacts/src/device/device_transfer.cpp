#include "device/device_transfer.h"

#include "device/device_protocol.h"
#include "msghead.h"
#include "platform/text.h"

namespace {

std::u16string CommandName(std::uint32_t command) {
    return command == kMsgCmdPhoneBookRead ? u"读取" : command == kMsgCmdPhoneBookWrite ? u"写入" : u"";
}

} // namespace

void PhoneBookTransfer::Start(TransferType type) {
    type_ = type;
    active_ = true;
    pending_ = type == TransferType::Read ? kMsgCmdPhoneBookRead : kMsgCmdPhoneBookWrite;
    readEntries_.reset();
}

FrameOutcome PhoneBookTransfer::Abandon(bool openFailed) {
    FrameOutcome out;
    active_ = false;
    readEntries_.reset();
    out.finished = true;
    const bool read = type_ == TransferType::Read;
    if (openFailed) {
        out.textId = read ? kTextReadNotConnected : kTextWriteNotConnected;
        out.resultCode = kResultFailed;
    } else {
        out.textId = read ? kTextReadTimedOut : kTextWriteTimedOut;
        out.resultCode = kResultTimedOut;
    }
    return out;
}

FrameOutcome PhoneBookTransfer::OnFrame(std::span<const std::uint8_t> frame) {
    FrameOutcome out;
    const std::optional<MsgHead> head = ReadMsgHead(frame);
    if (!head)
        return out; // wrong magic: dropped without a trace
    const std::span<const std::uint8_t> payload = frame.subspan(kMsgHeadSize);
    const bool good = head->Status == kMsgStatusSuccess;
    const std::u16string statusName = platform::ToUtf16(StatusName(head->Status));

    if (head->command == kMsgCmdReply) {
        out.trace.push_back(statusName);
        return out;
    }
    if (!active_ || head->command != pending_) {
        out.trace.push_back(u"请求的命令与上报的命令不一致");
        out.trace.push_back(u"请求的命令：" + CommandName(pending_) + u"\r\n");
        out.trace.push_back(u"上报的命令：" + CommandName(head->command) + u"\r\n");
        return out;
    }
    if (head->command == kMsgCmdPhoneBookWrite) {
        active_ = false;
        out.finished = true;
        out.writeDone = good;
        out.textId = good ? kTextWriteDone : kTextWriteFailed;
        out.resultCode = good ? kResultDone : kResultFailed;
    } else if (head->kind == kMsgKindSpeedDials) {
        readEntries_ = good ? ParseSpeedDialPayload(payload) : std::nullopt;
        if (readEntries_) {
            out.readMore = true;
            out.trace.push_back(u"速拨号个数 = " + platform::ToUtf16(std::to_string(readEntries_->size())));
        } else {
            active_ = false;
            out.finished = true;
            out.textId = kTextReadFailed;
            out.resultCode = kResultFailed;
        }
    } else if (head->kind == kMsgKindGroups) {
        std::optional<std::vector<Tag_GroupInfo>> groups = good ? ParseGroupPayload(payload) : std::nullopt;
        active_ = false;
        out.finished = true;
        if (groups && readEntries_) {
            out.trace.push_back(u"组个数 = " + platform::ToUtf16(std::to_string(groups->size())));
            out.modelReplaced = true;
            out.entries = std::move(*readEntries_);
            out.groups = std::move(*groups);
            out.textId = kTextReadDone;
            out.resultCode = kResultDone;
        } else {
            out.textId = kTextReadFailed;
            out.resultCode = kResultFailed;
        }
        readEntries_.reset();
    }
    out.trace.push_back(statusName);
    return out;
}
