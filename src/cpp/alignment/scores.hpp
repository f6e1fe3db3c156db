// The score struct of both gap models and the cell type of a kernel width: all that argument
// conversion and pair preparation need of the engine, with no recurrence.
#pragma once

#include <cstdint>
#include <type_traits>

namespace quendal_seqs::backend_generic {

// A gap of length L adds gap_open + (L - 1) x gap_extend; the linear model is the case
// gap_open == gap_extend.
template <class Cell>
struct AlignmentScores {
    Cell match, mismatch, gap_open, gap_extend;

    Cell substitution(bool equal) const { return equal ? match : mismatch; }
    bool linear() const { return gap_open == gap_extend; }
};

// The cells of a kernel width share the width of its tokens.
template <class Token>
using CellOf = std::make_signed_t<Token>;

// Scores narrowed to a kernel's cells keep their low bits; the score bound that chose the cell
// type makes this exact.
template <class Cell>
Cell narrow(std::int64_t v) {
    return static_cast<Cell>(v);
}

template <class Cell>
AlignmentScores<Cell> narrow_scores(const AlignmentScores<std::int64_t>& s) {
    return {narrow<Cell>(s.match), narrow<Cell>(s.mismatch), narrow<Cell>(s.gap_open),
            narrow<Cell>(s.gap_extend)};
}

} // namespace quendal_seqs::backend_generic
