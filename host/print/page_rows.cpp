#include "page_rows.h"

#include <algorithm>
#include <cstring>


namespace zeruv_print {

bool AveragesOnto(LONG sw, LONG sh, LONG dw, LONG dh) {
    const uint64_t across = (static_cast<uint64_t>(sw) + dw - 1) / dw, down = (static_cast<uint64_t>(sh) + dh - 1) / dh;
    return across * down <= platform::kMostAveraged;
}

PageRows::PageRows(ImageRows& image, LONG width, LONG height)
    : image_(image), dw_(width), dh_(height), sw_(image.width()), sh_(image.height()),
      channels_(image.gray() ? 1 : 3), combine_(sw_ > dw_ || sh_ > dh_) {
    columns_.resize(static_cast<std::size_t>(dw_));
    for (LONG i = 0; i < dw_; ++i) {
        const platform::Span s = combine_ ? platform::SpanOf(0, sw_, dw_, i, false)
                                          : platform::Span{platform::Centre(0, sw_, dw_, i, false), 0};
        const uint32_t count = combine_ ? static_cast<uint32_t>(s.end - s.start) : 1;
        auto known = std::find(lengths_.begin(), lengths_.end(), count);
        if (known == lengths_.end()) known = lengths_.insert(lengths_.end(), count);
        columns_[i] = {s.start, static_cast<LONG>(count), static_cast<int>(known - lengths_.begin())};
    }
    source_.resize(image.RowBytes());
    lastRow_.resize(RowBytes());
}

bool PageRows::ReadUpTo(LONG row, std::string& reason) {
    for (; read_ < row; ++read_)
        if (!image_.Next(source_.data(), reason)) return false;
    return true;
}

// The rows' sums column by column as running totals along the row: a run
// of columns is then two reads, whatever the factor. The totals may wrap;
// the difference of two is exact while the run's sum fits 32 bits.
bool PageRows::Average(const platform::Span& rows, BYTE* out, std::string& reason) {
    const std::size_t n = source_.size();
    sums_.assign(n, 0);
    for (LONG y = rows.start; y < rows.end; ++y, ++read_) {
        if (!image_.Next(source_.data(), reason)) return false;
        for (std::size_t i = 0; i < n; ++i) sums_[i] += source_[i];
    }
    totals_.resize(n + channels_);
    std::fill_n(totals_.begin(), channels_, 0u);
    for (std::size_t i = 0; i < n; ++i) totals_[i + channels_] = totals_[i] + sums_[i];
    divisors_.clear();
    for (uint32_t length : lengths_) divisors_.emplace_back(length * static_cast<uint32_t>(rows.end - rows.start));
    for (LONG i = 0; i < dw_; ++i) {
        const Run& run = columns_[i];
        for (unsigned c = 0; c < channels_; ++c) {
            const uint32_t sum = totals_[static_cast<std::size_t>(run.from + run.count) * channels_ + c] -
                                 totals_[static_cast<std::size_t>(run.from) * channels_ + c];
            out[static_cast<std::size_t>(i) * channels_ + c] = static_cast<BYTE>(divisors_[run.length].Average(sum));
        }
    }
    return true;
}

bool PageRows::Next(BYTE* row, std::string& reason) {
    const LONG j = next_++;
    // One to one: the image's own rows.
    if (dw_ == sw_ && dh_ == sh_) return image_.Next(row, reason);
    const platform::Span rows = combine_ ? platform::SpanOf(0, sh_, dh_, j, false)
                                         : platform::Span{platform::Centre(0, sh_, dh_, j, false),
                                                          platform::Centre(0, sh_, dh_, j, false) + 1};
    if (rows.start == last_.start && rows.end == last_.end) {
        std::memcpy(row, lastRow_.data(), lastRow_.size());
        return true;
    }
    if (!ReadUpTo(rows.start, reason)) return false;
    if (combine_) {
        if (!Average(rows, row, reason)) return false;
    } else {
        if (!image_.Next(source_.data(), reason)) return false;
        ++read_;
        for (LONG i = 0; i < dw_; ++i)
            std::memcpy(row + static_cast<std::size_t>(i) * channels_,
                        source_.data() + static_cast<std::size_t>(columns_[i].from) * channels_, channels_);
    }
    last_ = rows;
    std::memcpy(lastRow_.data(), row, lastRow_.size());
    return true;
}

} // namespace zeruv_print
