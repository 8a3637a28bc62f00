#include "printer/job_stream_format.h"
#include "printer/stream_walker.h"

#include <platform/bytes.h>

extern "C" {
#include <jbig.h>
}

namespace {

// Keeps a page of nonsense dimensions from asking for gigabytes.
constexpr unsigned long kMaxSide = 1UL << 16;

struct Decoder {
    jbg_dec_state state;
    Decoder() { jbg_dec_init(&state); }
    ~Decoder() { jbg_dec_free(&state); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

} // namespace

std::optional<DecodedPage> DecodeJbigPage(const StreamPage& page, std::string& error)
{
    if (page.jbigHeader.size() != kJbigHeaderBytes) {
        error = "the page has no JBIG header";
        return std::nullopt;
    }
    // The decoder's own size limit lets a huge height through (it sizes the
    // image from it before any data): one plane of sides up to kMaxSide only.
    platform::ByteReader bih(page.jbigHeader.data(), page.jbigHeader.size());
    const BYTE dl = bih.u8(), d = bih.u8(), planes = bih.u8();
    bih.skip(1);
    const DWORD width = bih.u32be(), height = bih.u32be();
    if (dl != 0 || d != 0 || planes != 1 || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        error = "the page's JBIG header asks for " + std::to_string(planes) + " planes of " + std::to_string(width) +
                " x " + std::to_string(height) + " pixels";
        return std::nullopt;
    }
    Decoder decoder;
    jbg_dec_maxsize(&decoder.state, kMaxSide, kMaxSide);
    // The decoder reads from non-const buffers; give it copies.
    std::vector<BYTE> header = page.jbigHeader;
    std::vector<BYTE> data = page.jbigData;
    size_t used = 0;
    int result = jbg_dec_in(&decoder.state, header.data(), header.size(), &used);
    if (result == JBG_EAGAIN && !data.empty()) result = jbg_dec_in(&decoder.state, data.data(), data.size(), &used);
    if (result != JBG_EOK) {
        error = std::string("JBIG decoding failed: ") + jbg_strerror(result);
        return std::nullopt;
    }
    DecodedPage decoded;
    decoded.width = static_cast<DWORD>(jbg_dec_getwidth(&decoder.state));
    decoded.height = static_cast<DWORD>(jbg_dec_getheight(&decoder.state));
    const unsigned char* plane = jbg_dec_getimage(&decoder.state, 0);
    decoded.bits.assign(plane, plane + jbg_dec_getsize(&decoder.state));
    return decoded;
}
