// Alignment scores of both gap models (a gap of length L adds gap_open + (L - 1) x gap_extend):
// Gotoh's recurrence (alignment/gap_model.hpp) over one rolling row, in cells of any signed width
// the score bound allows, and the one dispatch over every score kernel.
#pragma once

#include "alignment/differences.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/linear.hpp"
#include "alignment/row_fill.hpp"
#include "alignment/strip_fill.hpp"
#include "alignment/striped.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

// The 64-bit scores the pair routes take, and the names the full-matrix tracebacks use.
using AffineScores = AlignmentScores<std::int64_t>;
inline constexpr std::int64_t affine_minus_infinity = minus_infinity<std::int64_t>;
inline std::int64_t affine_add(std::int64_t x, std::int64_t y) { return extend(x, y); }

namespace detail {

// The score rows of the row fill (row_fill.hpp).
template <bool Local, class Token, class Cell>
std::int64_t affine_score_rows(std::span<const Token> query, std::span<const Token> target,
                               const AlignmentScores<Cell>& s) {
    const std::size_t n = query.size(), m = target.size();
    const DiagonalBand all = DiagonalBand::all(n, m);
    RowState<true, Cell> rows(m);
    start_rows<Local>(rows, all, s);
    NoBytes none;
    ScoredCell<Cell> end;
    fill_rows<Local, true, false>(query, target, s, all, 0, n, rows, none, end);
    return Local ? end.score : rows.h[m];
}

// The kernel of a cell width (chosen from the pair's score bound), fastest first (`make bench`):
// global pairs whose differences fit bytes take the difference recurrences at any length; the
// striped kernels take gap scores <= 0 and bounds within their lanes (see StripedQuery::score);
// the linear anti-diagonal strips, then the scalar rows, the rest.
template <bool Local, class Cell, class Token>
std::int64_t alignment_score(std::span<const Token> query, std::span<const Token> target,
                             const AlignmentScores<std::int64_t>& s,
                             [[maybe_unused]] QueryCache* cache) {
#if defined(__SSE2__)
    if constexpr (!Local)
        if (differences_fit(s))
            if (const auto score = global_score_differences(query, target, s))
                return *score;
    {
        QueryCache own;
        if (const StripedQuery* profile = (cache ? *cache : own).get(query, s))
            if (const auto score = profile->score<Local>(target, sizeof(Cell) <= 2))
                return *score;
    }
#endif
    const AlignmentScores<Cell> c = narrow_scores<Cell>(s);
#if defined(__SSE2__)
    if constexpr (strips_take<Cell> && sizeof(Token) <= sizeof(Cell))
        if (s.linear())
            return strip_score<Local, false>(query, target, c);
#endif
    if (s.linear())
        return linear_score_rows<Local>(query, target, c.match, c.mismatch, c.gap_open);
    return affine_score_rows<Local>(query, target, c);
}

} // namespace detail

// Cell defaults to the 64-bit rows, for callers that hold no width. A cache shared by the
// calls of one query and one set of scores builds the query's profile once.
template <class Cell = std::int64_t, class Token>
std::int64_t smith_waterman_score(std::span<const Token> query, std::span<const Token> target,
                                  const AlignmentScores<std::int64_t>& s,
                                  QueryCache* cache = nullptr) {
    return detail::alignment_score<true, Cell>(query, target, s, cache);
}

template <class Cell = std::int64_t, class Token>
std::int64_t needleman_wunsch_score(std::span<const Token> query, std::span<const Token> target,
                                    const AlignmentScores<std::int64_t>& s,
                                    QueryCache* cache = nullptr) {
    return detail::alignment_score<false, Cell>(query, target, s, cache);
}

// The names the CIGAR routes call.
template <class Cell = std::int64_t, class Token>
std::int64_t smith_waterman_affine_score(std::span<const Token> query,
                                         std::span<const Token> target, const AffineScores& s,
                                         QueryCache* cache = nullptr) {
    return smith_waterman_score<Cell>(query, target, s, cache);
}

template <class Cell = std::int64_t, class Token>
std::int64_t needleman_wunsch_affine_score(std::span<const Token> query,
                                           std::span<const Token> target, const AffineScores& s,
                                           QueryCache* cache = nullptr) {
    return needleman_wunsch_score<Cell>(query, target, s, cache);
}

} // namespace quendal_seqs::backend_generic
