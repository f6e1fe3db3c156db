// The full-matrix traceback of either gap model over symbol codes: the path functions' matrix
// (alignment/path_fill.hpp) and the one walk from its end cell, local (the first maximum in
// row-major order) or global ((n, m)).
#pragma once

#include "alignment/path_fill.hpp"
#include "profile_traceback/driver.hpp"

#include <cstdint>

namespace quendal_seqs::profile_traceback {

template <bool Local, bool Affine, class Cell>
ProfileCigarResult full_cigar(Codes query, Codes target, const AlignmentScores<Cell>& sc) {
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
    const auto matrix = backend_generic::detail::path_fill<Local, Affine>(query, target, sc);
    result.score = matrix.score;
    i = matrix.end_i;
    j = matrix.end_j;
    walk(matrix);
    return result;
}

} // namespace quendal_seqs::profile_traceback
