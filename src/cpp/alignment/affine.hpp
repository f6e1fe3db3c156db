// Affine-gap alignment scores (a gap of length L adds gap_open + (L - 1) x gap_extend): Gotoh's
// recurrence (alignment/gap_model.hpp) over one rolling row, in cells of any signed width the
// score bound allows. The SSE2 striped kernels (alignment/striped.hpp) serve 8/16-bit widths.
#pragma once

#include "alignment/gap_model.hpp"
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

// One rolling row of H and Vert; Horz and the H to the left run along the row.
template <bool Local, class Token, class Cell>
std::int64_t affine_score_rows(std::span<const Token> query, std::span<const Token> target,
                               const AlignmentScores<Cell>& s) {
    const std::size_t m = target.size();
    if (Local && (query.empty() || m == 0))
        return 0;
    std::vector<Cell> H(m + 1), V(m + 1, minus_infinity<Cell>);
    for (std::size_t j = 0; j <= m; ++j)
        H[j] = border<Local>(j, s);
    const Token* t = target.data();
    Cell best = 0;
    for (std::size_t i = 1; i <= query.size(); ++i) {
        const Token a = query[i - 1];
        // on entry: H[j] = H(i-1, j), V[j] = Vert(i-1, j)
        Cell diag = H[0];
        Cell left = H[0] = border<Local>(i, s);
        Cell horz = minus_infinity<Cell>;
        for (std::size_t j = 1; j <= m; ++j) {
            const Cell up = H[j];
            left = affine_cell<Local>(diag, up, left, s.substitution(a == t[j - 1]), s, V[j], horz);
            diag = up;
            H[j] = left;
            if constexpr (Local)
                best = std::max(best, left);
        }
    }
    return Local ? best : H[m];
}

// The kernel of a cell width (chosen from the pair's score bound): striped SSE2 for 8- and
// 16-bit cells, and for local pairs whose values fit 16 bits, when the gap scores allow it; the
// scalar rows otherwise.
template <bool Local, class Cell, class Token>
std::int64_t affine_score(std::span<const Token> query, std::span<const Token> target,
                          const AffineScores& s, [[maybe_unused]] QueryCache* cache) {
#if defined(__SSE2__)
    if (sizeof(Cell) <= 2 || (Local && StripedQuery::local_fits(query.size(), target.size(), s))) {
        QueryCache own;
        if (const StripedQuery* profile = (cache ? *cache : own).get(query, s))
            return profile->score<Local>(target);
    }
#endif
    return affine_score_rows<Local>(query, target, narrow_scores<Cell>(s));
}

} // namespace detail

// Cell defaults to the 64-bit rows, for callers that hold no width. A cache shared by the
// calls of one query and one set of scores builds the query's profile once.
template <class Cell = std::int64_t, class Token>
std::int64_t smith_waterman_affine_score(std::span<const Token> query,
                                         std::span<const Token> target, const AffineScores& s,
                                         QueryCache* cache = nullptr) {
    return detail::affine_score<true, Cell>(query, target, s, cache);
}

template <class Cell = std::int64_t, class Token>
std::int64_t needleman_wunsch_affine_score(std::span<const Token> query,
                                           std::span<const Token> target, const AffineScores& s,
                                           QueryCache* cache = nullptr) {
    return detail::affine_score<false, Cell>(query, target, s, cache);
}

} // namespace quendal_seqs::backend_generic
