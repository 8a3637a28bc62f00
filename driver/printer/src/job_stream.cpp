#include "printer/job_stream.h"
#include "printer/job_stream_format.h"

#include <platform/bytes.h>

#include <algorithm>
#include <initializer_list>

using platform::ByteWriter;

namespace {

constexpr WORD kDeviceTable[kDeviceTableValues] = {
    0,   81,  115, 110, 150, 122, 100, 150, 200, 100, 81,                                    //
    100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,                         //
    120, 135, 150, 180, 200, 120, 150, 190, 350, 400, 100, 100,
};

struct Item {
    WORD id;
    DWORD value;
};

void PutHeader(ByteWriter& out, size_t total, DWORD type, size_t items)
{
    out.u32be(static_cast<DWORD>(total));
    out.u32be(type);
    out.u32be(static_cast<DWORD>(items));
    out.u16be(static_cast<WORD>(items * kChunkItemBytes));
    out.bytes(kChunkEndMark, sizeof kChunkEndMark);
}

std::vector<BYTE> ItemChunk(DWORD type, const std::vector<Item>& items)
{
    std::vector<BYTE> chunk;
    ByteWriter out(chunk);
    PutHeader(out, kChunkHeaderBytes + items.size() * kChunkItemBytes, type, items.size());
    for (const Item& item : items) {
        out.u32be(static_cast<DWORD>(kChunkItemBytes));
        out.u16be(item.id);
        out.u8(1);
        out.u8(0);
        out.u32be(item.value);
    }
    return chunk;
}

std::vector<BYTE> EmptyChunk(DWORD type) { return ItemChunk(type, {}); }

BOOL Send(const StreamSink& sink, const std::vector<BYTE>& bytes, ChunkRole role)
{
    return sink && sink(bytes.data(), static_cast<DWORD>(bytes.size()), role);
}

BOOL SendAll(const StreamSink& sink, std::initializer_list<DWORD> types, ChunkRole role)
{
    for (DWORD type : types)
        if (!Send(sink, EmptyChunk(type), role)) return FALSE;
    return TRUE;
}

std::vector<BYTE> DeviceTableChunk()
{
    std::vector<BYTE> chunk;
    ByteWriter out(chunk);
    PutHeader(out, kChunkHeaderBytes + 2 * kDeviceTableValues, DEVICE_TABLE, 0);
    for (WORD value : kDeviceTable) out.u16be(value);
    return chunk;
}

std::vector<BYTE> JbigHeaderChunk(const JbigImage& image)
{
    std::vector<BYTE> chunk;
    ByteWriter out(chunk);
    PutHeader(out, kChunkHeaderBytes + kJbigHeaderBytes, JBIG_BIH, 0);
    out.u8(0); // DL
    out.u8(0); // D
    out.u8(1); // P
    out.u8(0);
    out.u32be(image.width);
    out.u32be(image.height);
    out.u32be(kJbigStripeLines);
    out.u8(0); // MX
    out.u8(0); // MY
    out.u8(kJbigOrder);
    out.u8(kJbigOptions);
    return chunk;
}

} // namespace

BOOL WriteStreamStart(const StreamSink& sink)
{
    std::vector<BYTE> start;
    ByteWriter out(start);
    out.bytes(kUniversalExit, sizeof kUniversalExit);
    out.bytes(kStreamTag, sizeof kStreamTag);
    return Send(sink, start, ChunkRole::Document) && Send(sink, DeviceTableChunk(), ChunkRole::Document) &&
           Send(sink, ItemChunk(START_DOC, {{1, 0}, {2, 1}}), ChunkRole::Document);
}

BOOL WriteStartPage(const PageRecord& page, const StreamSink& sink)
{
    const DWORD imageWidth = page.rasterWidth * page.bitsPerPixel;
    std::vector<Item> items = {
        {kItemCopies, page.copies},
        {kItemMediaType, page.mediaType},
        {kItemPaperCode, page.paperCode},
        {kItemFixed7, 1},
        {kItemImageWidth, imageWidth},
        {kItemImageHeight, page.rasterHeight},
        {kItemFixed8, 600},
        {kItemResolution, page.resolution * 10},
        {kItemFixed22, 1},
        {kItemSource, page.source},
        {kItemRasterWidth, page.rasterWidth},
        {kItemRasterHeight, page.rasterHeight},
        {kItemBitsPerPixel, page.bitsPerPixel},
    };
    if (page.paperCode == 0) {
        // A custom paper is never announced smaller than the image on it.
        items.push_back({kItemPaperWidth, page.paperWidth < imageWidth ? imageWidth + 118 : page.paperWidth});
        items.push_back({kItemPaperHeight,
                         page.paperHeight < page.rasterHeight ? page.rasterHeight + 118 : page.paperHeight});
        items.push_back({kItemFixed26, 0});
    }
    items.push_back({kItemDarkness, page.darkness});
    return Send(sink, ItemChunk(START_PAGE, items), ChunkRole::PageData);
}

BOOL WriteJbigData(const BYTE* data, size_t size, const StreamSink& sink)
{
    std::vector<BYTE> chunk;
    chunk.reserve(kChunkHeaderBytes + kJbigDataPiece);
    for (size_t done = 0; done < size;) {
        const size_t piece = std::min(kJbigDataPiece, size - done);
        const size_t padded = piece == kJbigDataPiece ? piece : piece + (32 - piece % 32);
        chunk.clear();
        ByteWriter out(chunk);
        PutHeader(out, kChunkHeaderBytes + padded, JBIG_BID, 0);
        out.bytes(data + done, piece);
        out.zeros(padded - piece);
        if (!Send(sink, chunk, ChunkRole::PageData)) return FALSE;
        done += piece;
    }
    return TRUE;
}

BOOL WriteJbigPage(const JbigImage& image, const StreamSink& sink)
{
    // The encoder's output goes into a buffer that grows as needed: a page of
    // noise can compress to more than any fixed multiple of its raw size.
    std::vector<BYTE> data;
    EncodeJbig(image.bits, image.width, image.height, data);
    return WriteEncodedJbigPage(image, data, sink);
}

BOOL WriteEncodedJbigPage(const JbigImage& image, const std::vector<BYTE>& encoded, const StreamSink& sink)
{
    if (!Send(sink, JbigHeaderChunk(image), ChunkRole::PageData)) return FALSE;
    if (encoded.empty()) return FALSE;
    return WriteJbigData(encoded.data(), encoded.size(), sink);
}

BOOL WriteEndPage(const StreamSink& sink) { return SendAll(sink, {END_JBIG, END_PAGE}, ChunkRole::PageData); }

BOOL WritePauseChunk(const StreamSink& sink) { return SendAll(sink, {DUPLEX_PAUSE}, ChunkRole::Direct); }

BOOL WriteStreamEnd(const StreamSink& sink)
{
    std::vector<BYTE> exit(kUniversalExit, kUniversalExit + sizeof kUniversalExit);
    return SendAll(sink, {END_DOC}, ChunkRole::Direct) && Send(sink, exit, ChunkRole::Direct);
}
