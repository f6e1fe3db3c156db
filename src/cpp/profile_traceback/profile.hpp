// Affine-gap (Gotoh 1982) profile traceback over one-byte symbol codes: the cell rule, the score
// pass and the full-matrix traceback, for local (Local = true) and global alignment. Cell is
// int8_t..int64_t; the symbol channel chose it so that (n + m) x the largest score magnitude fits,
// which keeps every real value within +-(max - 1): the minimum stands only for minus infinity.
#pragma once

#include "alignment/affine.hpp"
#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/path_fill.hpp"
#include "alignment/row_fill.hpp"
#include "alignment/sse_cells.hpp"
#include "alignment/walk.hpp"
#include "profile_traceback/runs.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace quendal_seqs::profile_traceback {

using Codes = std::span<const std::uint8_t>;

using backend_generic::AlignmentScores;
using backend_generic::border;
using backend_generic::extend;
using backend_generic::minus_infinity;
using backend_generic::ScoredCell;
using backend_generic::detail::DiagonalBand;
using backend_generic::detail::dir_code_mask;
using backend_generic::detail::dir_diagonal;
using backend_generic::detail::dir_horizontal;
using backend_generic::detail::dir_horz_extend;
using backend_generic::detail::dir_stop;
using backend_generic::detail::dir_vert_extend;
using backend_generic::detail::dir_vertical;
using backend_generic::detail::fill_rows;
using backend_generic::detail::NoBytes;
using backend_generic::detail::RowState;
using backend_generic::detail::start_rows;

#if defined(__SSE2__)
// The score pass of affine_profile_rows over anti-diagonal strips of `lanes` rows (the model is
// the linear-gap strip kernel): at step t, lane r holds the cells (first+1+r, t-r), from lane r at
// step t-1 (left), lane r-1 at step t-1 (up) and lane r-1 at step t-2 (diagonal). The gap states
// are kept pre-extended, VertExt = Vert + gap_extend and HorzExt = Horz + gap_extend, so that
// Vert = max(H_up + gap_open, VertExt_up) and the only minus infinities, Vert on row 0 and Horz
// on column 0, are stored as such and never extended: every other value is a real alignment
// score within the cell range, so the wrapping sums are exact. (VertExt and HorzExt of the last
// row and column may wrap; nothing reads them.) Outside columns 1..m a lane gets the column-0
// values, H(i, 0) and HorzExt = minus infinity: exact at column 0, unread by kept cells
// elsewhere, and 0 in a local kernel, which leaves the best unchanged.
// On entry: H[j], VertExt[j] = H(first, j), VertExt(first, j) in lane form for j = 0..m, both
// readable up to m+lanes-1; rev[lanes+k] = target[m-1-k] for k < m, with lanes readable cells on
// each side.
// Flattened: with the step loop out of line, the step's captured state would live in memory.
template <bool Local, class Cell>
[[gnu::flatten]] void
affine_strip(const std::uint8_t* q, std::size_t rows,
             const typename backend_generic::detail::SseCells<Cell>::Token* rev, std::size_t m,
             Cell* H, Cell* VertExt, Cell first_row_border, const AlignmentScores<Cell>& sc,
             __m128i& best_so_far) {
    using V = backend_generic::detail::SseCells<Cell>;
    constexpr std::size_t L = V::lanes;
    typename V::Token query_lanes[L] = {};
    std::copy(q, q + rows, query_lanes);
    const __m128i query = V::load(query_lanes);
    // lane r: H(first+1+r, 0), from first_row_border = H(first+1, 0); lanes below the strip
    // repeat its last row.
    Cell column0_lanes[L];
    Cell border = first_row_border;
    for (std::size_t r = 0; r < L; ++r) {
        column0_lanes[r] = V::to_lane(border);
        if (!Local && r + 1 < rows)
            border = static_cast<Cell>(border + sc.gap_extend);
    }
    const Cell corner = H[0];
    H[0] = column0_lanes[rows - 1];
    const __m128i column0 = V::load(column0_lanes);
    const __m128i minus_infinity = V::splat(V::to_lane(backend_generic::minus_infinity<Cell>));
    const __m128i open = V::splat(sc.gap_open), extend = V::splat(sc.gap_extend),
                  mismatch = V::splat(sc.mismatch),
                  delta = V::splat(static_cast<Cell>(sc.match - sc.mismatch)),
                  zero [[maybe_unused]] = V::splat(V::to_lane(0));
    // A local copy: the row stores may alias the caller's vector, which would keep it in memory.
    __m128i best = best_so_far;
    // h, vert_ext, horz_ext = the cells of step t-1; diag = the up neighbours of step t-1, the
    // diagonal ones of step t.
    __m128i h = column0, vert_ext = minus_infinity, horz_ext = minus_infinity,
            diag = V::shift_in(column0, corner);
    const auto step = [&](auto masked, std::size_t t) {
        const __m128i up = V::shift_in(h, H[t]), vert_ext_up = V::shift_in(vert_ext, VertExt[t]);
        const __m128i same = V::equal(query, V::load(rev + L + m - t));
        __m128i next = V::add(diag, V::add(mismatch, _mm_and_si128(same, delta)));
        if constexpr (Local)
            next = V::max(next, zero);
        const __m128i vert = V::max(V::add(up, open), vert_ext_up);
        const __m128i horz = V::max(V::add(h, open), horz_ext);
        next = V::max(V::max(next, vert), horz);
        vert_ext = V::add(vert, extend);
        horz_ext = V::add(horz, extend);
        if constexpr (decltype(masked)::value) {
            const __m128i inside = V::lanes_between(t > m ? t - m : 0, std::min(t, rows));
            next = V::select(inside, next, column0);
            horz_ext = V::select(inside, horz_ext, minus_infinity);
            if (t >= rows && t - rows < m) {
                H[t - rows + 1] = V::lane(next, rows - 1);
                VertExt[t - rows + 1] = V::lane(vert_ext, rows - 1);
            }
        } else {
            H[t - L + 1] = V::last(next);
            VertExt[t - L + 1] = V::last(vert_ext);
        }
        if constexpr (Local)
            best = V::max(best, next);
        diag = up;
        h = next;
    };
    backend_generic::detail::for_each_strip_step<L>(rows, m, step);
    best_so_far = best;
}

struct NoStripSink {
    template <class... Seen>
    void operator()(const Seen&...) const {}
};

// n, m >= 1. After each strip, after_strip(rows done, H, VertExt, best) sees H and VertExt = Vert +
// gap_extend of its last row in lane form, and the lanes' best so far.
template <bool Local, class Cell, class AfterStrip = NoStripSink>
std::int64_t affine_score_strips(Codes query, Codes target, const AlignmentScores<Cell>& sc,
                                 AfterStrip&& after_strip = {}) {
    using V = backend_generic::detail::SseCells<Cell>;
    constexpr std::size_t L = V::lanes;
    const std::size_t n = query.size(), m = target.size();
    std::vector<Cell> H(m + L, V::to_lane(0)), VertExt(m + L, V::to_lane(minus_infinity<Cell>));
    if constexpr (!Local)
        for (std::size_t j = 1; j <= m; ++j)
            H[j] = V::to_lane(border<false>(j, sc));
    std::vector<typename V::Token> rev(m + 2 * L, 0);
    std::reverse_copy(target.begin(), target.end(), rev.begin() + L);
    __m128i best = V::splat(V::to_lane(0));
    for (std::size_t i = 0; i < n; i += L) {
        affine_strip<Local>(query.data() + i, std::min(L, n - i), rev.data(), m, H.data(),
                            VertExt.data(), border<Local>(i + 1, sc), sc, best);
        after_strip(std::min(i + L, n), H, VertExt, best);
    }
    if constexpr (Local)
        return V::largest(best); // best starts at 0
    else
        return V::from_lane(H[m]);
}
#endif

// The optimal score only, no direction bytes: vector strips for 8- and 16-bit cells, the row
// fill otherwise.
template <bool Local, class Cell>
std::int64_t affine_profile_score(Codes query, Codes target, const AlignmentScores<Cell>& sc) {
    const std::uint64_t n = query.size(), m = target.size();
    if (Local && (n == 0 || m == 0))
        return 0;
#if defined(__SSE2__)
    if constexpr (backend_generic::detail::SseCells<Cell>::supported)
        if (n != 0 && m != 0)
            return affine_score_strips<Local>(query, target, sc);
#endif
    return backend_generic::detail::affine_score_rows<Local>(query, target, sc);
}

struct ProfileCigarResult {
    std::string cigar;
    std::int64_t score = 0;
    // The aligned pieces: query[query_start, query_end), target[target_start, target_end).
    std::uint64_t query_start = 0, query_end = 0, target_start = 0, target_end = 0;
};

// walk_directions into `runs`, end first; false where the byte function declines a cell.
template <bool Local, class Byte>
bool walk_into_runs(Codes query, Codes target, std::uint64_t& i, std::uint64_t& j, Byte&& byte,
                    RunList& runs) {
    return backend_generic::detail::walk_directions<Local>(
        i, j, byte, [&](std::uint64_t r, std::uint64_t c) { return query[r - 1] == target[c - 1]; },
        [&](char op) { push_op_run(runs, op); });
}

// Bytes allocated without clearing: every one is written before it can be read.
inline std::unique_ptr<std::uint8_t[]> direction_matrix(std::uint64_t n, std::uint64_t m) {
    return std::make_unique_for_overwrite<std::uint8_t[]>((n + 1) * (m + 1));
}

// The full matrix of the path functions (path_fill.hpp: strips for 8- to 32-bit cells, rows
// otherwise) and the one affine walk from the end cell: local, the first maximum in row-major
// order; global, (n, m).
template <bool Local, class Cell>
ProfileCigarResult affine_full_cigar(Codes query, Codes target, const AlignmentScores<Cell>& sc) {
    const std::uint64_t n = query.size(), m = target.size();
    ProfileCigarResult result;
    if (Local && (n == 0 || m == 0))
        return result;
    RunList runs = make_op_run_list();
    std::uint64_t i = n, j = m;
    const auto walk = [&](auto&& byte) {
        result.query_end = i;
        result.target_end = j;
        walk_into_runs<Local>(query, target, i, j, byte, runs);
        result.cigar = cigar_from_runs(runs);
        result.query_start = i;
        result.target_start = j;
    };
    if (n == 0 || m == 0) {
        // Only borders: one gap.
        result.score = n + m == 0 ? 0 : border<false>(n + m, sc);
        walk([](std::uint64_t, std::uint64_t) { return dir_stop; });
        return result;
    }
    backend_generic::detail::with_path_fill<Local, true>(
        query, target, sc, [&](const auto& matrix) {
            result.score = matrix.score;
            i = matrix.end_i;
            j = matrix.end_j;
            walk([&](std::uint64_t r, std::uint64_t c) { return matrix(r, c); });
            return 0;
        });
    return result;
}

template <class Cell>
inline std::int64_t smith_waterman_affine_profile_score(Codes q, Codes t,
                                                        const AlignmentScores<Cell>& sc) {
    return affine_profile_score<true>(q, t, sc);
}
template <class Cell>
inline std::int64_t needleman_wunsch_affine_profile_score(Codes q, Codes t,
                                                          const AlignmentScores<Cell>& sc) {
    return affine_profile_score<false>(q, t, sc);
}
template <class Cell>
inline ProfileCigarResult smith_waterman_affine_full_cigar(Codes q, Codes t,
                                                           const AlignmentScores<Cell>& sc) {
    return affine_full_cigar<true>(q, t, sc);
}
template <class Cell>
inline ProfileCigarResult needleman_wunsch_affine_full_cigar(Codes q, Codes t,
                                                             const AlignmentScores<Cell>& sc) {
    return affine_full_cigar<false>(q, t, sc);
}

} // namespace quendal_seqs::profile_traceback
