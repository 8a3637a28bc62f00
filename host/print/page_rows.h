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
    // The image columns a page column takes, from the first, and which of
    // the few run lengths it has.
    struct Run {
        LONG from, count;
        int length;
    };
    // Page columns [to, to + length) each taking one image column, the one
    // after the other: copied as they are where one image row makes the row.
    struct Stretch {
        LONG to, from, length;
    };
    static constexpr LONG kLongStretch = 16;
    bool ReadUpTo(LONG row, std::string& reason);
    bool Average(const platform::Span& rows, BYTE* out, std::string& reason);
    template <class Sum> void AverageColumns(const Sum* sums, uint32_t height, BYTE* out);

    ImageRows& image_;
    LONG dw_, dh_, sw_, sh_;
    unsigned channels_;
    bool combine_;           // averaged, not sampled
    std::vector<Run> columns_;
    std::vector<uint32_t> lengths_;
    std::vector<Stretch> stretches_; // of at least kLongStretch columns
    std::vector<LONG> others_;       // page columns in no such stretch
    LONG next_ = 0;          // the next page row
    LONG read_ = 0;          // image rows read
    platform::Span last_{-1, -1}; // the image rows the last page row came from
    std::vector<BYTE> lastRow_;
    std::vector<uint32_t> sums_;
    std::vector<platform::Divisor> divisors_; // by run length, for divisorRows_ rows
    uint32_t divisorRows_ = 0;
};

// Whether an image of sw x sh pixels can be averaged onto dw x dh: every page
// pixel's sums must stay within 32 bits.
bool AveragesOnto(LONG sw, LONG sh, LONG dw, LONG dh);

} // namespace zeruv_print
