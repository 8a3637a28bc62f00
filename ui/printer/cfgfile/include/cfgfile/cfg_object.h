// The in-memory tree of a CfgFileLib file: named objects holding either raw
// bytes or child objects.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace printprops {

// Longest name or type kept, in bytes of UTF-8.
constexpr std::size_t kCfgMaxNameBytes = 127;
// Zero bytes kept behind every payload, so a payload always reads as ended text.
constexpr std::size_t kCfgPayloadPadding = 32;

struct CfgObject {
    std::string name; // UTF-8
    std::string type; // "null", "string" or "binary"
    std::int32_t len = 0;
    // len bytes followed by kCfgPayloadPadding zero bytes; empty when len is 0.
    std::vector<std::uint8_t> payload;
    CfgObject* parent = nullptr;
    std::vector<std::unique_ptr<CfgObject>> children; // insertion order

    // The count written into the header: always the number of children held.
    std::int32_t childobjs() const { return static_cast<std::int32_t>(children.size()); }
    std::span<const std::uint8_t> data() const {
        return len > 0 ? std::span<const std::uint8_t>(payload.data(), static_cast<std::size_t>(len))
                       : std::span<const std::uint8_t>();
    }
};

struct CfgDocument {
    std::u16string path; // Windows path of the file
    std::unique_ptr<CfgObject> root; // null for an empty file or one damaged from its start
    // The file did not read whole: root holds what did, damaged objects were left out.
    bool damaged = false;
};

} // namespace printprops
