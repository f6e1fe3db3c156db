// Alignment scores of both gap models (a gap of length L adds gap_open + (L - 1) x gap_extend): the
// one score entry over every score kernel, in cells of any signed width the score bound allows.
#pragma once

#include "alignment/differences.hpp"
#include "alignment/fill.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/linear.hpp"
#include "alignment/row_fill.hpp"
#include "alignment/strip_fill.hpp"
#include "alignment/striped.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

namespace detail {

// The rows of the row fill: the linear sweep (linear.hpp) for linear gaps.
template <bool Local, bool Affine, class Token, class Cell>
std::int64_t score_rows(std::span<const Token> query, std::span<const Token> target,
                        const AlignmentScores<Cell>& c) {
    if constexpr (!Affine) {
        return linear_score_rows<Local>(query, target, c.match, c.mismatch, c.gap_open);
    } else {
        const std::size_t n = query.size(), m = target.size();
        const DiagonalBand all = DiagonalBand::all(n, m);
        RowState<true, Cell> rows(m);
        start_rows<Local>(rows, all, c);
        NoBytes none;
        ScoredCell<Cell> best;
        fill_rows<Local, true, false>(query, target, c, all, 0, n, rows, none, best);
        return Local ? best.score : rows.h[m];
    }
}

} // namespace detail

// An optimal score and the cell where it ends: (n, m) when global; when Local and sought, the first
// maximum in row-major order, or (0, 0) with a score of 0 when no cell rises above 0; (0, 0) when
// Local and not sought.
struct ScoreEnd {
    std::int64_t score = 0;
    std::uint64_t row = 0, column = 0;
};

// The one score entry of both gap models, for the score functions and the CIGAR drivers alike:
// the kernel of the scores' cell type (chosen from the pair's score bound, which every value then
// fits), fastest first (`make bench`). Global pairs whose differences fit bytes take the
// difference recurrences at any length; the striped kernels take gap scores <= 0 and bounds
// within their lanes (see StripedQuery::score); the anti-diagonal strips the cells of the lane
// layer; the scalar rows the rest. A pair the striped kernel takes stays there to its last
// column: no rule seen early in a pair tells which of it and the strips is faster on the rest
// (its lazy loop comes and goes in bursts along the pair), and a choice that sometimes loses is
// worse than none. Only the fills find a local end cell: with FindEnd a local score runs the
// fill entry (fill.hpp: strips, else rows); a global one ends at (n, m) whatever the kernel. A
// cache shared by the calls of one query and one set of scores builds the query's profile once.
template <bool Local, bool Affine, bool FindEnd = false, class Token, class Cell>
ScoreEnd score(std::span<const Token> query, std::span<const Token> target,
               const AlignmentScores<Cell>& c, [[maybe_unused]] QueryCache* cache = nullptr) {
    const std::uint64_t n = query.size(), m = target.size();
    // Narrowed from these, so widening is exact.
    const AlignmentScores<std::int64_t> s{c.match, c.mismatch, c.gap_open, c.gap_extend};
    if (n == 0 || m == 0)
        return Local ? ScoreEnd{} : ScoreEnd{border<false>(n + m, s), n, m};
    if constexpr (Local && FindEnd) {
        detail::NoBytes none;
        const auto end = detail::fill<true, Affine>(query, target, c, detail::AllColumns{}, none,
                                                    detail::FindEnd{});
        return {end.score, end.row, end.column};
    } else {
#if defined(__SSE2__)
        if constexpr (!Local)
            if (differences_fit(s))
                if (const auto score = global_score_differences(query, target, s))
                    return {*score, n, m};
        QueryCache own;
        if (const StripedQuery* profile = (cache ? *cache : own).get(query, s))
            if (const auto score = profile->score<Local>(target, sizeof(Cell) <= 2))
                return {*score, Local ? 0 : n, Local ? 0 : m};
        if constexpr (detail::strips_take<Cell> && sizeof(Token) <= sizeof(Cell))
            return {detail::strip_score<Local, Affine>(query, target, c), Local ? 0 : n,
                    Local ? 0 : m};
#endif
        return {detail::score_rows<Local, Affine>(query, target, c), Local ? 0 : n, Local ? 0 : m};
    }
}

// The score functions' names: Cell defaults to the 64-bit rows, for callers that hold no width.
template <class Cell = std::int64_t, class Token>
std::int64_t smith_waterman_score(std::span<const Token> query, std::span<const Token> target,
                                  const AlignmentScores<std::int64_t>& s,
                                  QueryCache* cache = nullptr) {
    const AlignmentScores<Cell> c = narrow_scores<Cell>(s);
    return s.linear() ? score<true, false>(query, target, c, cache).score
                      : score<true, true>(query, target, c, cache).score;
}

template <class Cell = std::int64_t, class Token>
std::int64_t needleman_wunsch_score(std::span<const Token> query, std::span<const Token> target,
                                    const AlignmentScores<std::int64_t>& s,
                                    QueryCache* cache = nullptr) {
    const AlignmentScores<Cell> c = narrow_scores<Cell>(s);
    return s.linear() ? score<false, false>(query, target, c, cache).score
                      : score<false, true>(query, target, c, cache).score;
}

} // namespace quendal_seqs::backend_generic
