// The full-matrix traceback of either gap model over symbol codes: a driver over the engine's fill
// and walk, for local (Local = true) and global alignment.
#pragma once

#include "alignment/path_fill.hpp"
#include "alignment/score.hpp"
#include "alignment/strip_fill.hpp"
#include "profile_traceback/driver.hpp"

#include <cstdint>

namespace quendal_seqs::profile_traceback {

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

} // namespace quendal_seqs::profile_traceback
