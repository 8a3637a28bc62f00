// libFuzzer target for the printer job stream walker (what jobwalk reads):
// the chunks and items of a job, then each page's JBIG data through the decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "printer/stream_walker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto walked = WalkJobStream(std::span<const BYTE>(data, size), error);
    if (!walked)
        return 0;
    for (const StreamChunk& chunk : walked->chunks)
        ChunkTypeName(chunk.type);
    for (const StreamPage& page : walked->pages)
        DecodeJbigPage(page, error);
    return 0;
}
