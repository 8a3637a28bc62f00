// The cover file "%dCover" that the fax driver takes as the first page:
// exactly width x height bytes, rows from the top, one gray byte a pixel,
// 255 background and 0 everything drawn; no header, no trailer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cover/cover_page_size.h"

// The file's bytes from a drawn 8-bit top-down page whose rows lie `stride`
// bytes apart: a pixel that is not pure background is drawn, so smoothed
// glyph edges come out black rather than as gray the driver never expects.
// Empty when the page is smaller than the cover page.
std::vector<std::uint8_t> CoverFileBytes(const CoverPageMetrics& page, std::span<const std::uint8_t> pixels,
                                         std::size_t stride);

// Writes the bytes to `path` whole; false (and no file) when it could not.
bool WriteCoverFile(const std::u16string& path, const CoverPageMetrics& page,
                    std::span<const std::uint8_t> pixels, std::size_t stride);
