// Linear-gap alignment scores (a gap of length L adds L x gap): Smith-Waterman (local) and
// Needleman-Wunsch (global) over one rolling row (the strips are strip_fill.hpp's). Cell is the
// signed type of the kernel width; the caller chose it from the score bound, so no sum formed here
// leaves Cell's range.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/sse_cells.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace quendal_seqs::backend_generic {

namespace detail {

template <class Cell>
Cell cell_add(Cell a, Cell b) {
    return static_cast<Cell>(a + b);
}

// Kept beside the row fill (row_fill.hpp) for speed: on a DNA pair of 1,500 in 64-bit cells the
// fill's global score rows took 1.3x this sweep's time (local 1.03x).
// Rows first..first+R-1 in one sweep over the columns. Each cell depends on the one above it,
// computed just before in the same column, and on its left neighbour: the R rows advance as a
// skewed wavefront, so R dependency chains run side by side instead of one per row, and the
// row buffer is read and written once per R rows.
// on entry: H[j] = H(first-1, j), H[0] included; best = the best cell of the rows above.
template <std::size_t R, bool Local, class Token, class Cell>
void linear_rows(const Token* a, std::span<const Token> target, Cell* H, Cell match, Cell mismatch,
                 Cell gap, Cell& best) {
    const Token* t = target.data();
    // diag[r] = H(first+r-1, j-1), left[r] = H(first+r, j-1), starting at the border column.
    Cell diag[R], left[R], row_best[R] = {};
    Cell border = H[0];
    for (std::size_t r = 0; r < R; ++r) {
        diag[r] = border;
        border = Local ? Cell{0} : cell_add(border, gap);
        left[r] = border;
    }
    H[0] = border;
    for (std::size_t j = 1, m = target.size(); j <= m; ++j) {
        const Token b = t[j - 1];
        Cell up = H[j];
        for (std::size_t r = 0; r < R; ++r) {
            const Cell h =
                linear_cell<Local>(diag[r], up, left[r], a[r] == b ? match : mismatch, gap);
            diag[r] = up;
            left[r] = h;
            up = h;
            if constexpr (Local)
                row_best[r] = std::max(row_best[r], h);
        }
        H[j] = up;
    }
    for (std::size_t r = 0; r < R; ++r)
        best = std::max(best, row_best[r]);
}

template <bool Local, class Token, class Cell>
std::int64_t linear_score_rows(std::span<const Token> query, std::span<const Token> target,
                               Cell match, Cell mismatch, Cell gap) {
    constexpr std::size_t block = 4;
    const std::size_t n = query.size(), m = target.size();
    std::vector<Cell> row(m + 1, 0);
    if constexpr (!Local)
        for (std::size_t j = 1; j <= m; ++j)
            row[j] = cell_add(row[j - 1], gap);
    Cell best = 0;
    std::size_t i = 0;
    for (; i + block <= n; i += block)
        linear_rows<block, Local>(query.data() + i, target, row.data(), match, mismatch, gap, best);
    for (; i < n; ++i)
        linear_rows<1, Local>(query.data() + i, target, row.data(), match, mismatch, gap, best);
    return Local ? best : row[m];
}

} // namespace detail

} // namespace quendal_seqs::backend_generic
