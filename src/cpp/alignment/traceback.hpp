// Full-matrix alignment paths (Smith-Waterman, Needleman-Wunsch), linear and affine gaps: the
// direction bytes of path_fill.hpp, then one walk back from the end cell per gap model. Query
// prefixes are rows, target prefixes columns.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/path_fill.hpp"
#include "alignment/score.hpp"
#include "alignment/walk.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

namespace quendal_seqs::backend_generic {

// One optimal alignment: half-open ranges and its operations, first column first ("=", "X",
// "D": query token against a gap, "I": target token against a gap).
struct KernelPath {
    std::int64_t score = 0;
    std::uint64_t query_start = 0, query_end = 0, target_start = 0, target_end = 0;
    std::string operations;
};

namespace detail {

enum class AlignmentKind { local, global };

// A path from the end cell, its letters collected end first (reversed on return).
inline KernelPath path_from_end(std::size_t i, std::size_t j, std::int64_t score) {
    KernelPath path;
    path.score = score;
    path.query_end = i;
    path.target_end = j;
    path.operations.reserve(i + j);
    return path;
}

inline KernelPath finish_path(KernelPath&& path, std::size_t i, std::size_t j) {
    std::reverse(path.operations.begin(), path.operations.end());
    path.query_start = i;
    path.target_start = j;
    return std::move(path);
}

// The all-gap path of a global pair with an empty side.
template <class Cell>
KernelPath border_path(std::size_t n, std::size_t m, const AlignmentScores<Cell>& sc) {
    KernelPath path;
    path.query_end = n;
    path.target_end = m;
    if (n + m != 0)
        path.score = border<false>(n + m, sc);
    path.operations.assign(n, 'D');
    path.operations.append(m, 'I');
    return path;
}

// The path of a filled matrix (path_fill.hpp), walked from its end cell.
template <bool Local, class Token, class Matrix>
KernelPath path_from_matrix(std::span<const Token> query, std::span<const Token> target,
                            const Matrix& matrix) {
    if (Local && matrix.score == 0)
        return KernelPath{};
    std::uint64_t i = matrix.end_i, j = matrix.end_j;
    KernelPath path = path_from_end(i, j, matrix.score);
    const auto byte = [&](std::uint64_t r, std::uint64_t c) { return matrix(r, c); };
    const auto same = [&](std::uint64_t r, std::uint64_t c) {
        return query[r - 1] == target[c - 1];
    };
    const auto sink = [&](char op) { path.operations.push_back(op); };
    walk_directions<Local>(i, j, byte, same, sink);
    return finish_path(std::move(path), i, j);
}

template <AlignmentKind kind, bool Affine, class Token, class Cell>
KernelPath full_matrix_path(std::span<const Token> query, std::span<const Token> target,
                            const AlignmentScores<Cell>& sc) {
    constexpr bool local = kind == AlignmentKind::local;
    if (query.empty() || target.empty())
        return local ? KernelPath{} : border_path(query.size(), target.size(), sc);
    return with_path_fill<local, Affine>(query, target, sc, [&](const auto& matrix) {
        return path_from_matrix<local>(query, target, matrix);
    });
}

// Linear gaps: a gap of length L adds L x gap.
template <AlignmentKind kind, class Token>
KernelPath linear_path_kernel(std::span<const Token> query, std::span<const Token> target,
                              CellOf<Token> match, CellOf<Token> mismatch, CellOf<Token> gap) {
    return full_matrix_path<kind, false>(query, target,
                                         AlignmentScores<CellOf<Token>>{match, mismatch, gap, gap});
}

// Affine gaps: a gap of length L adds gap_open + (L - 1) x gap_extend; the scores are narrowed to
// the cell type of the kernel width, which the score bound makes exact.
template <AlignmentKind kind, class Token>
KernelPath affine_path_kernel(std::span<const Token> query, std::span<const Token> target,
                              const AlignmentScores<std::int64_t>& s) {
    return full_matrix_path<kind, true>(query, target, narrow_scores<CellOf<Token>>(s));
}

} // namespace detail

} // namespace quendal_seqs::backend_generic
