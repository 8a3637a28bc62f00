#include "device/device_protocol.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace {

std::vector<std::uint8_t> Mark() {
    return std::vector<std::uint8_t>(kFaxMark, kFaxMark + kFaxMarkSize);
}

std::vector<std::uint8_t> Header(std::uint32_t command, std::uint32_t kind, std::size_t length) {
    std::vector<std::uint8_t> out;
    WriteMsgHead(out, MakeMsgHead(command, kind, static_cast<std::uint32_t>(length)));
    return out;
}

// The 32 bytes of a text field as they stand; a 32-byte text has no terminator.
void PutText(platform::ByteWriter& w, const char (&field)[kPhoneTextBytes + 1]) {
    w.bytes(field, kPhoneTextBytes);
}

void GetText(platform::ByteReader& r, char (&field)[kPhoneTextBytes + 1]) {
    r.bytes(field, kPhoneTextBytes);
    field[kPhoneTextBytes] = '\0';
}

} // namespace

DeviceWrites BuildReadRequest() {
    return {Mark(), Header(kMsgCmdPhoneBookRead, kMsgKindSpeedDials, 0)};
}

DeviceWrites BuildWriteRequest(std::span<const Tag_PhoneInfo> entries,
                               std::span<const Tag_GroupInfo> groups) {
    std::vector<std::uint8_t> speedDials = BuildSpeedDialPayload(entries);
    std::vector<std::uint8_t> groupBytes = BuildGroupPayload(groups);
    DeviceWrites writes;
    writes.push_back(Mark());
    writes.push_back(Header(kMsgCmdPhoneBookWrite, kMsgKindSpeedDials, speedDials.size()));
    writes.push_back(std::move(speedDials));
    writes.push_back(Header(kMsgCmdPhoneBookWrite, kMsgKindGroups, groupBytes.size()));
    writes.push_back(std::move(groupBytes));
    return writes;
}

std::vector<std::uint8_t> BuildSpeedDialPayload(std::span<const Tag_PhoneInfo> entries) {
    // The model never holds more than 200 entries; the count byte could not say more.
    entries = entries.first(std::min<std::size_t>(entries.size(), kMaxSpeedDials));
    std::vector<std::uint8_t> out;
    platform::ByteWriter w(out);
    w.u8(static_cast<std::uint8_t>(kMsgKindSpeedDials));
    w.u8(static_cast<std::uint8_t>(entries.size()));
    for (const Tag_PhoneInfo& e : entries) {
        w.u8(static_cast<std::uint8_t>(e.number));
        PutText(w, e.name);
        PutText(w, e.fax);
    }
    return out;
}

std::vector<std::uint8_t> BuildGroupPayload(std::span<const Tag_GroupInfo> groups) {
    groups = groups.first(std::min<std::size_t>(groups.size(), kMaxGroups));
    std::vector<std::uint8_t> out;
    platform::ByteWriter w(out);
    w.u8(static_cast<std::uint8_t>(kMsgKindGroups));
    w.u8(static_cast<std::uint8_t>(groups.size()));
    for (const Tag_GroupInfo& g : groups) {
        w.u8(static_cast<std::uint8_t>(g.id + kDeviceGroupNumberBase));
        PutText(w, g.name);
        std::vector<std::uint8_t> members;
        for (std::uint8_t m : g.members) {
            if (m != 0)
                members.push_back(m);
        }
        w.u8(static_cast<std::uint8_t>(members.size()));
        w.bytes(members);
        w.zeros(kMaxGroupMembers - members.size());
    }
    return out;
}

std::optional<std::vector<Tag_PhoneInfo>> ParseSpeedDialPayload(std::span<const std::uint8_t> payload) {
    platform::ByteReader r(payload);
    r.u8(); // data kind, not looked at
    const std::size_t count = r.u8();
    if (!r.ok() || count > static_cast<std::size_t>(kMaxSpeedDials) ||
        r.remaining() < count * kSpeedDialRecordSize)
        return std::nullopt;
    std::vector<Tag_PhoneInfo> entries(count);
    for (Tag_PhoneInfo& e : entries) {
        e.number = r.u8();
        GetText(r, e.name);
        GetText(r, e.fax);
    }
    return entries;
}

std::optional<std::vector<Tag_GroupInfo>> ParseGroupPayload(std::span<const std::uint8_t> payload) {
    platform::ByteReader r(payload);
    r.u8();
    const std::size_t count = r.u8();
    if (!r.ok() || count > static_cast<std::size_t>(kMaxGroups) ||
        r.remaining() < count * kGroupRecordSize)
        return std::nullopt;
    std::vector<Tag_GroupInfo> groups(count);
    for (Tag_GroupInfo& g : groups) {
        g.id = static_cast<std::uint8_t>(r.u8() - kDeviceGroupNumberBase);
        GetText(r, g.name);
        g.memberCount = r.u8();
        if (g.memberCount > kMaxGroupMembers)
            return std::nullopt;
        r.bytes(g.members, kMaxGroupMembers);
        std::fill(g.members + g.memberCount, g.members + kMaxGroupMembers, std::uint8_t{0});
    }
    return groups;
}

const char* StatusName(std::uint32_t status) {
    static const char* const names[] = {"e_Success", "e_Fail", "e_Busy", "e_CmdNotRecognized",
                                        "e_InvalidArg", "e_InvalidPath", "e_DiskFull"};
    return status < std::size(names) ? names[status] : "msgHead.Status = Error";
}
