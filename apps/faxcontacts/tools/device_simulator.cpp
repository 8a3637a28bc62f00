#include "device_simulator.h"

#include <cstdio>

#include "device/device_protocol.h"
#include "msghead.h"

namespace {

void AppendFrame(std::vector<std::uint8_t>& out, std::uint32_t command, std::uint32_t kind,
                 std::uint32_t status, std::span<const std::uint8_t> payload) {
    MsgHead head = MakeMsgHead(command, kind, static_cast<std::uint32_t>(payload.size()));
    head.Status = status;
    WriteMsgHead(out, head);
    out.insert(out.end(), payload.begin(), payload.end());
}

} // namespace

std::vector<std::vector<std::uint8_t>> DeviceSimulator::Receive(std::span<const std::uint8_t> bytes) {
    received_.insert(received_.end(), bytes.begin(), bytes.end());
    std::vector<std::uint8_t> reply;
    assembler_.Add(bytes, [&](std::span<const std::uint8_t> frame) { OnFrame(frame, reply); });
    std::vector<std::vector<std::uint8_t>> chunks;
    const std::size_t step = script.chunkSize ? script.chunkSize : reply.size();
    for (std::size_t at = 0; at < reply.size(); at += step)
        chunks.emplace_back(reply.begin() + static_cast<std::ptrdiff_t>(at),
                            reply.begin() + static_cast<std::ptrdiff_t>(std::min(reply.size(), at + step)));
    return chunks;
}

void DeviceSimulator::OnFrame(std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& reply) {
    const std::optional<MsgHead> head = ReadMsgHead(frame);
    if (!head || script.silent)
        return;
    const std::span<const std::uint8_t> payload = frame.subspan(kMsgHeadSize);
    if (script.replyCommand17First)
        AppendFrame(reply, kMsgCmdReply, 0, kMsgStatusSuccess, {});
    if (script.hugeLengthFirst) {
        MsgHead huge = MakeMsgHead(head->command, head->kind, 0xFFFFFFFFu);
        WriteMsgHead(reply, huge);
    }
    if (head->command == kMsgCmdPhoneBookRead) {
        AppendFrame(reply, kMsgCmdPhoneBookRead, kMsgKindSpeedDials, script.speedDialStatus,
                    BuildSpeedDialPayload(entries));
        AppendFrame(reply, kMsgCmdPhoneBookRead, kMsgKindGroups, script.groupStatus,
                    BuildGroupPayload(groups));
    } else if (head->command == kMsgCmdPhoneBookWrite && head->kind == kMsgKindSpeedDials) {
        pendingEntries_ = ParseSpeedDialPayload(payload);
    } else if (head->command == kMsgCmdPhoneBookWrite && head->kind == kMsgKindGroups) {
        std::optional<std::vector<Tag_GroupInfo>> newGroups = ParseGroupPayload(payload);
        std::uint32_t status = script.writeStatus;
        if (!pendingEntries_ || !newGroups)
            status = kMsgStatusInvalidArgument;
        if (status == kMsgStatusSuccess) {
            entries = std::move(*pendingEntries_);
            groups = std::move(*newGroups);
            ++writesStored_;
        }
        pendingEntries_.reset();
        AppendFrame(reply, kMsgCmdPhoneBookWrite, kMsgKindGroups, status, {});
    } else {
        AppendFrame(reply, head->command, head->kind, kMsgStatusUnknownCommand, {});
    }
}

void DeviceSimulator::FillBook(int entryCount, int groupCount) {
    entries.clear();
    groups.clear();
    for (int i = 1; i <= entryCount; ++i) {
        Tag_PhoneInfo e;
        e.number = i;
        std::snprintf(e.name, sizeof e.name, "Contact %03d", i);
        std::snprintf(e.fax, sizeof e.fax, "+44 20 7946 %04d", i);
        entries.push_back(e);
    }
    for (int g = 1; g <= groupCount; ++g) {
        Tag_GroupInfo group;
        group.id = static_cast<std::uint8_t>(g);
        std::snprintf(group.name, sizeof group.name, "Group %d", g);
        for (int n = g; n <= entryCount && group.memberCount < kMaxGroupMembers; n += groupCount)
            group.members[group.memberCount++] = static_cast<std::uint8_t>(n);
        groups.push_back(group);
    }
}
