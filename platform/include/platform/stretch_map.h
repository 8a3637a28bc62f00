// How a stretch maps destination pixels onto source pixels, as the engine's
// EngStretchBlt does it, and its rounded averages along a row. Shared with
// code that brings an image to a device's size itself, so that both give the
// same pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win_types.h"

namespace platform {

struct Span {
    LONG start, end; // source pixels [start, end)
};

// The source pixels that destination pixel `i` of `dn` covers, over `sn`
// source pixels from `s0`: at least one. Spans of a reduction lie side by
// side; `mirror` counts the destination pixels from the other end.
inline Span SpanOf(LONG s0, LONG sn, LONG dn, LONG i, bool mirror) {
    const int64_t k = mirror ? dn - 1 - i : i;
    const LONG a = static_cast<LONG>(k * sn / dn);
    LONG b = static_cast<LONG>((k + 1) * sn / dn);
    if (b <= a) b = a + 1;
    return {s0 + a, s0 + b};
}

// The source pixel a destination pixel shows when nothing is combined: the
// one under its centre.
inline LONG Centre(LONG s0, LONG sn, LONG dn, LONG i, bool mirror) {
    const int64_t k = mirror ? dn - 1 - i : i;
    return s0 + static_cast<LONG>((2 * k + 1) * sn / (2 * static_cast<int64_t>(dn)));
}

// Most source pixels one destination pixel may average: its sums, below 256
// times as much plus half of it, then stay within 32 bits.
inline constexpr uint64_t kMostAveraged = uint64_t{1} << 24;

// (sum + n / 2) / n, the rounded average of n values of a byte, for n up to
// kMostAveraged: a multiplication with 2^64 / n rounded up, which is exact
// for 32-bit dividends. A division per pixel would cost more than the
// averaging itself.
class Divisor {
public:
    explicit Divisor(uint32_t n = 1) : n_(n), m_(n > 1 ? UINT64_MAX / n + 1 : 0) {}
    ULONG Average(uint32_t sum) const {
        if (n_ == 1) return sum;
        const uint64_t x = uint64_t{sum} + n_ / 2;
        return static_cast<ULONG>((static_cast<unsigned __int128>(x) * m_) >> 64);
    }

private:
    uint32_t n_;
    uint64_t m_;
};

// The averages along a row of a reduction: destination column i is the
// rounded average of its run of source columns over the rows summed, channel
// by channel. Long stretches of columns that take one source column each
// (most of a reduction by a few per cent) are copied where one row is
// summed; the other columns are taken by the length of their run, their
// averages looked up in a table of them while the counts are small.
class RunAverager {
public:
    // runs[i]: destination column i's source columns, from the first summed
    // one; an empty run leaves the column as it is.
    RunAverager(const std::vector<Span>& runs, unsigned channels) : channels_(channels) {
        std::vector<Stretch> singles; // of one source column each, the one after the other
        for (LONG i = 0; i < static_cast<LONG>(runs.size()); ++i) {
            const Span& r = runs[static_cast<size_t>(i)];
            const LONG count = std::max<LONG>(r.end - r.start, 0);
            if (count == 1 && !singles.empty() && singles.back().to + singles.back().length == i &&
                singles.back().from + singles.back().length == r.start)
                ++singles.back().length;
            else if (count == 1)
                singles.push_back({i, r.start, 1});
            else if (count > 1)
                GroupOf(count).columns.push_back({i, r.start});
        }
        // Short stretches are columns of their own.
        for (const Stretch& s : singles) {
            if (s.length >= kLongStretch)
                stretches_.push_back(s);
            else
                for (LONG k = 0; k < s.length; ++k) GroupOf(1).columns.push_back({s.to + k, s.from + k});
        }
    }

    // The columns' averages over `height` rows summed column by column in
    // `sums` (channels interleaved), into `out` (the destination row).
    template <class Sum> void Average(const Sum* sums, uint32_t height, BYTE* out) {
        const unsigned ch = channels_;
        for (const Stretch& s : stretches_) {
            const Sum* in = sums + static_cast<size_t>(s.from) * ch;
            BYTE* to = out + static_cast<size_t>(s.to) * ch;
            const size_t n = static_cast<size_t>(s.length) * ch;
            if constexpr (sizeof(Sum) == 1) {
                std::memcpy(to, in, n);
            } else if (const BYTE* table = AveragesOf(height).table) {
                for (size_t k = 0; k < n; ++k) to[k] = table[in[k]];
            } else {
                const Divisor d(height);
                for (size_t k = 0; k < n; ++k) to[k] = static_cast<BYTE>(d.Average(in[k]));
            }
        }
        for (const Group& g : groups_) {
            const Averages average = AveragesOf(static_cast<uint32_t>(g.count) * height);
            if (ch == 1)
                AverageGroup<1>(g, sums, average, out);
            else
                AverageGroup<0>(g, sums, average, out);
        }
    }

private:
    static constexpr LONG kLongStretch = 16;
    // Counts up to this have their averages in a table.
    static constexpr uint32_t kTabled = 64;

    // Destination columns [to, to + length), each taking one source column,
    // the one after the other.
    struct Stretch {
        LONG to, from, length;
    };
    struct Column {
        LONG to, from;
    };
    // The columns whose runs are `count` long.
    struct Group {
        LONG count;
        std::vector<Column> columns;
    };
    // The rounded average of n values: a table's entry, or a division.
    struct Averages {
        const BYTE* table;
        Divisor divisor;
    };

    Group& GroupOf(LONG count) {
        for (Group& g : groups_)
            if (g.count == count) return g;
        return groups_.emplace_back(Group{count, {}});
    }

    Averages AveragesOf(uint32_t n) {
        if (n > kTabled) return {nullptr, Divisor(n)};
        if (tables_.size() <= n) tables_.resize(n + 1);
        std::vector<BYTE>& table = tables_[n];
        if (table.empty()) {
            table.resize(255 * n + 1);
            for (uint32_t sum = 0; sum < table.size(); ++sum) table[sum] = static_cast<BYTE>((sum + n / 2) / n);
        }
        return {table.data(), Divisor(1)};
    }

    // kChannels a pixel (0: channels_, known only now), by the group's count.
    template <unsigned kChannels, class Sum>
    void AverageGroup(const Group& g, const Sum* sums, const Averages& average, BYTE* out) const {
        switch (g.count) {
        case 1: AverageGroupOf<kChannels, 1>(g, sums, average, out); break;
        case 2: AverageGroupOf<kChannels, 2>(g, sums, average, out); break;
        default: AverageGroupOf<kChannels, 0>(g, sums, average, out);
        }
    }
    // The table or the division held apart from the rows written, which
    // would otherwise be read again after every byte stored.
    template <unsigned kChannels, LONG kCount, class Sum>
    void AverageGroupOf(const Group& g, const Sum* sums, const Averages& average, BYTE* out) const {
        if (const BYTE* table = average.table)
            AverageColumns<kChannels, kCount>(g, sums, [table](uint32_t sum) { return table[sum]; }, out);
        else
            AverageColumns<kChannels, kCount>(
                g, sums, [d = average.divisor](uint32_t sum) { return static_cast<BYTE>(d.Average(sum)); }, out);
    }
    template <unsigned kChannels, LONG kCount, class Sum, class Of>
    void AverageColumns(const Group& g, const Sum* sums, Of averageOf, BYTE* out) const {
        const size_t ch = kChannels ? kChannels : channels_;
        const LONG count = kCount ? kCount : g.count;
        const Column* c = g.columns.data();
        const Column* end = c + g.columns.size();
        for (; c != end; ++c) {
            const Sum* in = sums + static_cast<size_t>(c->from) * ch;
            BYTE* to = out + static_cast<size_t>(c->to) * ch;
            for (size_t k = 0; k < ch; ++k) {
                uint32_t sum = 0;
                for (LONG j = 0; j < count; ++j) sum += in[static_cast<size_t>(j) * ch + k];
                to[k] = averageOf(sum);
            }
        }
    }

    unsigned channels_;
    std::vector<Stretch> stretches_; // of at least kLongStretch columns
    std::vector<Group> groups_;      // the other columns, by their run's length
    std::vector<std::vector<BYTE>> tables_; // rounded averages of n values, by n
};

} // namespace platform
