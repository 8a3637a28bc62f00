// Writers of the printer job stream. Each chunk goes out in one call of the
// sink, which knows whether the chunk is part of the document frame, of a
// page, or must go straight to the printer (the spooler's chunk writer plugs
// in here). A writer returns TRUE only when each of its chunks was written
// whole; the first failed write ends it with FALSE.
#pragma once

#include <platform/win_types.h>

#include <functional>
#include <vector>

enum class ChunkRole {
    Document, // kept with the job header when the job is held for replay
    PageData, // kept as part of the current page when held for replay
    Direct,   // never held: straight to the printer
};

using StreamSink = std::function<BOOL(const BYTE* data, DWORD size, ChunkRole role)>;

// What START_PAGE tells the device about one page.
struct PageRecord {
    DWORD copies = 1;
    DWORD mediaType = 0;
    DWORD bitsPerPixel = 1; // 1, or 2 at 1200 quality
    DWORD resolution = 60;  // tens of dpi
    DWORD source = 0;
    DWORD paperWidth = 0;   // pixels
    DWORD paperHeight = 0;
    DWORD rasterWidth = 0;  // pixels of the 8-bit sheet
    DWORD rasterHeight = 0;
    DWORD paperCode = 0;    // DMPAPER id, 61 for A5 fed turned, 0 for a custom size
    DWORD darkness = 0;
};

// A halftoned page: lines top to bottom, most significant bit first, 1 black.
struct JbigImage {
    BYTE* bits = nullptr;
    DWORD width = 0; // one-bit pixels: raster width x bits per pixel
    DWORD height = 0;
};

BOOL WriteStreamStart(const StreamSink& sink);
BOOL WriteStartPage(const PageRecord& page, const StreamSink& sink);
BOOL WriteJbigPage(const JbigImage& image, const StreamSink& sink);
// The same chunks for a page encoded beforehand (EncodeJbig): empty
// `encoded` (a failed encode) fails after the header, as WriteJbigPage does.
BOOL WriteEncodedJbigPage(const JbigImage& image, const std::vector<BYTE>& encoded, const StreamSink& sink);
BOOL WriteEndPage(const StreamSink& sink);
BOOL WriteStreamEnd(const StreamSink& sink);
// The pause between the odd and the even pages of a manual duplex replay.
BOOL WritePauseChunk(const StreamSink& sink);

// The JBIG data pieces of a page: JBIG_BID chunks of 65,536 bytes, the last
// one zero-padded to the next multiple of 32 (a whole 32 more when it already
// is one).
BOOL WriteJbigData(const BYTE* data, size_t size, const StreamSink& sink);

// Encodes one bit plane with JBIG-KIT and appends what follows the encoder's
// own 20-byte header to output, which grows as needed. Returns the number of
// bytes appended; 0 when the image is empty or memory runs out (output is
// then left as it was).
size_t EncodeJbig(BYTE* bitmap, DWORD width, DWORD height, std::vector<BYTE>& output);
