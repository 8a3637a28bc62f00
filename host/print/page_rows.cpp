#include "page_rows.h"

#include <cstring>

namespace zeruv_print {

bool AveragesOnto(LONG sw, LONG sh, LONG dw, LONG dh) {
    const uint64_t across = (static_cast<uint64_t>(sw) + dw - 1) / dw, down = (static_cast<uint64_t>(sh) + dh - 1) / dh;
    return across * down <= platform::kMostAveraged;
}

namespace {

// The image pixels each of `dn` page pixels takes along one side: its run
// when the image is averaged onto the page, else the pixel under its centre.
std::vector<platform::Span> RunsAlong(LONG sn, LONG dn, bool combine) {
    std::vector<platform::Span> runs(static_cast<std::size_t>(dn));
    for (LONG i = 0; i < dn; ++i) {
        const LONG centre = platform::Centre(0, sn, dn, i, false);
        runs[static_cast<std::size_t>(i)] = combine ? platform::SpanOf(0, sn, dn, i, false) : platform::Span{centre, centre + 1};
    }
    return runs;
}

} // namespace

PageRows::PageRows(ImageRows& image, LONG width, LONG height)
    : image_(image), dw_(width), dh_(height), sw_(image.width()), sh_(image.height()),
      channels_(image.gray() ? 1 : 3), combine_(sw_ > dw_ || sh_ > dh_),
      columns_(RunsAlong(sw_, dw_, combine_), channels_) {
    sums_.resize(image.RowBytes());
    lastRow_.resize(RowBytes());
}

platform::Span PageRows::RowsOf(LONG j) const {
    const LONG centre = platform::Centre(0, sh_, dh_, j, false);
    return combine_ ? platform::SpanOf(0, sh_, dh_, j, false) : platform::Span{centre, centre + 1};
}

bool PageRows::Next(BYTE* row, std::string& reason) {
    // One to one: the image's own rows.
    if (dw_ == sw_ && dh_ == sh_) {
        ++next_;
        const BYTE* source = image_.Next(reason);
        if (source) std::memcpy(row, source, RowBytes());
        return source != nullptr;
    }
    const platform::Span rows = RowsOf(next_++);
    if (rows.start == last_.start && rows.end == last_.end) {
        std::memcpy(row, lastRow_.data(), lastRow_.size());
        return true;
    }
    for (; read_ < rows.start; ++read_)
        if (!image_.Next(reason)) return false;
    const BYTE* source = image_.Next(reason);
    if (!source) return false;
    ++read_;
    if (rows.end - rows.start == 1) {
        columns_.Average(source, 1, row);
    } else {
        const std::size_t n = sums_.size();
        uint32_t* sums = sums_.data();
        for (std::size_t i = 0; i < n; ++i) sums[i] = source[i];
        for (LONG y = rows.start + 1; y < rows.end; ++y, ++read_) {
            if (!(source = image_.Next(reason))) return false;
            for (std::size_t i = 0; i < n; ++i) sums[i] += source[i];
        }
        columns_.Average(sums, static_cast<uint32_t>(rows.end - rows.start), row);
    }
    // Only an enlarged image gives two page rows the same image rows.
    if (sh_ < dh_) {
        last_ = rows;
        std::memcpy(lastRow_.data(), row, lastRow_.size());
    }
    return true;
}

} // namespace zeruv_print
