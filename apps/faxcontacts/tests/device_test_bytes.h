// Byte helpers shared by the device phone-book tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace device_test {

using Bytes = std::vector<std::uint8_t>;

// The parts one after the other.
inline Bytes Cat(std::span<const Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) { return Cat(std::span(parts.begin(), parts.size())); }

} // namespace device_test
