// The recurrence core shared by every alignment kernel: the scores, minus infinity, the borders
// and the cell rule of the two gap models, templated on the cell type. A gap of length L adds
// gap_open + (L - 1) x gap_extend; the linear model is the case gap_open == gap_extend, whose
// cell needs no gap states. Rows stand for query prefixes, columns for target prefixes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quendal_seqs::backend_generic {

template <class Cell>
struct AlignmentScores {
    Cell match, mismatch, gap_open, gap_extend;

    Cell substitution(bool equal) const { return equal ? match : mismatch; }
    bool linear() const { return gap_open == gap_extend; }
};

// Scores narrowed to a kernel's cells keep their low bits; the score bound that chose the cell
// type makes this exact.
template <class Cell>
AlignmentScores<Cell> narrow_scores(const AlignmentScores<std::int64_t>& s) {
    return {static_cast<Cell>(s.match), static_cast<Cell>(s.mismatch),
            static_cast<Cell>(s.gap_open), static_cast<Cell>(s.gap_extend)};
}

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

// Linear model: H(i, j) = max(H(i-1, j-1) + s(i, j), H(i-1, j) + gap, H(i, j-1) + gap), floored
// at 0 when Local. No minus infinity appears, so the sums are plain.
template <bool Local, class Cell>
Cell linear_cell(Cell diag, Cell up, Cell left, Cell s, Cell gap) {
    Cell h = std::max(static_cast<Cell>(up + gap), static_cast<Cell>(diag + s));
    if constexpr (Local)
        h = std::max(h, Cell{0});
    return std::max(h, static_cast<Cell>(left + gap));
}

// Affine model (Gotoh): Vert ends with query token i-1 against a gap ("D"), Horz with target
// token j-1 against a gap ("I").
//   Vert(i, j) = max(H(i-1, j) + open, Vert(i-1, j) + extend)
//   Horz(i, j) = max(H(i, j-1) + open, Horz(i, j-1) + extend)
//   H(i, j)    = max(H(i-1, j-1) + s(i, j), Vert(i, j), Horz(i, j)), floored at 0 when Local.
// H is real everywhere, so only the gap states need the guarded sum.
// In: vert = Vert(i-1, j), horz = Horz(i, j-1). Out: both of cell (i, j); returns H(i, j).
template <bool Local, class Cell>
Cell affine_cell(Cell diag, Cell up, Cell left, Cell s, const AlignmentScores<Cell>& sc, Cell& vert,
                 Cell& horz) {
    vert = std::max(static_cast<Cell>(up + sc.gap_open), extend(vert, sc.gap_extend));
    horz = std::max(static_cast<Cell>(left + sc.gap_open), extend(horz, sc.gap_extend));
    Cell h = static_cast<Cell>(diag + s);
    if constexpr (Local)
        h = std::max(h, Cell{0});
    return std::max({h, vert, horz});
}

} // namespace quendal_seqs::backend_generic
