// One gray page to the one-bit fax image of the job's resolution: halving the
// lines and sharpening for standard, sharpening and two fax rows per gray row
// for superfine, the plain halftone for fine and photo.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_types.h"

// A zero-filled block (or one filled with `fill`); a failed allocation is
// tried again up to 30 times, 100 ms apart.
bool MEMALLOC(std::vector<std::uint8_t>& block, std::size_t bytes, std::uint8_t fill = 0);

// Gray page height for a fax page of `faxHeight` rows at a resolution index.
DWORD GrayPageHeight(DWORD faxHeight, int resolutionIndex);

// `image` is the gray page (faxWidth x GrayPageHeight); `fax` receives
// faxWidth x faxHeight bits. False for a page of another size or no memory.
bool ConvertGrayPage(const BYTE* image, DWORD width, DWORD height, int resolutionIndex, DWORD faxWidth,
                     DWORD faxHeight, std::vector<std::uint8_t>& fax);
