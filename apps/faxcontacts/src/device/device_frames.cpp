#include "device/device_frames.h"

#include <algorithm>
#include <cstring>

#include "msghead.h"
#include "platform/bytes.h"

namespace {

constexpr std::uint8_t kMagicBytes[4] = {'1', 'P', 'F', 'M'};

bool StartsWith(std::span<const std::uint8_t> bytes, const void* prefix, std::size_t size) {
    return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
}

} // namespace

// The first position after `from` where a header or a mark may begin; a
// partial magic or mark at the very end is kept for the next chunk.
std::size_t FrameAssembler::Resynchronise(std::size_t from) const {
    for (std::size_t at = from + 1; at < buffer_.size(); ++at) {
        const std::span<const std::uint8_t> rest(buffer_.data() + at, buffer_.size() - at);
        const std::size_t n = std::min<std::size_t>(rest.size(), 4);
        if (std::memcmp(rest.data(), kMagicBytes, n) == 0 || std::memcmp(rest.data(), kFaxMark, n) == 0)
            return at;
    }
    return buffer_.size();
}

bool FrameAssembler::Add(std::span<const std::uint8_t> chunk, const FrameSink& sink) {
    buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
    std::size_t pos = 0;
    while (buffer_.size() - pos >= kMsgHeadSize) {
        const std::span<const std::uint8_t> rest(buffer_.data() + pos, buffer_.size() - pos);
        if (StartsWith(rest, kFaxMark, kFaxMarkSize)) {
            pos += kFaxMarkSize;
            continue;
        }
        platform::ByteReader r(rest);
        const std::uint32_t magic = r.u32le();
        r.skip(16);
        const std::uint64_t payload = r.u32le();
        if (magic != kMsgHeadMagic || payload > kMaxDeviceFramePayload) {
            const std::size_t next = Resynchronise(pos);
            skipped_ += next - pos;
            pos = next;
            continue;
        }
        const std::uint64_t frameSize = kMsgHeadSize + payload;
        if (rest.size() < frameSize)
            break;
        // The sink may not keep the span: the buffer changes after the loop.
        sink(rest.first(static_cast<std::size_t>(frameSize)));
        pos += static_cast<std::size_t>(frameSize);
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
    return !buffer_.empty();
}

void FrameAssembler::Clear() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    skipped_ = 0;
}
