// An image's rows at the size they take on the page, one at a time, as a
// HALFTONE stretch of the whole image lays them: where the page is smaller
// in either direction each page pixel is the rounded average of the image
// pixels it covers, else the image pixel under its centre. Only a row of the
// image and its column sums are held, whatever its size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image_rows.h"
#include "platform/stretch_map.h"

namespace zeruv_print {

class PageRows {
public:
    // `image` open, to lie `width` x `height` pixels on the page.
    PageRows(ImageRows& image, LONG width, LONG height);

    std::size_t RowBytes() const { return static_cast<std::size_t>(dw_) * channels_; }
    // The next row of the page's image into `row` (RowBytes); false with the
    // reason when the image cannot be read on.
    bool Next(BYTE* row, std::string& reason);

private:
    // The image rows page row j takes.
    platform::Span RowsOf(LONG j) const;

    ImageRows& image_;
    LONG dw_, dh_, sw_, sh_;
    unsigned channels_;
    bool combine_;           // averaged, not sampled
    platform::RunAverager columns_;
    LONG next_ = 0;          // the next page row
    LONG read_ = 0;          // image rows read
    platform::Span last_{-1, -1}; // the image rows the last page row came from
    std::vector<BYTE> lastRow_;
    std::vector<uint32_t> sums_;
};

// Whether an image of sw x sh pixels can be averaged onto dw x dh: every page
// pixel's sums must stay within 32 bits.
bool AveragesOnto(LONG sw, LONG sh, LONG dw, LONG dh);

} // namespace zeruv_print
