// The banded affine traceback, accepted only when it reaches the optimal score.
#pragma once

#include "alignment/strip_fill.hpp"
#include "profile_traceback/driver.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace quendal_seqs::profile_traceback {

// Half-width v of the band |i - j| <= v: 32 up to 511 tokens, then a sixteenth of the longer
// side (at most 128), plus the length difference so that (n, m) is always inside.
inline std::uint64_t band_half_width(std::uint64_t n, std::uint64_t m) {
    const std::uint64_t longest = std::max(n, m);
    const std::uint64_t base = longest <= 511 ? 32 : std::min<std::uint64_t>(longest / 16, 128);
    return base + (n > m ? n - m : m - n);
}

// The direction bytes of the band's cells only, row by row: row i keeps its columns from
// lo(i) = max(0, i - v), at most min(2v + 1, m + 1) of them.
struct BandBytes {
    std::uint64_t v, width;
    std::unique_ptr<std::uint8_t[]> bytes; // not cleared: the walk reads only written cells

    BandBytes(std::uint64_t n, std::uint64_t m, std::uint64_t half_width)
        : v(half_width), width(std::min(2 * half_width + 1, m + 1)),
          bytes(std::make_unique_for_overwrite<std::uint8_t[]>((n + 1) * width)) {}
    // (i, j) inside the band.
    std::uint64_t at(std::uint64_t i, std::uint64_t j) const {
        return i * width + j - (i > v ? i - v : 0);
    }
};

// A store of the row fill over the bytes of an at(i, j) layout.
template <class Bytes>
struct IndexedBytes {
    static constexpr bool keeps = true;
    const Bytes& layout;
    std::uint8_t* row(std::uint64_t i, std::uint64_t from, std::uint64_t) {
        return layout.bytes.get() + layout.at(i, from);
    }
    void done(std::uint64_t, std::uint64_t, std::uint64_t) {}
};

// Cells outside the band are minus infinity, so an accepted band gives a best-scoring alignment
// that stays inside it; it need not be the full traceback's text. nullopt: declined. Bytes: the
// store of the direction bytes, BandBytes's interface.
template <bool Local, class Bytes = BandBytes, class Cell>
std::optional<ProfileCigarResult> affine_banded_cigar_rows(Codes query, Codes target,
                                                           const AlignmentScores<Cell>& sc,
                                                           std::int64_t expected) {
    constexpr Cell minus_infinity = backend_generic::minus_infinity<Cell>;
    const std::uint64_t n = query.size(), m = target.size();
    if (Local && expected <= 0)
        return ProfileCigarResult{};
    const std::uint64_t v = band_half_width(n, m);
    if (v >= std::max(n, m))
        return std::nullopt;

    // Every row's band holds a cell while n <= m + v.
    if (n > m + v)
        return std::nullopt;
    const Bytes band(n, m, v);
    const std::uint8_t* D = band.bytes.get();
    const DiagonalBand diagonals{-static_cast<std::int64_t>(v), static_cast<std::int64_t>(v)};
    RowState<true, Cell> rows(m);
    start_rows<Local>(rows, diagonals, sc);
    IndexedBytes<Bytes> store{band};
    ScoredCell<Cell> end;
    fill_rows<Local, true, backend_generic::detail::two_passes_pay<Cell>>(
        query, target, sc, diagonals, 0, n, rows, store, end);
    Cell best = end.score;
    std::uint64_t end_i = end.row, end_j = end.column;
    if constexpr (Local) {
        if (static_cast<std::int64_t>(best) != expected)
            return std::nullopt;
    } else {
        const Cell last = rows.h[m];
        if (last == minus_infinity || static_cast<std::int64_t>(last) != expected)
            return std::nullopt;
        best = last;
        end_i = n;
        end_j = m;
    }

    RunList runs = make_op_run_list();
    std::uint64_t i = end_i, j = end_j;
    const bool walked = walk_into_runs<Local>(
        query, target, i, j,
        [&](std::uint64_t r, std::uint64_t c) -> int {
            return (r > c ? r - c : c - r) > v ? -1 : D[band.at(r, c)];
        },
        runs);
    if (!walked)
        return std::nullopt;
    return ProfileCigarResult{cigar_from_runs(runs), best, i, end_i, j, end_j};
}

#if defined(__SSE2__)
// The same band through the vector strips; v < max(n, m), and a local `expected` is positive: the
// end cell is sought as the strips run.
template <bool Local, class Cell>
std::optional<ProfileCigarResult>
affine_banded_cigar_strips(Codes query, Codes target, const AlignmentScores<Cell>& sc,
                           std::int64_t expected, std::uint64_t v) {
    namespace detail = backend_generic::detail;
    using Fill = detail::StripFill<Local, true, Cell>;
    constexpr Cell minus_infinity = backend_generic::minus_infinity<Cell>;
    const std::uint64_t n = query.size(), m = target.size();
    if (expected > std::numeric_limits<Cell>::max() || expected <= minus_infinity)
        return std::nullopt; // no cell holds it
    const auto band = [&](auto region) -> std::optional<ProfileCigarResult> {
        Fill fill(m, [&](std::uint64_t k) { return target[k - 1]; }, sc, region);
        detail::BandStripBytes bytes(Fill::lanes, n, m, region);
        detail::SoughtCell<Cell> sought{static_cast<Cell>(expected), Local};
        for (std::uint64_t i = 0; i < n; i += Fill::lanes)
            fill.template strip<true, Local, Local>(query.data() + i, i,
                                                    std::min<std::uint64_t>(Fill::lanes, n - i),
                                                    region, bytes.strip(i / Fill::lanes), &sought);
        Cell best;
        std::uint64_t end_i = n, end_j = m;
        if constexpr (Local) {
            best = Fill::V::largest(fill.best);
            if (best != expected || !sought.found)
                return std::nullopt;
            end_i = sought.row;
            end_j = sought.column;
        } else {
            best = Fill::V::from_lane(fill.H[m]);
            if (best == minus_infinity || best != expected)
                return std::nullopt;
        }
        RunList runs = make_op_run_list();
        std::uint64_t i = end_i, j = end_j;
        const bool walked = walk_into_runs<Local>(
            query, target, i, j,
            [&](std::uint64_t r, std::uint64_t c) -> int {
                return region.holds(r, c) ? bytes.at(r, c) : -1;
            },
            runs);
        if (!walked)
            return std::nullopt;
        return ProfileCigarResult{cigar_from_runs(runs), best, i, end_i, j, end_j};
    };
    if constexpr (sizeof(Cell) <= 2) // SSE2 saturates 8- and 16-bit sums only
        if (sc.gap_open <= 0 && sc.gap_extend <= 0)
            return band(detail::Band<detail::BandSums::saturating>{v});
    return band(detail::Band<detail::BandSums::guarded>{v});
}
#endif

// The vector strips for 8- to 32-bit cells, the rows otherwise.
template <bool Local, class Cell>
std::optional<ProfileCigarResult> affine_banded_cigar(Codes query, Codes target,
                                                      const AlignmentScores<Cell>& sc,
                                                      std::int64_t expected) {
#if defined(__SSE2__)
    if constexpr (backend_generic::detail::strips_take<Cell>) {
        if (Local && expected <= 0)
            return ProfileCigarResult{};
        const std::uint64_t v = band_half_width(query.size(), target.size());
        if (v >= std::max(query.size(), target.size()))
            return std::nullopt;
        return affine_banded_cigar_strips<Local>(query, target, sc, expected, v);
    }
#endif
    return affine_banded_cigar_rows<Local>(query, target, sc, expected);
}

} // namespace quendal_seqs::profile_traceback
