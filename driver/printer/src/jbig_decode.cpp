#include "printer/job_stream_format.h"
#include "printer/stream_walker.h"

#include <platform/bytes.h>

extern "C" {
#include <jbig.h>
}

namespace {

// Keeps a page of nonsense dimensions from asking for gigabytes: the
// decoder's own size limit does not bound what it allocates, so the header's
// width and height are checked before it sees them. The largest page the
// printer takes (a long paper at 1200 dpi, two bits a pixel) is far below.
constexpr unsigned long kMaxSide = 1UL << 16;
constexpr unsigned long long kMaxPixels = 1ULL << 28;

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
    // The printer's pages are one plane: the decoder would size every one
    // of up to 255 planes from the header alone.
    if (const BYTE planes = page.jbigHeader[2]; planes != 1) {
        error = "the JBIG header declares " + std::to_string(planes) + " planes, not one";
        return std::nullopt;
    }
    // XD and YD of the bi-level image header, big-endian at bytes 4 and 8.
    platform::ByteReader dims(page.jbigHeader);
    dims.seek(4);
    const unsigned long width = dims.u32be();
    const unsigned long height = dims.u32be();
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<unsigned long long>(width) * height > kMaxPixels) {
        error = "the JBIG header declares " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, more than a page can hold";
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
