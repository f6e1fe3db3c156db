// Linear-gap fills restricted to a band of diagonals (d = j - i in [lo, hi]), scalar rows, with
// the store the caller chooses: none (the scores of the last row) or the band's direction codes,
// two bits a cell. The cell rule and its ties are those of every linear fill: the diagonal, then
// the cell above, then the cell to the left, a local value <= 0 stopping.
//
// Exactness. Cells outside the band are absent, so a band value is the best over the paths that
// stay inside: at most the full matrix's value. Where every optimal path (global: from (0, 0) to
// (n, m); local: ending at the end cell) lies inside the band, the two agree on every cell of
// such a path, and so do the candidates that tie its winner: a candidate equal to the winner
// continues an optimal path through that neighbour, which the band holds. The tie rules then
// give the full matrix's code on every cell a walk reads, hence its text; a split row of the
// linear-space recursion likewise holds the full values at every column where an optimal path
// crosses it, and lower values elsewhere.
//
// The bands below hold every optimal path; M = max(match, mismatch), g <= 0 the gap score, d the
// optimal score:
// - global: a path with G gap steps has (n + m - G) / 2 substitutions, so 2d <= M (n + m) -
//   G (M - 2g), and one touching diagonal k has at least |k| + |(m - n) - k| gap steps;
// - local, ending at (i_e, j_e): a path with Gq query tokens against gaps has at most i_e - Gq
//   substitutions, so d <= M (i_e - Gq) + g Gq, and likewise Gt for the target; walked back from
//   the end its diagonal rises by one per query gap and falls by one per target gap, so it stays
//   in [j_e - i_e - Gt, j_e - i_e + Gq].
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic::detail {

struct DiagonalBand {
    std::int64_t lo = 0, hi = 0;

    std::uint64_t width() const { return static_cast<std::uint64_t>(hi - lo + 1); }
    bool holds(std::uint64_t i, std::uint64_t j) const {
        const std::int64_t k = static_cast<std::int64_t>(j) - static_cast<std::int64_t>(i);
        return lo <= k && k <= hi;
    }
    // The columns of row i inside the band and inside 0..m; empty when first > last.
    std::int64_t first(std::int64_t i) const { return std::max<std::int64_t>(0, i + lo); }
    std::int64_t last(std::int64_t i, std::int64_t m) const { return std::min(m, i + hi); }
};

// The band of the optimal global paths of n x m with score d; none when M - 2g <= 0, where gaps
// cost nothing against substitutions and no band follows.
inline std::optional<DiagonalBand> global_linear_band(std::uint64_t n, std::uint64_t m,
                                                      std::int64_t best_substitution,
                                                      std::int64_t gap, std::int64_t d) {
    const __int128 slope =
        static_cast<__int128>(best_substitution) - 2 * static_cast<__int128>(gap);
    if (slope <= 0)
        return std::nullopt;
    const __int128 gaps =
        (static_cast<__int128>(best_substitution) * (n + m) - 2 * __int128{d}) / slope;
    const std::int64_t delta = static_cast<std::int64_t>(m) - static_cast<std::int64_t>(n);
    const __int128 spare = std::max<__int128>(0, (gaps - (delta < 0 ? -delta : delta)) / 2);
    const std::int64_t reach = static_cast<std::int64_t>(std::min<__int128>(spare, n + m));
    return DiagonalBand{
        std::max(std::min<std::int64_t>(0, delta) - reach, -static_cast<std::int64_t>(n)),
        std::min(std::max<std::int64_t>(0, delta) + reach, static_cast<std::int64_t>(m))};
}

// The band of the optimal local paths ending at (i_e, j_e) with score d > 0 (so M > 0).
inline DiagonalBand local_linear_band(std::uint64_t end_i, std::uint64_t end_j,
                                      std::int64_t best_substitution, std::int64_t gap,
                                      std::int64_t d) {
    const __int128 slope = static_cast<__int128>(best_substitution) - gap;
    const auto gaps = [&](std::uint64_t side) {
        return static_cast<std::int64_t>(
            (static_cast<__int128>(best_substitution) * side - __int128{d}) / slope);
    };
    const std::int64_t end = static_cast<std::int64_t>(end_j) - static_cast<std::int64_t>(end_i);
    return {std::max(end - gaps(end_j), -static_cast<std::int64_t>(end_i)),
            std::min(end + gaps(end_i), static_cast<std::int64_t>(end_j))};
}

// No store: the fill leaves only its last row.
struct NoCodes {
    static constexpr bool keeps = false;
    void put(std::uint64_t, std::uint64_t, std::uint8_t) {}
};

// The direction codes of rows 1..n inside the band, two bits a cell, row after row: cell (i, j)
// is entry (i - 1) x width + j - i - lo.
struct BandCodes {
    static constexpr bool keeps = true;
    DiagonalBand band;
    std::unique_ptr<std::uint8_t[]> bits;

    BandCodes(DiagonalBand b, std::uint64_t n)
        : band(b), bits(std::make_unique<std::uint8_t[]>((n * b.width() + 3) / 4)) {}
    std::uint64_t entry(std::uint64_t i, std::uint64_t j) const {
        return (i - 1) * band.width() +
               static_cast<std::uint64_t>(static_cast<std::int64_t>(j) -
                                          static_cast<std::int64_t>(i) - band.lo);
    }
    // Each entry is written once, into zeroed bits.
    void put(std::uint64_t i, std::uint64_t j, std::uint8_t code) {
        const std::uint64_t k = entry(i, j);
        bits[k >> 2] = static_cast<std::uint8_t>(bits[k >> 2] | code << (2 * (k & 3)));
    }
    std::uint8_t operator()(std::uint64_t i, std::uint64_t j) const {
        const std::uint64_t k = entry(i, j);
        return static_cast<std::uint8_t>(bits[k >> 2] >> (2 * (k & 3)) & 3);
    }
};

// Rows 1..|a| of a against b inside the band; on exit `row` holds the last row at the columns
// of the band (other cells meaningless). The band must hold row 0's column 0 when global, and
// every row's band columns in 0..|b| read only cells of the band above.
// Two passes a row, so that only the left neighbour's chain is serial: the first takes the
// diagonal and the cell above (floored when Local), the second the cell to the left, which wins
// only when strictly better.
template <bool Local, class Cell, class Store>
void linear_band_fill(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                      const AlignmentScores<Cell>& sc, DiagonalBand band, std::vector<Cell>& row,
                      Store& store) {
    const std::int64_t n = static_cast<std::int64_t>(a.size()),
                       m = static_cast<std::int64_t>(b.size());
    const Cell gap = sc.gap_open;
    row.assign(static_cast<std::size_t>(m + 1), Cell{0});
    std::vector<Cell> cur(static_cast<std::size_t>(m + 1));
    std::vector<std::uint8_t> codes(Store::keeps ? static_cast<std::size_t>(m + 1) : 0);
    for (std::int64_t j = band.first(0); j <= band.last(0, m); ++j)
        row[j] = border<Local>(static_cast<std::uint64_t>(j), sc);
    for (std::int64_t i = 1; i <= n; ++i) {
        const std::int64_t lo = band.first(i), hi = band.last(i, m);
        if (lo > hi) {
            row.swap(cur);
            continue;
        }
        std::int64_t from = lo;
        if (from == 0) {
            cur[0] = border<Local>(static_cast<std::uint64_t>(i), sc);
            ++from;
        }
        const std::uint8_t q = a[static_cast<std::size_t>(i - 1)];
        // The cell above lies in the band up to column i - 1 + band.hi.
        const std::int64_t with_up = std::min(hi, i - 1 + band.hi);
        const auto first_pass = [&](std::int64_t j, bool has_up) {
            const Cell diag = static_cast<Cell>(
                row[j - 1] + sc.substitution(q == b[static_cast<std::size_t>(j - 1)]));
            const Cell up = has_up ? static_cast<Cell>(row[j] + gap) : diag;
            const bool take_up = up > diag;
            Cell h = take_up ? up : diag;
            std::uint8_t code = take_up ? dir_vertical : dir_diagonal;
            if constexpr (Local) {
                code = h > 0 ? code : dir_stop;
                h = h > 0 ? h : Cell{0};
            }
            cur[j] = h;
            if constexpr (Store::keeps)
                codes[j] = code;
        };
        for (std::int64_t j = from; j <= with_up; ++j)
            first_pass(j, true);
        for (std::int64_t j = std::max(from, with_up + 1); j <= hi; ++j)
            first_pass(j, false);
        // The left neighbour of column lo lies outside the band unless it is column 0.
        std::int64_t j = lo == 0 ? 1 : lo + 1;
        if constexpr (Store::keeps)
            if (lo >= 1)
                store.put(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(lo), codes[lo]);
        Cell left = cur[j - 1];
        for (; j <= hi; ++j) {
            const Cell from_left = static_cast<Cell>(left + gap);
            const bool take_left = from_left > cur[j];
            left = take_left ? from_left : cur[j];
            cur[j] = left;
            if constexpr (Store::keeps)
                store.put(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(j),
                          take_left ? dir_horizontal : codes[j]);
        }
        row.swap(cur);
    }
}

} // namespace quendal_seqs::backend_generic::detail
