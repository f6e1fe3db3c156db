// Linear-gap alignment scores (a gap of length L adds L x gap): Smith-Waterman (local) and
// Needleman-Wunsch (global) over one rolling row. Cell is the signed type of the kernel width;
// the caller chose it from the score bound, so no sum formed here leaves Cell's range.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

namespace detail {

template <class Cell>
Cell cell_add(Cell a, Cell b) {
    return static_cast<Cell>(a + b);
}

// H(i, j) = max(H(i-1, j) + gap, H(i-1, j-1) + s(i, j), H(i, j-1) + gap), floored at 0 when
// Local; row 0 and column 0 are 0 (Local) or j x gap and i x gap (global).
template <bool Local, class Token, class Cell>
std::int64_t linear_score(std::span<const Token> query, std::span<const Token> target, Cell match,
                          Cell mismatch, Cell gap) {
    const std::size_t m = target.size();
    std::vector<Cell> row(m + 1, 0);
    if constexpr (!Local)
        for (std::size_t j = 1; j <= m; ++j)
            row[j] = cell_add(row[j - 1], gap);
    const Token* t = target.data();
    Cell* H = row.data();
    Cell best = 0;
    for (const Token a : query) {
        // on entry: H[j] = H(i-1, j); diag = H(i-1, j-1); left = H(i, j-1)
        Cell diag = H[0];
        Cell left = Local ? Cell{0} : cell_add(H[0], gap);
        H[0] = left;
        for (std::size_t j = 1; j <= m; ++j) {
            const Cell up = H[j];
            Cell h = std::max(cell_add(up, gap), cell_add(diag, a == t[j - 1] ? match : mismatch));
            if constexpr (Local)
                h = std::max(h, Cell{0});
            // The row's serial chain is left -> h: keep it to one add and one max.
            h = std::max(h, cell_add(left, gap));
            diag = up;
            H[j] = h;
            left = h;
            if constexpr (Local)
                best = std::max(best, h);
        }
    }
    return Local ? best : H[m];
}

} // namespace detail

template <class Token, class Cell>
std::int64_t smith_waterman_linear_score(std::span<const Token> query,
                                         std::span<const Token> target, Cell match, Cell mismatch,
                                         Cell gap) {
    return detail::linear_score<true>(query, target, match, mismatch, gap);
}

template <class Token, class Cell>
std::int64_t needleman_wunsch_linear_score(std::span<const Token> query,
                                           std::span<const Token> target, Cell match, Cell mismatch,
                                           Cell gap) {
    return detail::linear_score<false>(query, target, match, mismatch, gap);
}

} // namespace quendal_seqs::backend_generic
