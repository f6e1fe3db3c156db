// Affine-gap (Gotoh 1982) profile traceback over one-byte symbol codes: the cell rule, the score
// pass and the full-matrix traceback, for local (Local = true) and global alignment. Cell is
// int8_t..int64_t; the symbol channel chose it so that (n + m) x the largest score magnitude fits,
// which keeps every real value within +-(max - 1): the minimum stands only for minus infinity.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/path_fill.hpp"
#include "alignment/strip_fill.hpp"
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

// The optimal score only, no direction bytes: vector strips for 8- to 32-bit cells, four
// rolling rows otherwise.
template <bool Local, class Cell>
std::int64_t affine_profile_score(Codes query, Codes target, const AlignmentScores<Cell>& sc) {
    const std::uint64_t n = query.size(), m = target.size();
    if (Local && (n == 0 || m == 0))
        return 0;
#if defined(__SSE2__)
    if constexpr (backend_generic::detail::strips_take<Cell>)
        if (n != 0 && m != 0)
            return backend_generic::detail::strip_score<Local, true>(query, target, sc);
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
