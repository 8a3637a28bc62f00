// The device frame header: 32 bytes, eight little-endian 32-bit words. The
// fax job stream puts one before each of its records, and the address book
// uses the same header for its phone-book exchange with the device, so this
// header depends on nothing of the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr std::uint32_t kMsgHeadMagic = 0x4D465031; // the bytes "1PFM"
inline constexpr std::size_t kMsgHeadSize = 32;
// The mark written, without a terminator, before the first header of a transaction.
inline constexpr char kFaxMark[] = "@FAX";
inline constexpr std::size_t kFaxMarkSize = 4;

// Commands and data kinds.
inline constexpr std::uint32_t kMsgCmdFaxJob = 2;
inline constexpr std::uint32_t kMsgKindFaxSettings = 1;
inline constexpr std::uint32_t kMsgKindFaxTiff = 2;
inline constexpr std::uint32_t kMsgCmdPhoneBookRead = 15;
inline constexpr std::uint32_t kMsgCmdPhoneBookWrite = 16;
inline constexpr std::uint32_t kMsgCmdReply = 17;
inline constexpr std::uint32_t kMsgKindSpeedDials = 1;
inline constexpr std::uint32_t kMsgKindGroups = 2;

// Status of a device reply (0 in requests).
enum MsgStatus : std::uint32_t {
    kMsgStatusSuccess = 0,
    kMsgStatusFail = 1,
    kMsgStatusBusy = 2,
    kMsgStatusUnknownCommand = 3,
    kMsgStatusInvalidArgument = 4,
    kMsgStatusInvalidPath = 5,
    kMsgStatusDiskFull = 6,
};

struct MsgHead {
    std::uint32_t magic = kMsgHeadMagic;
    std::uint32_t command = 0;
    std::uint32_t kind = 0;
    std::uint32_t reserved0 = 0;
    std::uint32_t Status = 0;
    std::uint32_t length = 0; // payload bytes that follow the header
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
};

// A request header: the given command, kind and payload length, all else 0.
MsgHead MakeMsgHead(std::uint32_t command, std::uint32_t kind, std::uint32_t length);
// Appends the 32 bytes of a header.
void WriteMsgHead(std::vector<std::uint8_t>& out, const MsgHead& head);
// The header at the start of `bytes`; nothing when fewer than 32 bytes are
// given or the magic is wrong.
std::optional<MsgHead> ReadMsgHead(std::span<const std::uint8_t> bytes);
