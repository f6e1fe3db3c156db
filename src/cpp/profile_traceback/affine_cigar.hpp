// The affine CIGAR's route choice: the score pass unless the optimal score is known, then the band,
// and the full or the checkpointed traceback where the band is declined.
#pragma once

#include "alignment/score.hpp"
#include "profile_traceback/banded.hpp"
#include "profile_traceback/checkpoint.hpp"
#include "profile_traceback/full.hpp"

#include <cstdint>

namespace quendal_seqs::profile_traceback {

// Past this many cells a declined band falls to the checkpointed traceback, which gives the full
// traceback's result in O(n sqrt(n)) memory for one more pass over the rows: a full matrix of
// 2^24 direction bytes already costs more in page faults than that pass.
inline constexpr std::uint64_t full_traceback_cells = std::uint64_t{1} << 24;

// Score pass unless the optimal score is known, then the band, then the full or checkpointed
// traceback.
template <bool Local, class Cell>
ProfileCigarResult affine_profile_cigar(Codes query, Codes target, const AlignmentScores<Cell>& sc,
                                        std::int64_t expected, bool known,
                                        std::uint64_t full_cells = full_traceback_cells) {
    if (!known)
        expected = backend_generic::score<Local, true>(query, target, sc).score;
    if (auto banded = affine_banded_cigar<Local>(query, target, sc, expected))
        return std::move(*banded);
    // The product cannot overflow: each side's bytes are in memory.
    if ((query.size() + 1) * (target.size() + 1) > full_cells)
        return checkpointed_result<Local>(query, target, sc);
    return full_cigar<Local, true>(query, target, sc);
}

} // namespace quendal_seqs::profile_traceback
