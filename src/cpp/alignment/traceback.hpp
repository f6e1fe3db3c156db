// Linear-gap full-matrix tracebacks (Smith-Waterman, Needleman-Wunsch): a score matrix in the
// cell type of the kernel width plus one direction byte per cell, then a walk back from the end
// cell. Query prefixes are rows, target prefixes columns.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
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

// The cells of a kernel width share the width of its tokens.
template <class Token>
using CellOf = std::make_signed_t<Token>;

namespace detail {

// Direction codes of the linear tracebacks.
inline constexpr std::uint8_t dir_stop = 0, dir_diag = 1, dir_up = 2, dir_left = 3;

enum class AlignmentKind { local, global };

// v when `keep`, else 0.
inline std::uint8_t only_if(bool keep, std::uint8_t v) {
    return static_cast<std::uint8_t>(v & (0u - static_cast<unsigned>(keep)));
}

// Walks back from (i, j) until a stop code or (0, 0). Letters are collected end first, then
// reversed.
template <class Token>
KernelPath walk_linear(std::span<const Token> query, std::span<const Token> target,
                       const std::uint8_t* dirs, std::size_t i, std::size_t j, std::int64_t score) {
    const std::size_t cols = target.size() + 1;
    KernelPath path;
    path.score = score;
    path.query_end = i;
    path.target_end = j;
    path.operations.reserve(i + j);
    while (i != 0 || j != 0) {
        const std::uint8_t code = dirs[i * cols + j];
        if (code == dir_stop)
            break;
        if (code == dir_diag) {
            path.operations.push_back(query[i - 1] == target[j - 1] ? '=' : 'X');
            --i;
            --j;
        } else if (code == dir_up) {
            path.operations.push_back('D');
            --i;
        } else {
            path.operations.push_back('I');
            --j;
        }
    }
    std::reverse(path.operations.begin(), path.operations.end());
    path.query_start = i;
    path.target_start = j;
    return path;
}

// Fills both matrices; returns the end cell. Every sum stays in the cell type: the pair's score
// bound ((n + m) x the largest score magnitude) fits it, so none can overflow.
template <AlignmentKind kind, class Token>
KernelPath linear_traceback(std::span<const Token> query, std::span<const Token> target,
                            CellOf<Token> match, CellOf<Token> mismatch, CellOf<Token> gap) {
    using Cell = CellOf<Token>;
    const std::size_t n = query.size(), m = target.size(), cols = m + 1;
    if constexpr (kind == AlignmentKind::local)
        if (n == 0 || m == 0)
            return {};
    // One block holds both matrices (fresh pages cost less to fault in as one mapping): the
    // cells, then the direction bytes. Only the borders are set before the fill, which writes
    // every inner cell once.
    const std::size_t cells = (n + 1) * cols;
    const auto block =
        std::make_unique_for_overwrite<Cell[]>(cells + (cells + sizeof(Cell) - 1) / sizeof(Cell));
    Cell* const H = block.get();
    std::uint8_t* const dirs = reinterpret_cast<std::uint8_t*>(H + cells);
    const bool local = kind == AlignmentKind::local;
    H[0] = 0;
    dirs[0] = dir_stop;
    for (std::size_t j = 1; j <= m; ++j) {
        H[j] = local ? Cell{0} : static_cast<Cell>(H[j - 1] + gap);
        dirs[j] = local ? dir_stop : dir_left;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        H[i * cols] = local ? Cell{0} : static_cast<Cell>(H[(i - 1) * cols] + gap);
        dirs[i * cols] = local ? dir_stop : dir_up;
    }
    Cell best_score = 0;
    std::size_t end_i = 0, end_j = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const Cell* above = H + (i - 1) * cols;
        Cell* row = H + i * cols;
        std::uint8_t* dir = dirs + i * cols;
        const Token q = query[i - 1];
        // Two passes, so that only the left neighbour's chain is serial. After the first,
        // row[j] = max(diag, up), the diagonal winning a tie; a local cell is floored at 0 with
        // the stop code, since a left step that does not beat 0 cannot take it.
        for (std::size_t j = 1; j <= m; ++j) {
            const Cell diag =
                static_cast<Cell>(above[j - 1] + (q == target[j - 1] ? match : mismatch));
            const Cell up = static_cast<Cell>(above[j] + gap);
            const bool take_up = up > diag;
            const Cell best = take_up ? up : diag;
            const std::uint8_t code = take_up ? dir_up : dir_diag;
            if constexpr (kind == AlignmentKind::local) {
                row[j] = std::max(best, Cell{0});
                dir[j] = only_if(best > 0, code);
            } else {
                row[j] = best;
                dir[j] = code;
            }
        }
        // Left wins only when strictly better than both (and, locally, than 0). dir_left OR any
        // other code is dir_left, so the code needs no branch.
        Cell left = row[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const Cell from_left = static_cast<Cell>(left + gap);
            const bool take_left = from_left > row[j];
            const Cell best = take_left ? from_left : row[j];
            const std::uint8_t code =
                static_cast<std::uint8_t>(dir[j] | only_if(take_left, dir_left));
            if constexpr (kind == AlignmentKind::local) {
                // The first cell in row-major order holding the maximum ends the alignment.
                if (best > best_score) {
                    best_score = best;
                    end_i = i;
                    end_j = j;
                }
            }
            row[j] = best;
            dir[j] = code;
            left = best;
        }
    }
    if constexpr (kind == AlignmentKind::global) {
        end_i = n;
        end_j = m;
    } else if (best_score == 0) {
        return {};
    }
    return walk_linear(query, target, dirs, end_i, end_j,
                       static_cast<std::int64_t>(H[end_i * cols + end_j]));
}

} // namespace detail

template <class Token>
KernelPath smith_waterman_linear_traceback(std::span<const Token> query,
                                           std::span<const Token> target, CellOf<Token> match,
                                           CellOf<Token> mismatch, CellOf<Token> gap) {
    return detail::linear_traceback<detail::AlignmentKind::local>(query, target, match, mismatch,
                                                                  gap);
}

template <class Token>
KernelPath needleman_wunsch_linear_traceback(std::span<const Token> query,
                                             std::span<const Token> target, CellOf<Token> match,
                                             CellOf<Token> mismatch, CellOf<Token> gap) {
    return detail::linear_traceback<detail::AlignmentKind::global>(query, target, match, mismatch,
                                                                   gap);
}

inline constexpr auto smith_waterman_linear_traceback_u8 =
    &smith_waterman_linear_traceback<std::uint8_t>;
inline constexpr auto smith_waterman_linear_traceback_u16 =
    &smith_waterman_linear_traceback<std::uint16_t>;
inline constexpr auto smith_waterman_linear_traceback_u32 =
    &smith_waterman_linear_traceback<std::uint32_t>;
inline constexpr auto smith_waterman_linear_traceback_u64 =
    &smith_waterman_linear_traceback<std::uint64_t>;
inline constexpr auto needleman_wunsch_linear_traceback_u8 =
    &needleman_wunsch_linear_traceback<std::uint8_t>;
inline constexpr auto needleman_wunsch_linear_traceback_u16 =
    &needleman_wunsch_linear_traceback<std::uint16_t>;
inline constexpr auto needleman_wunsch_linear_traceback_u32 =
    &needleman_wunsch_linear_traceback<std::uint32_t>;
inline constexpr auto needleman_wunsch_linear_traceback_u64 =
    &needleman_wunsch_linear_traceback<std::uint64_t>;

} // namespace quendal_seqs::backend_generic
