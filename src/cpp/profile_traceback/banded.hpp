// The banded affine traceback, accepted only when it reaches the optimal score.
#pragma once

#include "alignment/fill.hpp"
#include "profile_traceback/driver.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace quendal_seqs::profile_traceback {

// Half-width v of the band |i - j| <= v: 32 up to 511 tokens, then a sixteenth of the longer
// side (at most 128), plus the length difference so that (n, m) is always inside.
inline std::uint64_t band_half_width(std::uint64_t n, std::uint64_t m) {
    const std::uint64_t longest = std::max(n, m);
    const std::uint64_t base = longest <= 511 ? 32 : std::min<std::uint64_t>(longest / 16, 128);
    return base + (n > m ? n - m : m - n);
}

// Cells outside the band are minus infinity, so an accepted band gives a best-scoring alignment
// that stays inside it; it need not be the full traceback's text. nullopt: declined. A local end
// is the first cell holding `expected`, sought as the band fills.
template <bool Local, class Cell>
std::optional<ProfileCigarResult> affine_banded_cigar(Codes query, Codes target,
                                                      const AlignmentScores<Cell>& sc,
                                                      std::int64_t expected) {
    namespace detail = backend_generic::detail;
    const std::uint64_t n = query.size(), m = target.size();
    if (Local && expected <= 0)
        return ProfileCigarResult{};
    const std::uint64_t v = band_half_width(n, m);
    if (v >= std::max(n, m))
        return std::nullopt;
    if (expected > std::numeric_limits<Cell>::max() || expected <= minus_infinity<Cell>)
        return std::nullopt; // no cell holds it
    const detail::SymmetricBand band{v};
    detail::DirectionBytes bytes;
    const detail::FillEnd<Cell> end = detail::fill<Local, true>(
        query, target, sc, band, bytes, detail::SeekEnd<Cell>{static_cast<Cell>(expected)});
    if (end.score != expected || !end.found)
        return std::nullopt;
    RunList runs = make_op_run_list();
    std::uint64_t i = end.row, j = end.column;
    const bool walked = walk_into_runs<Local>(
        query, target, i, j,
        [&](std::uint64_t r, std::uint64_t c) -> int {
            return band.holds(r, c) ? bytes(r, c) : -1;
        },
        runs);
    if (!walked)
        return std::nullopt;
    return ProfileCigarResult{cigar_from_runs(runs), end.score, i, end.row, j, end.column};
}

} // namespace quendal_seqs::profile_traceback
