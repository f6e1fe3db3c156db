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

// The code of H's winner, from H and two of its candidates: ties go to the diagonal, then Vert,
// then Horz; a local H of 0 (its best was <= 0) stops.
template <bool Local, class Cell>
std::uint8_t h_code(Cell h, Cell diag, Cell vert) {
    if (Local && h == 0)
        return dir_stop;
    return h == diag ? dir_diagonal : h == vert ? dir_vertical : dir_horizontal;
}

// Scalar rows, bytes row-major: a local fill ends at its first maximum, a global one at (n, m).
template <bool Local, class Cell>
void finish_rows(DirectionMatrix<1>& out, const ScoredCell<Cell>& end, Cell last, std::size_t n,
                 std::size_t m) {
    out.score = Local ? end.score : last;
    out.end_i = Local ? end.row : n;
    out.end_j = Local ? end.column : m;
}

// Affine: the cell rule of the gap model, Vert in a row and Horz as one running value.
template <bool Local, class Token, class Cell>
DirectionMatrix<1> affine_fill_rows(std::span<const Token> query, std::span<const Token> target,
                                    const AlignmentScores<Cell>& sc) {
    const std::size_t n = query.size(), m = target.size();
    DirectionMatrix<1> out(n, m);
    std::vector<Cell> H(m + 1), Vert(m + 1, minus_infinity<Cell>);
    for (std::size_t j = 0; j <= m; ++j)
        H[j] = border<Local>(j, sc);
    ScoredCell<Cell> end;
    for (std::size_t i = 1; i <= n; ++i) {
        std::uint8_t* dir = out.bytes.get() + (i - 1) * m;
        Cell diag = H[0], left = H[0] = border<Local>(i, sc), horz = minus_infinity<Cell>;
        const Token q = query[i - 1];
        for (std::size_t j = 1; j <= m; ++j) {
            const Cell up = H[j], s = sc.substitution(q == target[j - 1]);
            const Cell ext_v = extend(Vert[j], sc.gap_extend), ext_h = extend(horz, sc.gap_extend);
            const Cell h = affine_cell<Local>(diag, up, left, s, sc, Vert[j], horz);
            dir[j - 1] = static_cast<std::uint8_t>(
                h_code<Local>(h, static_cast<Cell>(diag + s), Vert[j]) |
                (Vert[j] == ext_v ? dir_vert_extend : 0) | (horz == ext_h ? dir_horz_extend : 0));
            if constexpr (Local)
                end.offer(h, i, j);
            diag = up;
            H[j] = left = h;
        }
    }
    finish_rows<Local>(out, end, H[m], n, m);
    return out;
}

// Linear: the cell rule in two passes per row, so that only the left neighbour's chain is serial
// (the first pass vectorises): after the first, row[j] = max(diag, up), the diagonal winning a
// tie, floored at 0 with the stop code when Local; the left candidate then wins only when
// strictly better, and the horizontal code OR any other is the horizontal code.
template <bool Local, class Token, class Cell>
DirectionMatrix<1> linear_fill_rows(std::span<const Token> query, std::span<const Token> target,
                                    const AlignmentScores<Cell>& sc) {
    const std::size_t n = query.size(), m = target.size();
    const Cell gap = sc.gap_open;
    DirectionMatrix<1> out(n, m);
    std::vector<Cell> above(m + 1), row(m + 1);
    for (std::size_t j = 0; j <= m; ++j)
        above[j] = border<Local>(j, sc);
    ScoredCell<Cell> end;
    for (std::size_t i = 1; i <= n; ++i) {
        std::uint8_t* dir = out.bytes.get() + (i - 1) * m; // dir[j - 1] for column j
        row[0] = border<Local>(i, sc);
        const Token q = query[i - 1];
        for (std::size_t j = 1; j <= m; ++j) {
            const Cell diag = static_cast<Cell>(above[j - 1] + sc.substitution(q == target[j - 1]));
            const Cell up = static_cast<Cell>(above[j] + gap);
            const bool take_up = up > diag;
            const Cell h = take_up ? up : diag;
            const std::uint8_t code = take_up ? dir_vertical : dir_diagonal;
            if constexpr (Local) {
                row[j] = h > 0 ? h : Cell{0};
                dir[j - 1] = h > 0 ? code : dir_stop;
            } else {
                row[j] = h;
                dir[j - 1] = code;
            }
        }
        Cell left = row[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const Cell from_left = static_cast<Cell>(left + gap);
            const bool take_left = from_left > row[j];
            left = take_left ? from_left : row[j];
            dir[j - 1] = static_cast<std::uint8_t>(dir[j - 1] | (take_left ? dir_horizontal : 0));
            if constexpr (Local)
                end.offer(left, i, j);
            row[j] = left;
        }
        above.swap(row);
    }
    finish_rows<Local>(out, end, above[m], n, m);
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
        if constexpr (Affine)
        return walk(affine_fill_rows<Local>(query, target, sc));
    else
        return walk(linear_fill_rows<Local>(query, target, sc));
}

} // namespace quendal_seqs::backend_generic::detail
