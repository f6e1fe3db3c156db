// The full matrix of the path functions and the full-matrix CIGARs: one direction byte per inner
// cell (directions.hpp) through the one fill entry (fill.hpp), the scores only in rolling rows.
// Query prefixes are rows, target prefixes columns. Cell is the signed type of the kernel width:
// the score bound ((n + m) x the largest score magnitude) fits it, so every real value lies within
// +-(max - 1) and the minimum is free to stand for minus infinity, which is never extended.
#pragma once

#include "alignment/fill.hpp"
#include "alignment/gap_model.hpp"

#include <cstdint>
#include <span>

namespace quendal_seqs::backend_generic::detail {

// A filled matrix: its bytes, the end cell of the alignment and its score. A local fill whose
// best is 0 leaves the end cell at (0, 0).
struct DirectionMatrix {
    DirectionBytes bytes;
    std::uint64_t end_i = 0, end_j = 0;
    std::int64_t score = 0;

    std::uint8_t operator()(std::uint64_t i, std::uint64_t j) const { return bytes(i, j); }
};

// The pair's matrix: a local fill ends at its first maximum, a global one at (n, m); both sides
// are non-empty.
template <bool Local, bool Affine, class Token, class Cell>
DirectionMatrix path_fill(std::span<const Token> query, std::span<const Token> target,
                          const AlignmentScores<Cell>& sc) {
    DirectionMatrix out;
    const FillEnd<Cell> end = fill<Local, Affine>(query, target, sc, AllColumns{}, out.bytes,
                                                  std::conditional_t<Local, FindEnd, NoEnd>{});
    out.score = end.score;
    out.end_i = end.row;
    out.end_j = end.column;
    return out;
}

// walk(matrix) on the filled matrix of the pair; both sides are non-empty.
template <bool Local, bool Affine, class Token, class Cell, class Walk>
decltype(auto) with_path_fill(std::span<const Token> query, std::span<const Token> target,
                              const AlignmentScores<Cell>& sc, Walk&& walk) {
    return walk(path_fill<Local, Affine>(query, target, sc));
}

} // namespace quendal_seqs::backend_generic::detail
