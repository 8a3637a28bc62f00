// Helpers shared by the job stream tests.
#pragma once

#include "printer/job_stream.h"

#include <platform/win_types.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace stream_test {

// Bytes from hex text; spaces and line breaks are ignored.
inline std::vector<BYTE> Hex(const std::string& text)
{
    std::vector<BYTE> bytes;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) bytes.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A chunk header with no items.
inline std::vector<BYTE> EmptyHeader(DWORD size, DWORD type)
{
    char text[64];
    std::snprintf(text, sizeof text, "%08X %08X 00000000 0000 5A5A", size, type);
    return Hex(text);
}

struct Write {
    std::vector<BYTE> bytes;
    ChunkRole role;
};

// A sink that keeps every write, or fails from a chosen write on.
struct RecordingSink {
    std::vector<Write> writes;
    size_t failFrom = SIZE_MAX;

    StreamSink Sink()
    {
        return [this](const BYTE* data, DWORD size, ChunkRole role) -> BOOL {
            if (writes.size() >= failFrom) return FALSE;
            writes.push_back({std::vector<BYTE>(data, data + size), role});
            return TRUE;
        };
    }

    std::vector<BYTE> All() const
    {
        std::vector<BYTE> all;
        for (const Write& w : writes) all.insert(all.end(), w.bytes.begin(), w.bytes.end());
        return all;
    }
};

} // namespace stream_test
