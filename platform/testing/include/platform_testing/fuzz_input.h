// What the fuzz targets make of their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform_testing {

// The bytes as UTF-16LE text (an odd last byte dropped), as a command line
// or a window's text reaches a program.
inline std::u16string WideInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return text;
}

} // namespace platform_testing
