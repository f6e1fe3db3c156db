// Affine-gap (Gotoh 1982) profile traceback over one-byte symbol codes: the cell rule, the score
// pass and the full-matrix traceback, for local (Local = true) and global alignment. Cell is
// int8_t..int64_t; the symbol channel chose it so that (n + m) x the largest score magnitude fits,
// which keeps every real value within +-(max - 1): the minimum stands only for minus infinity.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/path_fill.hpp"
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
using backend_generic::linear_cell;
using backend_generic::minus_infinity;
using backend_generic::ScoredCell;
using backend_generic::detail::dir_code_mask;
using backend_generic::detail::dir_diagonal;
using backend_generic::detail::dir_horizontal;
using backend_generic::detail::dir_horz_extend;
using backend_generic::detail::dir_stop;
using backend_generic::detail::dir_vert_extend;
using backend_generic::detail::dir_vertical;

// H from its three candidates with the code that names the winner: ties go to the diagonal, then
// the vertical candidate ("D"), then the horizontal one ("I"); a local value <= 0 is 0, code 0.
template <bool Local, class Cell>
inline std::uint8_t choose_h(Cell diag, Cell vertical, Cell horizontal, Cell& h) {
    // Selects, not branches: on real sequences the winner is unpredictable.
    const bool up = diag < vertical;
    Cell value = up ? vertical : diag;
    std::uint8_t code = up ? dir_vertical : dir_diagonal;
    const bool left = value < horizontal;
    value = left ? horizontal : value;
    code = left ? dir_horizontal : code;
    if constexpr (Local) {
        const bool stop = value <= 0;
        value = stop ? Cell{0} : value;
        code = stop ? dir_stop : code;
    }
    h = value;
    return code;
}

// One cell (i, j), i, j >= 1. In: h_diag = H(i-1, j-1), h_up = H(i-1, j), vert_up =
// Vert(i-1, j), h_left = H(i, j-1), horz = Horz(i, j-1). Out: h = H(i, j), vert = Vert(i, j),
// horz = Horz(i, j); returns the direction byte.
template <bool Local, class Cell>
inline std::uint8_t affine_cell_code(Cell h_diag, Cell h_up, Cell vert_up, Cell h_left, Cell s,
                                     const AlignmentScores<Cell>& sc, Cell& h, Cell& vert,
                                     Cell& horz) {
    const Cell open_v = extend(h_up, sc.gap_open), ext_v = extend(vert_up, sc.gap_extend);
    const Cell open_h = extend(h_left, sc.gap_open), ext_h = extend(horz, sc.gap_extend);
    vert = ext_v >= open_v ? ext_v : open_v;
    horz = ext_h >= open_h ? ext_h : open_h;
    const std::uint8_t code = choose_h<Local>(extend(h_diag, s), vert, horz, h);
    return static_cast<std::uint8_t>(code | (ext_v >= open_v ? dir_vert_extend : 0) |
                                     (ext_h >= open_h ? dir_horz_extend : 0));
}

// The rolling rows shared by the score pass and the tracebacks: H and Vert of the previous and
// the current row; Horz is one running value per row.
template <class Cell>
struct AffineRows {
    std::vector<Cell> h_prev, h_cur, v_prev, v_cur;
    explicit AffineRows(std::uint64_t m)
        : h_prev(m + 1, minus_infinity<Cell>), h_cur(m + 1, minus_infinity<Cell>),
          v_prev(m + 1, minus_infinity<Cell>), v_cur(m + 1, minus_infinity<Cell>) {}
    void swap() {
        h_prev.swap(h_cur);
        v_prev.swap(v_cur);
    }
};

// Row 0 of H and Vert (Vert is minus infinity there).
template <bool Local, class Cell>
void set_row0(AffineRows<Cell>& rows, std::uint64_t m, const AlignmentScores<Cell>& sc) {
    rows.h_prev[0] = 0;
    for (std::uint64_t j = 1; j <= m; ++j)
        rows.h_prev[j] = border<Local>(j, sc);
}

// Rows i = first..last by the cell rule, from the previous row in `rows`; row_start(i, h0, v0)
// supplies column 0, and cell(i, j, byte, h) sees every computed cell. On exit the previous
// row of `rows` is row `last`.
template <bool Local, class Cell, class OnCell>
void affine_profile_rows(Codes query, Codes target, const AlignmentScores<Cell>& sc,
                         AffineRows<Cell>& rows, std::uint64_t first, std::uint64_t last,
                         OnCell&& cell) {
    const std::uint64_t m = target.size();
    for (std::uint64_t i = first; i <= last; ++i) {
        rows.h_cur[0] = border<Local>(i, sc);
        rows.v_cur[0] = Local ? minus_infinity<Cell> : rows.h_cur[0];
        Cell horz = minus_infinity<Cell>;
        const std::uint8_t q = query[i - 1];
        const Cell* hp = rows.h_prev.data();
        const Cell* vp = rows.v_prev.data();
        Cell* hc = rows.h_cur.data();
        Cell* vc = rows.v_cur.data();
        for (std::uint64_t j = 1; j <= m; ++j) {
            const Cell s = sc.substitution(q == target[j - 1]);
            const std::uint8_t byte = affine_cell_code<Local>(hp[j - 1], hp[j], vp[j], hc[j - 1], s,
                                                              sc, hc[j], vc[j], horz);
            cell(i, j, byte, hc[j]);
        }
        rows.swap();
    }
}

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

// The optimal score only, no direction bytes: vector strips for 8- and 16-bit cells, four
// rolling rows otherwise.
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
    AffineRows<Cell> rows(m);
    set_row0<Local>(rows, m, sc);
    Cell best = 0;
    affine_profile_rows<Local>(query, target, sc, rows, 1, n,
                               [&](std::uint64_t, std::uint64_t, std::uint8_t, Cell h) {
                                   if constexpr (Local)
                                       best = h > best ? h : best;
                               });
    return Local ? best : rows.h_prev[m];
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
