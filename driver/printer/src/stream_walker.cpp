#include "printer/stream_walker.h"
#include "printer/job_stream_format.h"

#include <platform/bytes.h>

#include <algorithm>
#include <cstring>

using platform::ByteReader;

namespace {

bool StartsWith(ByteReader& in, const BYTE* expected, size_t size)
{
    const auto seen = in.view(size);
    return in.ok() && std::equal(seen.begin(), seen.end(), expected);
}

std::string At(size_t offset, const std::string& what) { return "at byte " + std::to_string(offset) + ": " + what; }

std::optional<StreamChunk> ReadChunk(ByteReader& in, std::string& error)
{
    StreamChunk chunk;
    chunk.offset = in.pos();
    if (in.remaining() < kChunkHeaderBytes) {
        error = At(chunk.offset, "truncated chunk header");
        return std::nullopt;
    }
    chunk.size = in.u32be();
    chunk.type = in.u32be();
    const DWORD items = in.u32be();
    const WORD itemBytes = in.u16be();
    if (!StartsWith(in, kChunkEndMark, sizeof kChunkEndMark)) {
        error = At(chunk.offset, "chunk header does not end with \"ZZ\"");
        return std::nullopt;
    }
    if (chunk.size < kChunkHeaderBytes || chunk.size - kChunkHeaderBytes > in.remaining()) {
        error = At(chunk.offset, "chunk size " + std::to_string(chunk.size) + " outside the stream");
        return std::nullopt;
    }
    const size_t body = chunk.size - kChunkHeaderBytes;
    if (static_cast<size_t>(items) * kChunkItemBytes != itemBytes || itemBytes > body ||
        (items != 0 && itemBytes != body)) {
        error = At(chunk.offset, "item count and sizes disagree");
        return std::nullopt;
    }
    for (DWORD i = 0; i < items; ++i) {
        const size_t itemOffset = in.pos();
        const DWORD size = in.u32be();
        StreamItem item;
        item.id = in.u16be();
        const BYTE one = in.u8();
        const BYTE zero = in.u8();
        item.value = in.u32be();
        if (size != kChunkItemBytes || one != 1 || zero != 0) {
            error = At(itemOffset, "malformed item");
            return std::nullopt;
        }
        chunk.items.push_back(item);
    }
    const auto payload = in.view(body - itemBytes);
    chunk.payload.assign(payload.begin(), payload.end());
    return chunk;
}

// Gathers the pages from the chunk sequence.
bool CollectPages(const std::vector<StreamChunk>& chunks, std::vector<StreamPage>& pages, std::string& error)
{
    enum { Outside, InPage, InJbig, JbigDone } state = Outside;
    for (const StreamChunk& chunk : chunks) {
        const bool ok = [&] {
            switch (chunk.type) {
            case START_PAGE:
                if (state != Outside) return false;
                pages.push_back({chunk.items, {}, {}});
                state = InPage;
                return true;
            case JBIG_BIH:
                if (state != InPage || chunk.payload.size() != kJbigHeaderBytes) return false;
                pages.back().jbigHeader = chunk.payload;
                state = InJbig;
                return true;
            case JBIG_BID:
                if (state != InJbig) return false;
                pages.back().jbigData.insert(pages.back().jbigData.end(), chunk.payload.begin(), chunk.payload.end());
                return true;
            case END_JBIG:
                if (state != InJbig) return false;
                state = JbigDone;
                return true;
            case END_PAGE:
                if (state != JbigDone) return false;
                state = Outside;
                return true;
            default:
                return state == Outside;
            }
        }();
        if (!ok) {
            error = At(chunk.offset, std::string(ChunkTypeName(chunk.type)) + " out of order");
            return false;
        }
    }
    if (state != Outside) {
        error = "stream ends inside a page";
        return false;
    }
    return true;
}

} // namespace

std::optional<DWORD> StreamPage::Item(WORD id) const
{
    for (const StreamItem& item : items)
        if (item.id == id) return item.value;
    return std::nullopt;
}

const char* ChunkTypeName(DWORD type)
{
    switch (type) {
    case START_DOC: return "START_DOC";
    case END_DOC: return "END_DOC";
    case START_PAGE: return "START_PAGE";
    case END_PAGE: return "END_PAGE";
    case JBIG_BIH: return "JBIG_BIH";
    case JBIG_BID: return "JBIG_BID";
    case END_JBIG: return "END_JBIG";
    case DUPLEX_PAUSE: return "DUPLEX_PAUSE";
    case DEVICE_TABLE: return "DEVICE_TABLE";
    default: return "unknown";
    }
}

std::optional<WalkedStream> WalkJobStream(std::span<const BYTE> stream, std::string& error)
{
    // The start is written with the first page: a document without pages is
    // only END_DOC and the universal exit.
    ByteReader probe(stream);
    const bool started = StartsWith(probe, kUniversalExit, sizeof kUniversalExit);
    ByteReader in(stream);
    if (started && (!in.skip(sizeof kUniversalExit) || !StartsWith(in, kStreamTag, sizeof kStreamTag))) {
        error = "the stream does not start with the universal exit and \"JZJZ\"";
        return std::nullopt;
    }
    WalkedStream walked;
    while (true) {
        if (in.remaining() == sizeof kUniversalExit) {
            const size_t end = in.pos();
            if (StartsWith(in, kUniversalExit, sizeof kUniversalExit)) break;
            in.seek(end);
        }
        if (in.atEnd()) {
            error = "the stream does not end with the universal exit";
            return std::nullopt;
        }
        auto chunk = ReadChunk(in, error);
        if (!chunk) return std::nullopt;
        walked.chunks.push_back(std::move(*chunk));
    }
    if (!started && !std::all_of(walked.chunks.begin(), walked.chunks.end(),
                                 [](const StreamChunk& c) { return c.type == END_DOC; })) {
        error = "the stream does not start with the universal exit and \"JZJZ\"";
        return std::nullopt;
    }
    if (!CollectPages(walked.chunks, walked.pages, error)) return std::nullopt;
    return walked;
}
