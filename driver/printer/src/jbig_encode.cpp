#include "printer/job_stream.h"
#include "printer/job_stream_format.h"

#include <new>

extern "C" {
#include <jbig.h>
}

namespace {

// Collects the encoder's output behind its own header; the stream carries the
// header in a chunk of its own.
struct EncodedSink {
    std::vector<BYTE>* output;
    size_t start;
    size_t headerLeft = kJbigHeaderBytes;
    bool failed = false;
};

void CollectEncoded(unsigned char* start, size_t len, void* file)
{
    auto* sink = static_cast<EncodedSink*>(file);
    if (sink->failed) return;
    const size_t skip = len < sink->headerLeft ? len : sink->headerLeft;
    sink->headerLeft -= skip;
    try {
        sink->output->insert(sink->output->end(), start + skip, start + len);
    } catch (const std::bad_alloc&) {
        sink->failed = true; // nothing may unwind through the encoder
    }
}

} // namespace

size_t EncodeJbig(BYTE* bitmap, DWORD width, DWORD height, std::vector<BYTE>& output)
{
    if (bitmap == nullptr || width == 0 || height == 0) return 0;
    EncodedSink sink{&output, output.size()};
    // Room for the page's bits as they are: an encoded page seldom needs
    // more, so it is not copied as it grows; what stays unwritten is never
    // touched.
    try {
        output.reserve(output.size() + (static_cast<size_t>(width) + 7) / 8 * height);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    unsigned char* planes[1] = {bitmap};
    jbg_enc_state state;
    jbg_enc_init(&state, width, height, 1, planes, CollectEncoded, &sink);
    jbg_enc_layers(&state, 0);
    jbg_enc_lrange(&state, 0, -1);
    jbg_enc_options(&state, kJbigOrder, kJbigOptions, kJbigStripeLines, 0, 0);
    jbg_enc_out(&state);
    jbg_enc_free(&state);
    if (sink.failed) {
        output.resize(sink.start);
        return 0;
    }
    return output.size() - sink.start;
}
