// Global CIGARs of unit-cost scores (and of scores that rank every alignment as the edit distance
// does) from the adaptive band's bit vectors. Below the full matrix's size the band's columns are
// stored (each word's P, M and bottom value) and walked back from the end with the direction
// rule's tie order; beyond it the same divide and conquer as the linear-gap route, each split's
// rows from band runs aimed at the window's end. Every value the walk and the splits compare on
// an optimal path is exact in the band, and every other is an upper bound of a true value that
// already loses the comparison (levenshtein_band.hpp), so the texts are those of the full matrix.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/walk.hpp"
#include "edit_distance/bit_pattern.hpp"
#include "edit_distance/levenshtein.hpp"
#include "edit_distance/levenshtein_band.hpp"
#include "profile_traceback/runs.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quendal_seqs::profile_traceback {

namespace unit_cost {

using Codes = std::span<const std::uint8_t>;
using backend_generic::BandColumn;
using backend_generic::BytePatternBlock;
using backend_generic::low_bits;
using backend_generic::word_count;

// Match a, mismatch b, gap g with a > b and 2g = 2b - a: a path's score is a(i + j)/2 - (a - b)
// times its edit cost, so every comparison of the linear route (cell candidates and split sums)
// falls as it does under unit cost.
template <class Scores>
bool ranks_as_edit_distance(const Scores& sc) {
    // In 128 bits: scores reach the 64-bit extremes, where 2g and 2b - a do not fit.
    const __int128 a = sc.match, b = sc.mismatch, g = sc.gap_open;
    return sc.gap_open == sc.gap_extend && a > b && 2 * g == 2 * b - a;
}

// The word's bits that hold rows (the last word's top bits are padding).
inline std::uint64_t word_rows(std::size_t n, std::int64_t w) {
    return low_bits(n - static_cast<std::size_t>(64 * w));
}

// The computed words of every column of one band run, for the walk.
class StoredBand {
  public:
    explicit StoredBand(std::size_t rows, std::size_t columns) : n_(rows) {
        first_.reserve(columns);
        offset_.reserve(columns + 1);
        offset_.push_back(0);
    }

    void store(const BandColumn& col, const std::vector<std::uint64_t>& state) {
        first_.push_back(col.first);
        std::int64_t s = col.s_first;
        for (std::int64_t w = col.first; w <= col.last; ++w) {
            const std::uint64_t P = state[2 * w], M = state[2 * w + 1];
            if (w > col.first) {
                const std::uint64_t rows = word_rows(n_, w);
                s += std::popcount(P & rows) - std::popcount(M & rows);
            }
            words_.push_back({P, M, s});
        }
        offset_.push_back(words_.size());
    }

    // D(i, j) as the band computed it; -1 outside the band.
    std::int64_t value(std::uint64_t i, std::uint64_t j) const {
        if (i == 0)
            return static_cast<std::int64_t>(j);
        if (j == 0)
            return static_cast<std::int64_t>(i);
        const std::int64_t w = static_cast<std::int64_t>((i - 1) / 64);
        const std::int64_t at = static_cast<std::int64_t>(offset_[j - 1]) + (w - first_[j - 1]);
        if (w < first_[j - 1] || at >= static_cast<std::int64_t>(offset_[j]))
            return -1;
        const Word& word = words_[static_cast<std::size_t>(at)];
        // The rows below i in the word: their steps lead from D(i, j) to the bottom value.
        const std::uint64_t below = word_rows(n_, w) & ~low_bits(i - 64 * ((i - 1) / 64));
        return word.bottom - std::popcount(word.P & below) + std::popcount(word.M & below);
    }

  private:
    struct Word {
        std::uint64_t P, M;
        std::int64_t bottom;
    };
    std::size_t n_;
    std::vector<std::int64_t> first_;
    std::vector<std::size_t> offset_;
    std::vector<Word> words_;
};

// The walk from (|a|, |b|) over the band of a pair of edit distance d (both sides non-empty),
// end first into sink: the diagonal where it gives the cell's value, else the cell above, else
// the cell to the left, as the direction byte's tie order has it.
template <class Sink>
void walk(Codes a, Codes b, std::uint64_t d, Sink&& sink) {
    const BytePatternBlock pm(a);
    std::vector<std::uint64_t> state(2 * word_count(a.size()));
    StoredBand band(a.size(), b.size());
    [[maybe_unused]] const auto run = backend_generic::levenshtein_band_run(
        pm, a.size(), b, d, a.size(), state,
        [&](std::int64_t, const BandColumn& col, const std::vector<std::uint64_t>& s) {
            band.store(col, s);
        });
    assert(run.value == d);
    namespace detail = backend_generic::detail;
    const auto same = [&](std::uint64_t i, std::uint64_t j) { return a[i - 1] == b[j - 1]; };
    std::uint64_t i = a.size(), j = b.size();
    detail::walk_directions<false>(
        i, j,
        [&](std::uint64_t r, std::uint64_t c) {
            const std::int64_t here = band.value(r, c), diagonal = band.value(r - 1, c - 1);
            if (diagonal >= 0 && diagonal + (same(r, c) ? 0 : 1) == here)
                return detail::dir_diagonal;
            const std::int64_t up = band.value(r - 1, c);
            return up >= 0 && up + 1 == here ? detail::dir_vertical : detail::dir_horizontal;
        },
        same, sink);
}

inline constexpr std::int64_t beyond_band = std::numeric_limits<std::int64_t>::max() / 4;

// Row |p| of the distances of p against t (t non-empty), exact wherever an optimal path of the
// window (p's rows of end_rows, t) of distance d crosses it, larger elsewhere.
inline std::vector<std::int64_t> split_row(Codes p, Codes t, std::size_t end_rows,
                                           std::uint64_t d) {
    std::vector<std::int64_t> row(t.size() + 1, beyond_band);
    row[0] = static_cast<std::int64_t>(p.size());
    const BytePatternBlock pm(p);
    const std::int64_t W = static_cast<std::int64_t>(word_count(p.size()));
    std::vector<std::uint64_t> state(2 * static_cast<std::size_t>(W));
    backend_generic::levenshtein_band_run(
        pm, p.size(), t, d, end_rows, state,
        [&](std::int64_t j, const BandColumn& col, const std::vector<std::uint64_t>&) {
            if (col.last == W - 1)
                row[static_cast<std::size_t>(j)] = col.s_last;
        });
    return row;
}

// The stored band costs about 8 + 20 ceil(n / 64) bytes a column, the full matrix n: fewer query
// rows than this keep the full matrix (of the route this one replaced, so the same text).
inline constexpr std::size_t least_band_rows = 32;

// Appends the operations of the window a x b of distance d, first step first: Hirschberg's
// split of the linear-gap route (at half of a, in the first column of the least sum of the two
// halves' rows), down to its base case, which the walk gives, or narrow(a, b) (the base case's
// full matrix, first step first) below least_band_rows.
template <class Narrow>
void divide(Codes a, Codes b, std::uint64_t d, std::string& ops, const Narrow& narrow) {
    if (a.empty()) {
        ops.append(b.size(), 'I');
        return;
    }
    if (b.empty()) {
        ops.append(a.size(), 'D');
        return;
    }
    if (a.size() * b.size() <= 4096 || a.size() == 1) {
        if (a.size() < least_band_rows) {
            ops += narrow(a, b);
            return;
        }
        const std::size_t start = ops.size();
        walk(a, b, d, [&](char op) { ops.push_back(op); });
        std::reverse(ops.begin() + static_cast<std::ptrdiff_t>(start), ops.end());
        return;
    }
    const std::size_t h = a.size() / 2, m = b.size();
    std::size_t split = 0;
    std::int64_t upper_d = 0, lower_d = 0;
    {
        const std::vector<std::int64_t> F = split_row(a.first(h), b, a.size(), d);
        const std::vector<std::uint8_t> lower(a.rbegin(),
                                              a.rend() - static_cast<std::ptrdiff_t>(h)),
            reversed(b.rbegin(), b.rend());
        const std::vector<std::int64_t> R = split_row(Codes(lower), Codes(reversed), a.size(), d);
        std::int64_t best = F[0] + R[m];
        for (std::size_t k = 1; k <= m; ++k)
            if (F[k] + R[m - k] < best) {
                best = F[k] + R[m - k];
                split = k;
            }
        assert(best == static_cast<std::int64_t>(d));
        upper_d = F[split];
        lower_d = R[m - split];
    }
    divide(a.first(h), b.first(split), static_cast<std::uint64_t>(upper_d), ops, narrow);
    divide(a.subspan(h), b.subspan(split), static_cast<std::uint64_t>(lower_d), ops, narrow);
}

} // namespace unit_cost

// The unit-cost global CIGAR: the walk of the stored band, or from `linear_space` on the divide
// and conquer (the texts of the full matrix and of the linear-gap route's recursion); narrow as
// divide takes it. nullopt: a query below least_band_rows short of linear space, whose full
// matrix is the smaller store.
template <class Narrow>
std::optional<std::string> unit_cost_cigar(unit_cost::Codes query, unit_cost::Codes target,
                                           bool linear_space, const Narrow& narrow) {
    const std::uint64_t n = query.size(), m = target.size();
    if (!linear_space && n < unit_cost::least_band_rows)
        return std::nullopt;
    if (n == 0 || m == 0)
        return backend_generic::cigar_from_ops(std::string(n, 'D') + std::string(m, 'I'));
    const std::uint64_t d = backend_generic::levenshtein_distance(query, target, -1);
    if (linear_space) {
        std::string ops;
        ops.reserve(n + m);
        unit_cost::divide(query, target, d, ops, narrow);
        return backend_generic::cigar_from_ops(ops);
    }
    RunList runs = make_op_run_list();
    unit_cost::walk(query, target, d, [&](char op) { push_op_run(runs, op); });
    return cigar_from_runs(runs);
}

} // namespace quendal_seqs::profile_traceback
