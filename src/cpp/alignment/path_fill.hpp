// Full-matrix fills for the alignment paths: one direction byte per inner cell (directions.hpp),
// the scores only in rolling rows. 8-, 16- and 32-bit cells run as the SSE2 strips
// (strip_fill.hpp, exact at 32 bits too: the width chooser admits 32-bit cells only for bounds
// <= 2^31 - 1), 64-bit ones (or a build without SSE2) as scalar rows. Query prefixes are rows,
// target prefixes columns. Cell is the signed type of the kernel width: the score bound
// ((n + m) x the largest score magnitude) fits it, so every real value lies within +-(max - 1) and
// the minimum is free to stand for minus infinity, which is never extended.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/row_fill.hpp"
#include "alignment/sse_cells.hpp"
#include "alignment/strip_fill.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace quendal_seqs::backend_generic::detail {

// Where the byte of inner cell (i, j), i, j >= 1, lives. Rows go in groups of L (the lanes of a
// strip); a group keeps its bytes by anti-diagonal step t = j + r, r = (i - 1) mod L, L bytes
// per step, one per lane, so that a strip step stores one vector. L = 1 is row-major.
template <std::size_t L>
struct DirectionLayout {
    std::size_t m = 0;
    std::size_t group_bytes() const { return (m + L - 1) * L; }
    std::size_t bytes(std::size_t n) const { return (n + L - 1) / L * group_bytes(); }
    std::size_t at(std::size_t i, std::size_t j) const {
        const std::size_t r = (i - 1) % L;
        return (i - 1) / L * group_bytes() + (j + r - 1) * L + r;
    }
};

// A filled matrix: its bytes, the end cell of the alignment and its score. A local fill whose
// best is 0 leaves the end cell at (0, 0).
template <std::size_t L>
struct DirectionMatrix {
    DirectionLayout<L> layout;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t end_i = 0, end_j = 0;
    std::int64_t score = 0;

    DirectionMatrix(std::size_t n, std::size_t m)
        : layout{m}, bytes(std::make_unique_for_overwrite<std::uint8_t[]>(layout.bytes(n))) {}
    std::uint8_t operator()(std::size_t i, std::size_t j) const { return bytes[layout.at(i, j)]; }
};

// Row-major bytes of a DirectionMatrix<1>, a store of the row fill.
struct RowMajorBytes {
    static constexpr bool keeps = true;
    std::uint8_t* bytes;
    std::size_t m;
    std::uint8_t* row(std::uint64_t i, std::uint64_t from, std::uint64_t) {
        return bytes + (i - 1) * m + (from - 1);
    }
    void done(std::uint64_t, std::uint64_t, std::uint64_t) {}
};

// Scalar rows, bytes row-major: a local fill ends at its first maximum, a global one at (n, m).
// Under SSE2 the cells up to 32 bits that come here are the linear-space recursion's windows,
// whose rows are short.
template <bool Local, bool Affine, class Token, class Cell>
DirectionMatrix<1> path_fill_rows(std::span<const Token> query, std::span<const Token> target,
                                  const AlignmentScores<Cell>& sc) {
    const std::size_t n = query.size(), m = target.size();
    DirectionMatrix<1> out(n, m);
    const DiagonalBand all = DiagonalBand::all(n, m);
    RowState<Affine, Cell> rows(m);
    start_rows<Local>(rows, all, sc);
    RowMajorBytes store{out.bytes.get(), m};
    ScoredCell<Cell> end;
    fill_rows<Local, Affine, two_passes_pay<Cell>>(query, target, sc, all, 0, n, rows, store, end);
    out.score = Local ? end.score : rows.h[m];
    out.end_i = Local ? end.row : n;
    out.end_j = Local ? end.column : m;
    return out;
}

#if defined(__SSE2__)
// The strips over the whole query, bytes in the layout of the lane count.
template <bool Local, bool Affine, class Token, class Cell>
DirectionMatrix<SseCells<Cell>::lanes> path_fill_strips(std::span<const Token> query,
                                                        std::span<const Token> target,
                                                        const AlignmentScores<Cell>& sc) {
    using Fill = StripFill<Local, Affine, Cell>;
    const std::size_t n = query.size(), m = target.size();
    DirectionMatrix<Fill::lanes> out(n, m);
    Fill fill(m, [&](std::uint64_t k) { return target[k - 1]; }, sc, AllColumns{});
    const auto end = fill_all_columns<true, Local>(
        fill, query,
        [&](std::uint64_t s) { return out.bytes.get() + s * out.layout.group_bytes(); },
        [](std::uint64_t) { return true; });
    if constexpr (Local) {
        out.score = end.score;
        out.end_i = end.row;
        out.end_j = end.column;
    } else {
        out.score = Fill::V::from_lane(fill.H[m]);
        out.end_i = n;
        out.end_j = m;
    }
    return out;
}
#endif

// walk(matrix) on the filled matrix of the pair; both sides are non-empty.
template <bool Local, bool Affine, class Token, class Cell, class Walk>
decltype(auto) with_path_fill(std::span<const Token> query, std::span<const Token> target,
                              const AlignmentScores<Cell>& sc, Walk&& walk) {
#if defined(__SSE2__)
    if constexpr (strips_take<Cell> && sizeof(Token) <= sizeof(Cell))
        return walk(path_fill_strips<Local, Affine>(query, target, sc));
    else
#endif
        return walk(path_fill_rows<Local, Affine>(query, target, sc));
}

} // namespace quendal_seqs::backend_generic::detail
