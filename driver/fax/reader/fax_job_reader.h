// Reading a fax job stream back frame by frame: "@FAX", the settings header
// and record, the TIFF header and the TIFF file. For tests and for people
// looking at what a fax queue sent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "msghead.h"

namespace faxread {

struct FaxJobStream {
    std::string error; // empty when the stream is whole
    MsgHead settingsHead{};
    MsgHead tiffHead{};
    std::vector<std::uint8_t> settings;
    std::vector<std::uint8_t> tiff;
    // The numbers of the settings record.
    std::vector<std::string> Numbers() const;
};

FaxJobStream ParseFaxJobStream(std::span<const std::uint8_t> stream);

} // namespace faxread
