// Affine-gap (Gotoh 1982) profile traceback over one-byte symbol codes: the score pass and the
// full-matrix traceback, drivers over the engine's fills and walk, for local (Local = true) and
// global alignment. Cell is
// int8_t..int64_t; the symbol channel chose it so that (n + m) x the largest score magnitude fits,
// which keeps every real value within +-(max - 1): the minimum stands only for minus infinity.
#pragma once

#include "alignment/affine.hpp"
#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/path_fill.hpp"
#include "alignment/row_fill.hpp"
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

// The optimal score only, no direction bytes: vector strips for 8- to 32-bit cells, the row
// fill otherwise.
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
