// The checkpointed traceback of either gap model: a forward pass saves the H (and, affine, Vert)
// rows every K rows; the walk recomputes one block of at most K rows with direction bytes from the
// checkpoint above it, walks through it and moves on to the block above. Same fill, end cell and
// walk as the full traceback, hence the same text, in memory of about 2 (n / K) (m + 1) cells plus
// K (m + 1) bytes.
#pragma once

#include "alignment/fill.hpp"
#include "profile_traceback/driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quendal_seqs::profile_traceback {

// The least K: one block's direction bytes within 65,536 while m + 1 <= 4096; between 16 and 128.
inline std::uint64_t minimum_checkpoint_interval(std::uint64_t m) {
    return std::clamp<std::uint64_t>(65536 / (m + 1), 16, 128);
}

// The smallest k with k * k >= x.
inline std::uint64_t ceil_sqrt(std::uint64_t x) {
    auto k = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(x)));
    while (k * k > x)
        --k;
    while (k * k < x)
        ++k;
    return k;
}

// The store holds 2 (n / K + 1) rows of m + 1 cells and one block of K (m + 1) bytes, least near
// K = sqrt(2 (n + 1) cell_bytes), which keeps it about O(n sqrt(n)) when n and m grow together.
// The text does not depend on K, and each block is recomputed once whatever its height.
inline std::uint64_t checkpoint_interval(std::uint64_t n, std::uint64_t m,
                                         std::uint64_t cell_bytes) {
    return std::max(minimum_checkpoint_interval(m), ceil_sqrt(2 * cell_bytes * (n + 1)));
}

// interval: K, 0 for checkpoint_interval's. The result is the full traceback's, text, score and
// ranges.
template <bool Local, bool Affine = true, class Cell>
ProfileCigarResult checkpointed_result(Codes query, Codes target, const AlignmentScores<Cell>& sc,
                                       std::uint64_t interval = 0) {
    const std::uint64_t n = query.size(), m = target.size();
    if (n == 0 || m == 0) {
        if (Local)
            return {};
        // Only borders: one gap.
        RunList runs = make_op_run_list();
        std::uint64_t i = n, j = m;
        walk_into_runs<false>(
            query, target, i, j, [](std::uint64_t, std::uint64_t) { return dir_stop; }, runs);
        return {cigar_from_runs(runs), n + m == 0 ? 0 : border<false>(n + m, sc), 0, n, 0, m};
    }
    const std::uint64_t K = interval != 0 ? interval : checkpoint_interval(n, m, sizeof(Cell));
    backend_generic::detail::CheckpointedFill<Local, Affine, std::uint8_t, Cell> fill(query, target,
                                                                                      sc, K);
    const backend_generic::detail::FillEnd<Cell> end = fill.forward();
    if (Local && end.score <= 0)
        return {};
    RunList runs = make_op_run_list();
    std::uint64_t i = end.row, j = end.column;
    walk_into_runs<Local>(query, target, i, j, fill, runs);
    return {cigar_from_runs(runs), end.score, i, end.row, j, end.column};
}

} // namespace quendal_seqs::profile_traceback
