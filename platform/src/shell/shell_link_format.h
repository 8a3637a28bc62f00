// The shell link binary format, written and read field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform::shell {

struct LinkData {
    std::u16string target; // absolute local path ("C:\...")
    std::u16string description;
    std::u16string workingDirectory;
    std::u16string arguments;
    std::u16string iconLocation;
    int iconIndex = 0;
    DWORD showCommand = 1; // SW_SHOWNORMAL
    // Of the target when it exists.
    DWORD fileAttributes = 0;
    std::uint64_t creationTime = 0, accessTime = 0, writeTime = 0;
    DWORD fileSize = 0;
};

// Links larger than this are refused when read.
inline constexpr std::size_t kMaxLinkBytes = 1u << 20;

std::vector<std::uint8_t> EncodeLink(const LinkData& link);
// False for bytes that are no shell link or are cut short.
bool DecodeLink(const std::vector<std::uint8_t>& bytes, LinkData& link);

} // namespace platform::shell
