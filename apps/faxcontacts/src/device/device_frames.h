// Joins the chunks the device link receives into whole frames: a 32-byte
// header whose word 5 gives the payload length, then the payload. Chunks may
// cut a frame anywhere or carry several frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The largest payload accepted from the device. A full phone book is 13,002
// bytes of speed dials; a length word above this cap is not a real frame.
inline constexpr std::size_t kMaxDeviceFramePayload = 64 * 1024;

class FrameAssembler {
public:
    // A complete frame, header included, valid only during the call.
    using FrameSink = std::function<void(std::span<const std::uint8_t> frame)>;

    // Adds a chunk behind the leftover and hands each complete frame to
    // `sink`, in order. Returns true when bytes of an incomplete frame wait for more.
    // A header with a wrong magic or a length above the cap is skipped up to
    // the next magic, so one bad length cannot hold the stream or grow the
    // leftover without bound; an "@FAX" mark before a header is passed over.
    bool Add(std::span<const std::uint8_t> chunk, const FrameSink& sink);

    // Drops the leftover, as a new transfer starts.
    void Clear();

    std::size_t LeftoverSize() const { return buffer_.size(); }
    // Bytes passed over while looking for the next header, since the last Clear.
    std::size_t SkippedBytes() const { return skipped_; }

private:
    std::size_t Resynchronise(std::size_t from) const;

    std::vector<std::uint8_t> buffer_;
    std::size_t skipped_ = 0;
};
