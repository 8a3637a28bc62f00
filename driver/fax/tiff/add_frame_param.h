// The frame description handed to the outside TIFF library, 40 bytes:
//
//   0   8  pointer to the one-bit image (rows of width / 8 bytes, 1 black, MSB first)
//   8   4  frame number, 0-based
//   12  4  0
//   16  4  width in pixels
//   20  4  height in pixels
//   24  8  horizontal resolution, double
//   32  8  vertical resolution, double
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::size_t kAddFrameParamSize = 40;

struct AddFrameParam {
    const std::uint8_t* image = nullptr;
    std::uint32_t frame = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double xDpi = 0;
    double yDpi = 0;
};

// The 40 bytes as the library reads them, in this machine's byte order.
std::array<std::uint8_t, kAddFrameParamSize> EncodeAddFrameParam(const AddFrameParam& param);
