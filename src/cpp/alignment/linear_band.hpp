// Linear-gap fills restricted to a band of diagonals (d = j - i in [lo, hi]): the bands of the
// optimal paths, the band's direction codes (two bits a cell, a store of the row fill,
// row_fill.hpp) and, for the global score rows of the linear-space recursion, SSE2 lanes along
// anti-diagonals beside the scalar rows. The cell rule and its ties are those of every linear
// fill: the diagonal, then the cell above, then the cell to the left, a local value <= 0 stopping.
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
#include "alignment/row_fill.hpp"
#include "alignment/sse_cells.hpp"
#include "alignment/strip_fill.hpp"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic::detail {

// M of the bounds: the best substitution score.
template <class Cell>
std::int64_t best_substitution(const AlignmentScores<Cell>& sc) {
    return std::max<std::int64_t>(sc.match, sc.mismatch);
}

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

// The direction codes of rows 1..n inside the band, two bits a cell, row after row: cell (i, j)
// is entry (i - 1) x width + j - i - lo. A row store of row_fill.hpp.
struct BandCodes {
    static constexpr bool keeps = true;
    DiagonalBand band;
    std::unique_ptr<std::uint8_t[]> bits;
    std::vector<std::uint8_t> codes; // the row being filled, one byte a cell

    BandCodes(DiagonalBand b, std::uint64_t n)
        : band(b), bits(std::make_unique<std::uint8_t[]>((n * b.width() + 3) / 4)),
          codes(b.width()) {}
    std::uint64_t entry(std::uint64_t i, std::uint64_t j) const {
        return (i - 1) * band.width() +
               static_cast<std::uint64_t>(static_cast<std::int64_t>(j) -
                                          static_cast<std::int64_t>(i) - band.lo);
    }
    // Rows only: its layout is the band's.
    template <class Region>
    void shape(std::uint64_t L, std::uint64_t, std::uint64_t, std::uint64_t, const Region&) {
        assert(L == 1);
    }
    std::uint8_t* row(std::uint64_t, std::uint64_t, std::uint64_t) { return codes.data(); }
    // Row i's codes into consecutive entries, each written once into zeroed bits, whole bytes
    // between the row's two ends.
    void done(std::uint64_t i, std::uint64_t from, std::uint64_t to) {
        const std::uint8_t* c = codes.data() - from; // c[j] for column j
        std::uint64_t k = entry(i, from), j = from;
        const auto one = [&] {
            bits[k >> 2] = static_cast<std::uint8_t>(bits[k >> 2] | c[j] << (2 * (k & 3)));
            ++j;
            ++k;
        };
        while (j <= to && (k & 3) != 0)
            one();
        for (; j + 3 <= to; j += 4, k += 4)
            bits[k >> 2] =
                static_cast<std::uint8_t>(c[j] | c[j + 1] << 2 | c[j + 2] << 4 | c[j + 3] << 6);
        while (j <= to)
            one();
    }
    std::uint8_t operator()(std::uint64_t i, std::uint64_t j) const {
        const std::uint64_t k = entry(i, j);
        return static_cast<std::uint8_t>(bits[k >> 2] >> (2 * (k & 3)) & 3);
    }
};

#if defined(__SSE2__)
// The last row of a global fill inside the band, along anti-diagonals s = i + j: the cells of one
// anti-diagonal depend only on the two before it (the diagonal on s - 2, the cells above and to
// the left on s - 1), so a whole anti-diagonal goes through the lanes with no chain between them.
// Anti-diagonal s keeps its cells k = base(s) + 2p in slot p (+ 2), base(s) the first diagonal of
// the band of the parity of s; on s - 1 the cell above (k + 1) is then slot p + u and the one to
// the left (k - 1) slot p + u - 1, u = base(s) - lo. Cells outside the matrix or the band hold
// `outside`, below every real value by more than any score.
// Exactness: every value is at most bound = max(n, m) x the largest score magnitude (at most
// min(i, j) substitutions and gaps <= 0 above; the diagonal then the gaps below). 32-bit lanes
// take outside = -2 bound - 1 with 3 bound + 1 in range, so no sum wraps and one with outside
// stays below -bound. 16-bit lanes take saturating sums and outside = -32768 while bound plus the
// best substitution is below 32768: a saturated candidate lies below the real one that wins, a
// sum with outside below -bound. Every interior cell has a real diagonal, so none takes outside.
// On exit `row` holds the band's columns of row |a|, as the row fill leaves them.
template <class V, bool Saturating>
__m128i lane_sum(__m128i x, __m128i d) {
    if constexpr (Saturating)
        return V::add_saturating(x, d);
    else
        return V::add(x, d);
}

template <class Lane, class Cell>
void linear_band_last_row_lanes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                const AlignmentScores<Cell>& sc, DiagonalBand band,
                                std::int64_t bound, std::vector<Cell>& row) {
    using V = SseCells<Lane>;
    constexpr bool saturating = sizeof(Lane) == 2;
    constexpr std::int64_t L = static_cast<std::int64_t>(V::lanes);
    const std::int64_t n = static_cast<std::int64_t>(a.size()),
                       m = static_cast<std::int64_t>(b.size()), lo = band.lo, hi = band.hi;
    const Lane outside =
        saturating ? std::numeric_limits<Lane>::min() : static_cast<Lane>(-2 * bound - 1);
    // Tokens widened to the lanes, the query reversed: slot x of `down` is a[n - 1 - x].
    std::vector<Lane> down(static_cast<std::size_t>(n + L), Lane{0}),
        across(static_cast<std::size_t>(m + L), Lane{0});
    for (std::int64_t x = 0; x < n; ++x)
        down[x] = static_cast<Lane>(a[static_cast<std::size_t>(n - 1 - x)]);
    for (std::int64_t x = 0; x < m; ++x)
        across[x] = static_cast<Lane>(b[static_cast<std::size_t>(x)]);
    const std::int64_t slots = (hi - lo) / 2 + 2 * L + 6;
    std::vector<Lane> store(static_cast<std::size_t>(3 * slots), outside);
    Lane *h2 = store.data() + 2, *h1 = h2 + slots, *h0 = h1 + slots;
    const __m128i vgap = V::splat(static_cast<Lane>(sc.gap_open)),
                  vmismatch = V::splat(static_cast<Lane>(sc.mismatch)),
                  vdelta = V::splat(static_cast<Lane>(sc.match - sc.mismatch));
    row.assign(static_cast<std::size_t>(m + 1), Cell{0});
    for (std::int64_t s = 0; s <= n + m; ++s) {
        const std::int64_t base = lo + ((s - lo) & 1), u = base - lo;
        const std::int64_t i0 = (s - base) / 2, j0 = (s + base) / 2;
        // Interior cells (i, j >= 1) of the band on this anti-diagonal: slots first..last.
        const std::int64_t first = std::max({std::int64_t{0}, 1 - j0, i0 - n}),
                           last = std::min({i0 - 1, m - j0, (hi - base) / 2});
        for (std::int64_t p = first; p <= last; p += L) {
            const __m128i same = V::equal(V::load(down.data() + (n - i0 + p)),
                                          V::load(across.data() + (j0 - 1 + p)));
            const __m128i diag = lane_sum<V, saturating>(
                V::load(h2 + p), V::add(vmismatch, _mm_and_si128(same, vdelta)));
            const __m128i up = lane_sum<V, saturating>(V::load(h1 + p + u), vgap),
                          left = lane_sum<V, saturating>(V::load(h1 + p + u - 1), vgap);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(h0 + p), V::max(V::max(diag, up), left));
        }
        // Past the interior: outside, then the borders where the band holds them.
        const auto clamp = [&](std::int64_t x) {
            return std::clamp<std::int64_t>(x, -2, slots - 2);
        };
        const std::int64_t after = std::max(first, last + 1), before = std::min(first, after);
        std::fill(h0 + clamp(after), h0 + clamp(after + L + 2), outside);
        std::fill(h0 + clamp(before - 2), h0 + clamp(before), outside);
        if (s <= m && s <= hi && s >= lo)
            h0[(s - base) / 2] =
                static_cast<Lane>(border<false>(static_cast<std::uint64_t>(s), sc));
        if (s <= n && -s >= lo && -s <= hi)
            h0[(-s - base) / 2] =
                static_cast<Lane>(border<false>(static_cast<std::uint64_t>(s), sc));
        // The cell of row n on this anti-diagonal, column s - n.
        if (s >= n && s - 2 * n >= lo && s - 2 * n <= hi)
            row[static_cast<std::size_t>(s - n)] = static_cast<Cell>(h0[(s - 2 * n - base) / 2]);
        Lane* spare = h2;
        h2 = h1;
        h1 = h0;
        h0 = spare;
    }
}
#endif

// The largest score magnitude (at least 1), of which the lanes' bound is a multiple.
template <class Cell>
std::int64_t largest_score_magnitude(const AlignmentScores<Cell>& sc) {
    return std::max({std::abs(std::int64_t{sc.match}), std::abs(std::int64_t{sc.mismatch}),
                     std::abs(std::int64_t{sc.gap_open}), std::int64_t{1}});
}

// Whether linear_band_last_row takes the lanes for an n x m window: the largest value (see
// linear_band_last_row_lanes) leaves room for `outside` in 32-bit lanes.
template <class Cell>
bool linear_band_in_lanes(const AlignmentScores<Cell>& sc, std::uint64_t n, std::uint64_t m) {
#if defined(__SSE2__)
    return std::max(n, m) <= static_cast<std::uint64_t>((std::int64_t{INT32_MAX} - 1) / 3 /
                                                        largest_score_magnitude(sc));
#else
    return false;
#endif
}

// The last row of a global fill inside the band, as the row fill leaves it: through 16- or
// 32-bit lanes where the values allow, else the rows.
template <class Cell>
void linear_band_last_row(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                          const AlignmentScores<Cell>& sc, DiagonalBand band,
                          std::vector<Cell>& row) {
#if defined(__SSE2__)
    if (linear_band_in_lanes(sc, a.size(), b.size())) {
        const std::int64_t bound = static_cast<std::int64_t>(std::max(a.size(), b.size())) *
                                   largest_score_magnitude(sc),
                           best = std::max({std::int64_t{sc.match}, std::int64_t{sc.mismatch},
                                            std::int64_t{0}});
        if (bound + best < 32768)
            linear_band_last_row_lanes<std::int16_t>(a, b, sc, band, bound, row);
        else
            linear_band_last_row_lanes<std::int32_t>(a, b, sc, band, bound, row);
        return;
    }
#endif
    RowState<false, Cell> rows(b.size());
    start_rows<false>(rows, band, sc);
    NoBytes none;
    ScoredCell<Cell> unused;
    fill_rows<false, false, two_passes_pay<Cell>>(a, b, sc, band, 0, a.size(), rows, none, unused);
    row = std::move(rows.h);
}

// The band's fill is scalar, yet its rows stay in cache where the full matrix's bytes do not:
// measured on DNA pairs of 5,000 (16-bit cells), the band of half a row's width already beats the
// full-matrix strips. A share of 0 takes every band.
inline constexpr std::uint64_t band_cell_share = 2;

inline bool band_pays(DiagonalBand band, std::uint64_t m, std::uint64_t share) {
    return share == 0 || band.width() * share <= m;
}

// Whether the band pays for a split row of an n x m window: the lanes' band whenever it is
// narrower than a row, the scalar band at its share.
template <class Cell>
bool split_band_pays(DiagonalBand band, const AlignmentScores<Cell>& sc, std::uint64_t n,
                     std::uint64_t m, std::uint64_t share) {
    return band_pays(band, m, share == 0 || !linear_band_in_lanes(sc, n, m) ? share : 1);
}

// The last row of the global scores of a (rows) against b (columns), into `out`, as the row fill
// leaves it: 16-bit cells through the strips; wider ones through the anti-diagonal lanes, the
// whole matrix as the band, where the values fit them (2.0x faster than the strips' four 32-bit
// lanes on 20,000-base DNA, where no chain runs between the lanes); else the rows.
template <class Cell>
void linear_last_row(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                     const AlignmentScores<Cell>& sc, std::vector<Cell>& out) {
    const std::uint64_t n = a.size(), m = b.size();
#if defined(__SSE2__)
    if constexpr (strips_take<Cell> && sizeof(Cell) <= 2) {
        using Fill = StripFill<false, false, Cell>;
        Fill fill(m, [&](std::uint64_t k) { return b[k - 1]; }, sc, AllColumns{});
        fill_all_columns<false, false>(
            fill, a, [](std::uint64_t) { return nullptr; }, [](std::uint64_t) { return true; });
        out.resize(m + 1);
        for (std::uint64_t k = 0; k <= m; ++k)
            out[k] = Fill::V::from_lane(fill.H[k]);
        return;
    }
    if (n != 0 && linear_band_in_lanes(sc, n, m)) {
        linear_band_last_row(a, b, sc, DiagonalBand::all(n, m), out);
        return;
    }
#endif
    RowState<false, Cell> rows(m);
    start_rows<false>(rows, DiagonalBand::all(n, m), sc);
    NoBytes none;
    ScoredCell<Cell> unused;
    fill_rows<false, false, false>(a, b, sc, DiagonalBand::all(n, m), 0, n, rows, none, unused);
    out = std::move(rows.h);
}

// The first cell (i, j >= 1) in row-major order whose global H reaches d, for a d that no global
// cell exceeds; none when no cell reaches it.
template <class Cell>
std::optional<ScoredCell<Cell>> global_first_reaching(std::span<const std::uint8_t> a,
                                                      std::span<const std::uint8_t> b,
                                                      const AlignmentScores<Cell>& sc, Cell d) {
    const std::uint64_t n = a.size(), m = b.size();
#if defined(__SSE2__)
    if constexpr (strips_take<Cell>) {
        // The outside lanes hold column-0 values <= 0 < d, so the first cell holding the largest
        // value of the rows up to the first strip that reaches d is the first d.
        using Fill = StripFill<false, false, Cell>;
        Fill fill(m, [&](std::uint64_t k) { return b[k - 1]; }, sc, AllColumns{});
        const ScoredCell<Cell> end = fill_all_columns<false, true>(
            fill, a, [](std::uint64_t) { return nullptr; },
            [&](std::uint64_t) { return Fill::V::largest(fill.best) < d; });
        if (end.score < d)
            return std::nullopt;
        return end;
    }
#endif
    RowState<false, Cell> rows(m);
    start_rows<false>(rows, DiagonalBand::all(n, m), sc);
    NoBytes none;
    ScoredCell<Cell> unused;
    for (std::uint64_t r = 1; r <= n; ++r) {
        fill_rows<false, false, false>(a, b, sc, DiagonalBand::all(n, m), r - 1, r, rows, none,
                                       unused);
        for (std::uint64_t k = 1; k <= m; ++k)
            if (rows.h[k] == d)
                return ScoredCell<Cell>{d, r, k};
    }
    return std::nullopt;
}

} // namespace quendal_seqs::backend_generic::detail
