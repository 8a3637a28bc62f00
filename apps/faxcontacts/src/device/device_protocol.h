// The bytes of the device phone-book exchange: the requests FaxContacts
// writes and the reply payloads it reads. Everything here works on copies of
// the model, so a write is built on the window thread and only its bytes go
// to the request thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "msghead.h"
#include "phone_book/phone_book.h"

inline constexpr std::size_t kSpeedDialRecordSize = 65;  // number, name, fax
inline constexpr std::size_t kGroupRecordSize = 133;     // number, name, count, members
inline constexpr int kDeviceGroupNumberBase = 200;       // group id 3 travels as 203

// One buffer per write on the link, in the order they go out.
using DeviceWrites = std::vector<std::vector<std::uint8_t>>;

// "@FAX" and the read header (command 15, kind 1, no payload).
DeviceWrites BuildReadRequest();
// "@FAX", the speed-dial header, its payload, the group header, its payload.
DeviceWrites BuildWriteRequest(std::span<const Tag_PhoneInfo> entries,
                               std::span<const Tag_GroupInfo> groups);

std::vector<std::uint8_t> BuildSpeedDialPayload(std::span<const Tag_PhoneInfo> entries);
// Members are compacted: the non-zero slots in order, their count, then zeros.
std::vector<std::uint8_t> BuildGroupPayload(std::span<const Tag_GroupInfo> groups);

// A reply's payload read back into records. A count the model cannot hold,
// or records that do not fit in the payload, refuse the whole payload:
// nothing is cut.
std::optional<std::vector<Tag_PhoneInfo>> ParseSpeedDialPayload(std::span<const std::uint8_t> payload);
std::optional<std::vector<Tag_GroupInfo>> ParseGroupPayload(std::span<const std::uint8_t> payload);

// The trace name of a reply status, "msgHead.Status = Error" above 6.
const char* StatusName(std::uint32_t status);
