#include "tiff/add_frame_param.h"

#include <bit>
#include <vector>

#include "platform/bytes.h"

static_assert(std::endian::native == std::endian::little, "the library reads the frame in little-endian order");

std::array<std::uint8_t, kAddFrameParamSize> EncodeAddFrameParam(const AddFrameParam& param) {
    std::vector<std::uint8_t> bytes;
    platform::ByteWriter w(bytes);
    w.u64le(reinterpret_cast<std::uintptr_t>(param.image));
    w.u32le(param.frame);
    w.u32le(0);
    w.u32le(param.width);
    w.u32le(param.height);
    w.u64le(std::bit_cast<std::uint64_t>(param.xDpi));
    w.u64le(std::bit_cast<std::uint64_t>(param.yDpi));
    std::array<std::uint8_t, kAddFrameParamSize> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}
