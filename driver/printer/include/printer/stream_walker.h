// Reader of the printer job stream, for tests and for people looking at a job
// file: splits the stream into its chunks and items, gathers each page's JBIG
// header and data, and decodes pages with JBIG-KIT's decoder.
#pragma once

#include <platform/win_types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct StreamItem {
    WORD id = 0;
    DWORD value = 0;
};

struct StreamChunk {
    size_t offset = 0; // of the header in the stream
    DWORD size = 0;    // header included
    DWORD type = 0;
    std::vector<StreamItem> items;
    std::vector<BYTE> payload; // raw data after the header (empty for item chunks)
};

struct StreamPage {
    std::vector<StreamItem> items; // of its START_PAGE
    std::vector<BYTE> jbigHeader;  // the 20-byte bi-level image header
    std::vector<BYTE> jbigData;    // every JBIG_BID payload, padding included

    std::optional<DWORD> Item(WORD id) const;
};

struct WalkedStream {
    std::vector<StreamChunk> chunks;
    std::vector<StreamPage> pages;
};

// Walks a whole job: universal exit, "JZJZ", chunks, universal exit; a
// document without pages (END_DOC and the universal exit only) too. Returns
// nothing and explains in error when the bytes are not such a stream.
std::optional<WalkedStream> WalkJobStream(std::span<const BYTE> stream, std::string& error);

const char* ChunkTypeName(DWORD type);

// A decoded page: one bit plane, lines of (width + 7) / 8 bytes, 1 black.
struct DecodedPage {
    DWORD width = 0; // one-bit pixels
    DWORD height = 0;
    std::vector<BYTE> bits;
};

std::optional<DecodedPage> DecodeJbigPage(const StreamPage& page, std::string& error);

// PBM for pages of 1 bit per pixel; PGM (maximum 3, white 3) for 2 bits.
bool WritePageImage(const std::string& path, const DecodedPage& page, DWORD bitsPerPixel);
