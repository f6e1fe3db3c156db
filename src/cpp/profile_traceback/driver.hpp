// What every CIGAR driver takes from the engine and gives back: the symbol codes, the engine's
// names, the result and the walk into operation runs. Cell is int8_t..int64_t; the symbol channel
// chose it so that (n + m) x the largest score magnitude fits, which keeps every real value within
// +-(max - 1): the minimum stands only for minus infinity.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/row_fill.hpp"
#include "alignment/scores.hpp"
#include "alignment/walk.hpp"
#include "profile_traceback/runs.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace quendal_seqs::profile_traceback {

using Codes = std::span<const std::uint8_t>;

using backend_generic::AlignmentScores;
using backend_generic::border;
using backend_generic::minus_infinity;
using backend_generic::detail::DiagonalBand;
using backend_generic::detail::dir_stop;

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

} // namespace quendal_seqs::profile_traceback
