// libFuzzer target for the device's replies: frame assembly over chunks cut
// where the input says, then the payload readers on every frame.
#include <cstddef>
#include <cstdint>

#include "device/device_frames.h"
#include "device/device_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The first byte chooses the chunk size, the rest is the stream.
    const std::size_t step = data[0] + 1u;
    FrameAssembler assembler;
    std::span<const std::uint8_t> stream(data + 1, size - 1);
    for (std::size_t at = 0; at < stream.size(); at += step) {
        assembler.Add(stream.subspan(at, std::min(step, stream.size() - at)), [](std::span<const std::uint8_t> frame) {
            const auto head = ReadMsgHead(frame);
            if (!head)
                return;
            const auto payload = frame.subspan(kMsgHeadSize);
            if (head->kind == kMsgKindSpeedDials)
                (void)ParseSpeedDialPayload(payload);
            else
                (void)ParseGroupPayload(payload);
        });
    }
    return 0;
}
