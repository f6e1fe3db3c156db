// The recurrence core shared by every alignment kernel: minus infinity, the borders and the cell
// rule of the two gap models over scores.hpp's scores, templated on the cell type. A gap of length
// L adds gap_open + (L - 1) x gap_extend; the linear model is the case gap_open == gap_extend,
// whose cell needs no gap states. Rows stand for query prefixes, columns for target prefixes.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/scores.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quendal_seqs::backend_generic {

// Minus infinity of a cell type: its minimum. The score bound keeps every real total within
// +-(max - 1), so the minimum is never a total; it is recognised by equality (compared, never
// extended): every sum that may meet it goes through extend.
template <class Cell>
inline constexpr Cell minus_infinity = std::numeric_limits<Cell>::min();

template <class Cell>
Cell extend(Cell base, Cell score) {
    return base == minus_infinity<Cell> ? base : static_cast<Cell>(base + score);
}

// H(0, k) and H(k, 0): 0 when Local, else a gap of k tokens. The gap states are minus infinity
// on the borders: Vert on row 0, Horz on column 0.
template <bool Local, class Cell>
Cell border(std::uint64_t k, const AlignmentScores<Cell>& s) {
    if (Local || k == 0)
        return Cell{0};
    return static_cast<Cell>(s.gap_open + static_cast<Cell>(k - 1) * s.gap_extend);
}

// A local alignment ends at the first maximum in row-major order: cells offered in that order,
// one replaces the best only when strictly greater. All zero while no cell rises above 0.
template <class Cell>
struct ScoredCell {
    Cell score = 0;
    std::uint64_t row = 0, column = 0;

    void offer(Cell value, std::uint64_t i, std::uint64_t j) {
        if (value > score)
            *this = {value, i, j};
    }
};

// Affine model (Gotoh): Vert ends with query token i-1 against a gap ("D"), Horz with target
// token j-1 against a gap ("I").
//   Vert(i, j) = max(H(i-1, j) + open, Vert(i-1, j) + extend)
//   Horz(i, j) = max(H(i, j-1) + open, Horz(i, j-1) + extend)
//   H(i, j)    = max(H(i-1, j-1) + s(i, j), Vert(i, j), Horz(i, j)), floored at 0 when Local.
// H is real everywhere, so only the gap states need the guarded sum.
namespace detail {

// The cell rule in the three steps every scalar fill runs, in this order (a row fill, row_fill.hpp,
// runs the first two along a row before the chain of the third). Ties go to the diagonal, then
// Vert, then Horz: a later candidate wins only when strictly greater; a local H <= 0 is 0 with the
// stop code (directions.hpp). The floor joins before Horz: a Horz that beats it beats every
// candidate <= 0 as well, so the value and the code are those of flooring last.

// A gap state from the H it opens from and the state it extends, into `state`; whether it came
// by extension (a tie, two minus infinities included, counts as extension). H is real, so its sum
// is plain. Linear: the state is H + gap, never extended.
template <bool Affine, class Cell>
bool gap_state(Cell h, Cell extended_from, const AlignmentScores<Cell>& sc, Cell& state) {
    const Cell open = static_cast<Cell>(h + sc.gap_open);
    if constexpr (Affine) {
        const Cell ext = extend(extended_from, sc.gap_extend);
        const bool extends = ext >= open;
        state = extends ? ext : open;
        return extends;
    } else {
        state = open;
        return false;
    }
}

// H from the diagonal candidate and Vert, floored when Local; `code` names the winner. Selects,
// not branches: on real sequences the winner is unpredictable.
template <bool Local, class Cell>
Cell h_from_diagonal_vert(Cell diag, Cell vert, std::uint8_t& code) {
    const bool up = vert > diag;
    Cell h = up ? vert : diag;
    code = up ? dir_vertical : dir_diagonal;
    if constexpr (Local) {
        const bool stop = h <= 0;
        h = stop ? Cell{0} : h;
        code = stop ? dir_stop : code;
    }
    return h;
}

// Horz joins H last; the horizontal code OR any other is the horizontal code.
template <class Cell>
Cell h_with_horz(Cell h, Cell horz, std::uint8_t& code) {
    const bool left = horz > h;
    code = static_cast<std::uint8_t>(code | (left ? dir_horizontal : 0));
    return left ? horz : h;
}

} // namespace detail

// Linear model: H(i, j) = max(H(i-1, j-1) + s(i, j), H(i-1, j) + gap, H(i, j-1) + gap), floored
// at 0 when Local. No minus infinity appears, so the sums are plain.
template <bool Local, class Cell>
Cell linear_cell(Cell diag, Cell up, Cell left, Cell s, Cell gap) {
    const AlignmentScores<Cell> sc{0, 0, gap, gap};
    Cell vert, horz;
    std::uint8_t code;
    detail::gap_state<false>(up, Cell{0}, sc, vert);
    detail::gap_state<false>(left, Cell{0}, sc, horz);
    return detail::h_with_horz(
        detail::h_from_diagonal_vert<Local>(static_cast<Cell>(diag + s), vert, code), horz, code);
}

} // namespace quendal_seqs::backend_generic
