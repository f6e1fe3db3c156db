// Linear-gap alignment scores (a gap of length L adds L x gap): Smith-Waterman (local) and
// Needleman-Wunsch (global) over one rolling row and over anti-diagonal strips. Cell is the signed
// type of the kernel width; the caller chose it from the score bound, so no sum formed here leaves
// Cell's range.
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

#if defined(__SSE2__)
struct no_strip_hook {
    bool operator()(std::size_t, const auto&, __m128i&) const { return true; }
};

// Rows first+1..first+rows (query tokens q[0..rows-1], rows <= lanes) as one vector that moves
// along the anti-diagonals of the strip: at step t, lane r holds H(first+1+r, t-r). A lane needs
// itself and the lane above it at the previous step (left and up) and the lane above it two
// steps back (diagonal), so each step costs a dozen vector operations on a 5-operation chain for
// `lanes` cells, and the bottom lane is written back to the row. Steps where a lane lies outside
// columns 1..m (the first and last lanes-1 steps, and every step of a strip with fewer rows) put
// the column-0 value in that lane instead: exact at column 0; past column m or below the strip no
// kept cell reads the lane, and the local kernel's value there, 0, leaves the best unchanged.
// on entry: H[j] = H(first, j) in lane form for j = 0..m, and H[m+1..m+lanes-1] are readable;
// rev[lanes+k] = target[m-1-k] for k < m, with lanes readable cells on each side;
// best = the best cell (lane form) of the rows above, in some lane, kept when Track (always when
// Local; a global strip's outside lanes hold column-0 values). With Directions, the byte naming
// the winner of each cell (ties: diagonal, up, left; a local value <= 0 is 0, byte 0) goes to
// dirs[(t-1) x lanes + r]; bytes of lanes outside the strip are left unspecified.
template <bool Local, bool Track = Local, bool Directions = false, class Token, class Cell>
void linear_strip(const Token* q, std::size_t rows, const typename SseCells<Cell>::Token* rev,
                  std::size_t m, Cell* H, Cell match, Cell mismatch, Cell gap, __m128i& best,
                  std::uint8_t* dirs [[maybe_unused]] = nullptr) {
    using V = SseCells<Cell>;
    constexpr std::size_t L = V::lanes;
    typename V::Token query_lanes[L] = {};
    std::copy(q, q + rows, query_lanes);
    const __m128i query = V::load(query_lanes);
    Cell column0_lanes[L]; // lane r: H(first+1+r, 0)
    const Cell corner = H[0];
    Cell border = corner;
    for (std::size_t r = 0; r < L; ++r) {
        border = Local ? border : cell_add(border, gap);
        column0_lanes[r] = border;
    }
    H[0] = column0_lanes[rows - 1];
    const __m128i column0 = V::load(column0_lanes);
    const __m128i vgap = V::splat(gap), vmismatch = V::splat(mismatch),
                  vdelta = V::splat(static_cast<Cell>(match - mismatch)),
                  zero [[maybe_unused]] = V::splat(V::to_lane(0));
    // cur = the cells of step t-1; diag = the up neighbours of step t-1, the diagonal ones of t.
    __m128i cur = column0, diag = V::shift_in(column0, corner);
    const auto step = [&](auto masked, std::size_t t) {
        const __m128i up = V::shift_in(cur, H[t]);
        const __m128i same = V::equal(query, V::load(rev + L + m - t));
        __m128i h = V::add(diag, V::add(vmismatch, _mm_and_si128(same, vdelta)));
        if constexpr (Directions) {
            const __m128i up_gap = V::add(up, vgap), left_gap = V::add(cur, vgap);
            const __m128i up_wins = V::greater(up_gap, h);
            h = V::max(h, up_gap);
            const __m128i left_wins = V::greater(left_gap, h);
            h = V::max(h, left_gap);
            __m128i code =
                V::select(left_wins, V::splat(dir_horizontal),
                          V::select(up_wins, V::splat(dir_vertical), V::splat(dir_diagonal)));
            if constexpr (Local) {
                const __m128i positive = V::greater(h, zero);
                h = V::select(positive, h, zero);
                code = _mm_and_si128(positive, code);
            }
            V::store_bytes(dirs + (t - 1) * L, code);
        } else {
            if constexpr (Local)
                h = V::max(h, zero);
            // max(up, left) + gap = max(up + gap, left + gap): one add off the chain.
            h = V::max(h, V::add(V::max(up, cur), vgap));
        }
        if constexpr (decltype(masked)::value) {
            const __m128i inside = V::lanes_between(t > m ? t - m : 0, std::min(t, rows));
            h = V::select(inside, h, column0);
            if (t >= rows && t - rows < m)
                H[t - rows + 1] = V::lane(h, rows - 1);
        } else {
            H[t - L + 1] = V::last(h);
        }
        if constexpr (Track)
            best = V::max(best, h);
        diag = up;
        cur = h;
    };
    // on entry to each step: cur and diag are those of step t-1, and H[1..t-rows] already hold
    // the strip's bottom row.
    for_each_strip_step<L>(rows, m, step);
}

// The strips over the whole query: row ends as H(n, 0..m) in lane form (m + lanes cells, the
// tail scratch); returns the best cell (lane form) in some lane. target(k) = target token k,
// 1-based, so that callers with a reversed view need no copy. between(i, row, best) runs before
// the strip of rows i+1.. and once after the last (i = n), where row = H(i, 0..m); the strips
// stop when it returns false. With Directions, strip s writes its bytes from
// dirs + s x (m + lanes - 1) x lanes on (see linear_strip).
template <bool Local, bool Track = Local, bool Directions = false, class Token, class Cell,
          class Target, class Between>
__m128i linear_strips(std::span<const Token> query, std::size_t m, Target&& target, Cell match,
                      Cell mismatch, Cell gap, std::vector<Cell>& row, Between&& between,
                      std::uint8_t* dirs = nullptr) {
    using V = SseCells<Cell>;
    constexpr std::size_t L = V::lanes;
    const std::size_t n = query.size();
    row.assign(m + L, V::to_lane(0));
    if constexpr (!Local)
        for (std::size_t j = 1; j <= m; ++j)
            row[j] = cell_add(row[j - 1], gap);
    std::vector<typename V::Token> rev(m + 2 * L, 0);
    for (std::size_t k = 0; k < m; ++k)
        rev[L + k] = static_cast<typename V::Token>(target(m - k));
    __m128i best = V::splat(V::to_lane(0));
    // on entry: row = H(i, 0..m) in lane form; best as linear_strip takes it.
    for (std::size_t i = 0; i < n; i += L) {
        if (!between(i, std::as_const(row), best))
            return best;
        linear_strip<Local, Track, Directions>(query.data() + i, std::min(L, n - i), rev.data(), m,
                                               row.data(), match, mismatch, gap, best,
                                               Directions ? dirs + i * (m + L - 1) : nullptr);
    }
    between(n, std::as_const(row), best);
    return best;
}

template <bool Local, class Token, class Cell>
std::int64_t linear_score_strips(std::span<const Token> query, std::span<const Token> target,
                                 Cell match, Cell mismatch, Cell gap) {
    using V = SseCells<Cell>;
    std::vector<Cell> row;
    const __m128i best = linear_strips<Local>(
        query, target.size(), [&](std::size_t k) { return target[k - 1]; }, match, mismatch, gap,
        row, no_strip_hook{});
    if constexpr (!Local)
        return V::from_lane(row[target.size()]);
    return V::largest(best); // best starts at 0
}
#endif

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
