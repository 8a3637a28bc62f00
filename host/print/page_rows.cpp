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
        if (count == 1 && !stretches_.empty() && stretches_.back().to + stretches_.back().length == i &&
            stretches_.back().from + stretches_.back().length == s.start) {
            ++stretches_.back().length;
        } else {
            stretches_.push_back({i, s.start, static_cast<LONG>(count == 1 ? 1 : 0)});
        }
    }
    // Short stretches are columns of their own, like the wider runs.
    std::vector<Stretch> longOnes;
    for (const Stretch& s : stretches_) {
        if (s.length >= kLongStretch) {
            longOnes.push_back(s);
            continue;
        }
        for (LONG i = s.to; i < s.to + std::max<LONG>(s.length, 1); ++i) others_.push_back(i);
    }
    stretches_ = std::move(longOnes);
    sums_.resize(image.RowBytes());
    lastRow_.resize(RowBytes());
}

bool PageRows::ReadUpTo(LONG row, std::string& reason) {
    for (; read_ < row; ++read_)
        if (!image_.Next(reason)) return false;
    return true;
}

// Each page column's average of the `height` rows summed in `sums`, column
// by column: long stretches of single columns straight, where one row needs
// no division at all; the other columns each its run added up.
template <class Sum> void PageRows::AverageColumns(const Sum* sums, uint32_t height, BYTE* out) {
    const unsigned ch = channels_;
    if (height != divisorRows_) {
        divisors_.clear();
        for (uint32_t length : lengths_) divisors_.emplace_back(length * height);
        divisorRows_ = height;
    }
    const platform::Divisor rows(height);
    for (const Stretch& s : stretches_) {
        const Sum* in = sums + static_cast<std::size_t>(s.from) * ch;
        BYTE* to = out + static_cast<std::size_t>(s.to) * ch;
        const std::size_t n = static_cast<std::size_t>(s.length) * ch;
        if constexpr (sizeof(Sum) == 1)
            std::memcpy(to, in, n);
        else
            for (std::size_t k = 0; k < n; ++k) to[k] = static_cast<BYTE>(rows.Average(in[k]));
    }
    const Run* columns = columns_.data();
    const platform::Divisor* divisors = divisors_.data();
    for (LONG i : others_) {
        const Run& run = columns[i];
        const Sum* in = sums + static_cast<std::size_t>(run.from) * ch;
        for (unsigned c = 0; c < ch; ++c) {
            uint32_t sum = in[c];
            for (LONG k = 1; k < run.count; ++k) sum += in[static_cast<std::size_t>(k) * ch + c];
            out[static_cast<std::size_t>(i) * ch + c] = static_cast<BYTE>(divisors[run.length].Average(sum));
        }
    }
}

bool PageRows::Average(const platform::Span& rows, BYTE* out, std::string& reason) {
    const BYTE* source = image_.Next(reason);
    if (!source) return false;
    ++read_;
    if (rows.end - rows.start == 1) {
        AverageColumns(source, 1, out);
        return true;
    }
    const std::size_t n = sums_.size();
    uint32_t* sums = sums_.data();
    for (std::size_t i = 0; i < n; ++i) sums[i] = source[i];
    for (LONG y = rows.start + 1; y < rows.end; ++y, ++read_) {
        if (!(source = image_.Next(reason))) return false;
        for (std::size_t i = 0; i < n; ++i) sums[i] += source[i];
    }
    AverageColumns(sums, static_cast<uint32_t>(rows.end - rows.start), out);
    return true;
}

bool PageRows::Next(BYTE* row, std::string& reason) {
    const LONG j = next_++;
    // One to one: the image's own rows.
    if (dw_ == sw_ && dh_ == sh_) {
        const BYTE* source = image_.Next(reason);
        if (source) std::memcpy(row, source, RowBytes());
        return source != nullptr;
    }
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
        const BYTE* source = image_.Next(reason);
        if (!source) return false;
        ++read_;
        for (LONG i = 0; i < dw_; ++i)
            std::memcpy(row + static_cast<std::size_t>(i) * channels_,
                        source + static_cast<std::size_t>(columns_[i].from) * channels_, channels_);
    }
    last_ = rows;
    std::memcpy(lastRow_.data(), row, lastRow_.size());
    return true;
}

} // namespace zeruv_print
