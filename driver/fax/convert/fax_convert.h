// One gray page to the one-bit fax image of the job's resolution: halving the
// lines and sharpening for standard, sharpening and two fax rows per gray row
// for superfine, the plain halftone for fine and photo.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/win_types.h"

// An image block. Its producer writes every byte, so it is not cleared first.
struct FaxBuffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    std::uint8_t* data() { return bytes.get(); }
    const std::uint8_t* data() const { return bytes.get(); }
    std::span<const std::uint8_t> view() const { return {bytes.get(), size}; }
};

// The blocks of a page conversion. Kept from page to page by whoever owns
// them, so that the pages of a job reuse their memory.
struct FaxScratch {
    FaxBuffer gray;      // the sheet on the gray page
    FaxBuffer halved;    // standard: the page with half the lines
    FaxBuffer sharpened;
    FaxBuffer fax;       // the one-bit fax image
};

// Room for `bytes` (a block that already has that size is kept); a failed
// allocation is tried again up to 30 times, 100 ms apart.
bool MEMALLOC(FaxBuffer& block, std::size_t bytes);

// Gray page height for a fax page of `faxHeight` rows at a resolution index.
DWORD GrayPageHeight(DWORD faxHeight, int resolutionIndex);

// `image` is the gray page (faxWidth x GrayPageHeight); scratch.fax receives
// faxWidth x faxHeight bits. False for a page of another size or no memory.
bool ConvertGrayPage(const BYTE* image, DWORD width, DWORD height, int resolutionIndex, DWORD faxWidth,
                     DWORD faxHeight, FaxScratch& scratch);
