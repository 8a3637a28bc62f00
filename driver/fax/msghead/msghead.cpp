#include "msghead.h"

#include "platform/bytes.h"

MsgHead MakeMsgHead(std::uint32_t command, std::uint32_t kind, std::uint32_t length) {
    MsgHead head;
    head.command = command;
    head.kind = kind;
    head.length = length;
    return head;
}

void WriteMsgHead(std::vector<std::uint8_t>& out, const MsgHead& head) {
    platform::ByteWriter w(out);
    w.u32le(head.magic);
    w.u32le(head.command);
    w.u32le(head.kind);
    w.u32le(head.reserved0);
    w.u32le(head.Status);
    w.u32le(head.length);
    w.u32le(head.reserved1);
    w.u32le(head.reserved2);
}

std::optional<MsgHead> ReadMsgHead(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMsgHeadSize) {
        return std::nullopt;
    }
    platform::ByteReader r(bytes.first(kMsgHeadSize));
    MsgHead head;
    head.magic = r.u32le();
    head.command = r.u32le();
    head.kind = r.u32le();
    head.reserved0 = r.u32le();
    head.Status = r.u32le();
    head.length = r.u32le();
    head.reserved1 = r.u32le();
    head.reserved2 = r.u32le();
    if (!r.ok() || head.magic != kMsgHeadMagic) {
        return std::nullopt;
    }
    return head;
}
