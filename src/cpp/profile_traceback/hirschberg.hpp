// Hirschberg's divide and conquer (1975) for global linear-gap alignment of symbol-code windows
// (the gap score g is zero or negative): each split's rows inside the band of the window's optimal
// paths where that band pays, windows of at most 4096 cells by the full matrix. Cell is
// int8_t..int64_t; the symbol channel's width keeps every value, F + R sums included, inside it.
#pragma once

#include "alignment/linear_band.hpp"
#include "alignment/path_fill.hpp"
#include "alignment/walk.hpp"
#include "profile_traceback/driver.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quendal_seqs::profile_traceback {

// A borrowed stretch of codes, read first to last or (reversed) last to first.
struct SequenceWindow {
    const std::uint8_t* data;
    std::uint64_t start, end;
    bool reversed = false;

    std::uint64_t size() const { return end - start; }
    // Element k, 1-based, in view order.
    std::uint8_t operator[](std::uint64_t k) const {
        return reversed ? data[end - k] : data[start + k - 1];
    }
    SequenceWindow reverse() const { return {data, start, end, !reversed}; }
    SequenceWindow first(std::uint64_t k) const { return {data, start, start + k, reversed}; }
    SequenceWindow drop(std::uint64_t k) const { return {data, start + k, end, reversed}; }
    // The codes in view order, so that inner loops read a plain array (element k at [k - 1]).
    std::vector<std::uint8_t> codes() const {
        std::vector<std::uint8_t> out(data + start, data + end);
        if (reversed)
            std::reverse(out.begin(), out.end());
        return out;
    }
};

inline SequenceWindow whole(Codes codes) { return {codes.data(), 0, codes.size(), false}; }

using backend_generic::detail::walk_directions;

// Whether element i of A equals element j of B, the walk's test for "=" or "X".
inline auto same_codes(SequenceWindow A, SequenceWindow B) {
    return [A, B](std::uint64_t i, std::uint64_t j) { return A[i] == B[j]; };
}

// The last row of the global scores of A (rows) against B (columns), into `out`.
template <class Cell>
void needleman_wunsch_linear_last_row(SequenceWindow A, SequenceWindow B,
                                      const AlignmentScores<Cell>& sc, std::vector<Cell>& out) {
    const std::vector<std::uint8_t> a = A.codes(), b = B.codes();
    backend_generic::detail::linear_last_row(Codes(a), Codes(b), sc, out);
}

// A full-matrix global alignment of two non-empty windows, first step first.
template <class Cell>
std::string linear_window_traceback(SequenceWindow A, SequenceWindow B,
                                    const AlignmentScores<Cell>& sc) {
    const std::vector<std::uint8_t> a = A.codes(), b = B.codes();
    const auto matrix = backend_generic::detail::path_fill<false, false>(Codes(a), Codes(b), sc);
    std::string ops;
    ops.reserve(a.size() + b.size());
    std::uint64_t i = a.size(), j = b.size();
    walk_directions<false>(
        i, j, matrix, [&](std::uint64_t r, std::uint64_t c) { return a[r - 1] == b[c - 1]; },
        [&](char op) { ops.push_back(op); });
    std::reverse(ops.begin(), ops.end());
    return ops;
}

// Appends the operations of an optimal global alignment of A against B (forward windows). Given
// the window's optimal score d, the rows of a split run inside the band of the window's optimal
// paths where that band pays, and each half gets its own score: the same splits, since the first
// column of the largest sum is where the first optimal path crosses, whose values the band holds,
// and lower sums elsewhere. Without d every row is full.
template <class Cell>
void hirschberg_linear_ops(SequenceWindow A, SequenceWindow B, const AlignmentScores<Cell>& sc,
                           std::string& ops, std::optional<std::int64_t> d = std::nullopt,
                           std::uint64_t share = backend_generic::detail::band_cell_share) {
    if (A.size() == 0) {
        ops.append(B.size(), 'I');
        return;
    }
    if (B.size() == 0) {
        ops.append(A.size(), 'D');
        return;
    }
    if (A.size() * B.size() <= 4096 || A.size() == 1) {
        ops += linear_window_traceback(A, B, sc);
        return;
    }
    std::optional<DiagonalBand> band;
    if (d) {
        band = backend_generic::detail::global_linear_band(
            A.size(), B.size(), backend_generic::detail::best_substitution(sc), sc.gap_open, *d);
        if (band && !backend_generic::detail::split_band_pays(*band, sc, A.size(), B.size(), share))
            band.reset();
    }
    const std::uint64_t h = A.size() / 2, m = B.size();
    const SequenceWindow upper = A.first(h), lower = A.drop(h);
    std::vector<Cell> F, R;
    std::int64_t from = 0, to = static_cast<std::int64_t>(m);
    if (band) {
        // Reversing both windows maps diagonal k to (m - n) - k, which keeps this band: the
        // lower half's reversed rows use it too.
        const std::vector<std::uint8_t> b = B.codes(), b_reversed = B.reverse().codes();
        backend_generic::detail::linear_band_last_row(Codes(upper.codes()), Codes(b), sc, *band, F);
        backend_generic::detail::linear_band_last_row(Codes(lower.reverse().codes()),
                                                      Codes(b_reversed), sc, *band, R);
        // The columns k where both F[k] and R[m - k] lie inside the band.
        const std::int64_t ih = static_cast<std::int64_t>(h),
                           ir = static_cast<std::int64_t>(lower.size());
        from = std::max(band->first(ih), to - band->last(ir, to));
        to = std::min(band->last(ih, to), to - band->first(ir));
        assert(from <= to);
    } else {
        needleman_wunsch_linear_last_row(upper, B, sc, F);
        needleman_wunsch_linear_last_row(lower.reverse(), B.reverse(), sc, R);
    }
    // The first column that maximises F[k] + R[|B| - k].
    const std::int64_t im = static_cast<std::int64_t>(m);
    std::int64_t split = from;
    Cell best = static_cast<Cell>(F[from] + R[im - from]);
    for (std::int64_t k = from + 1; k <= to; ++k) {
        const Cell sum = static_cast<Cell>(F[k] + R[im - k]);
        if (sum > best) {
            best = sum;
            split = k;
        }
    }
    std::optional<std::int64_t> upper_best, lower_best;
    if (d) {
        upper_best = F[split];
        lower_best = R[im - split];
    }
    const std::uint64_t k = static_cast<std::uint64_t>(split);
    hirschberg_linear_ops(upper, B.first(k), sc, ops, upper_best, share);
    hirschberg_linear_ops(lower, B.drop(k), sc, ops, lower_best, share);
}

} // namespace quendal_seqs::profile_traceback
