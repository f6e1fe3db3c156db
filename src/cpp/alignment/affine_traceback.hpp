// Affine-gap full-matrix tracebacks (Gotoh): three signed 64-bit matrices H, Vert ("D", a query
// token against a gap) and Horz ("I", a target token against a gap), then a walk back through
// the gap states. Query prefixes are rows, target prefixes columns.
#pragma once

#include "alignment/affine.hpp"
#include "alignment/traceback.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

namespace quendal_seqs::backend_generic {

namespace detail {

template <AlignmentKind kind, class Token>
KernelPath affine_traceback(std::span<const Token> query, std::span<const Token> target,
                            std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                            std::int64_t gap_extend) {
    constexpr bool local = kind == AlignmentKind::local;
    constexpr std::int64_t minus_inf = affine_minus_infinity;
    const std::size_t n = query.size(), m = target.size(), cols = m + 1;
    if constexpr (local)
        if (n == 0 || m == 0)
            return {};
    // One block for the three matrices (fresh pages cost less to fault in as one mapping), left
    // unset: only the borders need values before the fill, which writes every inner cell once.
    const std::size_t cells = (n + 1) * cols;
    const auto block = std::make_unique_for_overwrite<std::int64_t[]>(3 * cells);
    std::int64_t* const H = block.get();
    std::int64_t* const Vert = H + cells;
    std::int64_t* const Horz = Vert + cells;
    H[0] = 0;
    Vert[0] = Horz[0] = minus_inf;
    for (std::size_t j = 1; j <= m; ++j) {
        H[j] = local ? 0 : (j == 1 ? gap_open : H[j - 1] + gap_extend);
        Vert[j] = minus_inf;
        Horz[j] = local ? minus_inf : H[j];
    }
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t c = i * cols;
        H[c] = local ? 0 : (i == 1 ? gap_open : H[c - cols] + gap_extend);
        Vert[c] = local ? minus_inf : H[c];
        Horz[c] = minus_inf;
    }

    std::int64_t best_score = 0;
    std::size_t end_i = n, end_j = m;
    if constexpr (local)
        end_i = end_j = 0;
    // Minus infinity stands only in row 0 of Vert and column 0 of Horz (H is real everywhere,
    // and so is every inner gap state), so the guarded sums are needed only at i = 1 and j = 1;
    // elsewhere the plain sums are the guarded ones.
    for (std::size_t i = 1; i <= n; ++i) {
        const std::int64_t* h_above = H + (i - 1) * cols;
        const std::int64_t* v_above = Vert + (i - 1) * cols;
        std::int64_t* h_row = H + i * cols;
        std::int64_t* v_row = Vert + i * cols;
        std::int64_t* z_row = Horz + i * cols;
        const Token q = query[i - 1];
        std::int64_t h_left = h_row[0], z_left = z_row[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const std::int64_t s = q == target[j - 1] ? match : mismatch;
            const std::int64_t v = i == 1
                                       ? h_above[j] + gap_open
                                       : std::max(h_above[j] + gap_open, v_above[j] + gap_extend);
            const std::int64_t z =
                j == 1 ? h_left + gap_open : std::max(h_left + gap_open, z_left + gap_extend);
            std::int64_t h = std::max(std::max(h_above[j - 1] + s, v), z);
            if constexpr (local) {
                h = std::max<std::int64_t>(h, 0);
                // The first cell in row-major order holding the maximum ends the alignment.
                if (h > best_score) {
                    best_score = h;
                    end_i = i;
                    end_j = j;
                }
            }
            h_row[j] = h;
            v_row[j] = v;
            z_row[j] = z;
            h_left = h;
            z_left = z;
        }
    }
    if constexpr (local)
        if (best_score == 0)
            return {};

    KernelPath path;
    path.score = H[end_i * cols + end_j];
    path.query_end = end_i;
    path.target_end = end_j;
    path.operations.reserve(end_i + end_j);
    std::string& ops = path.operations;
    std::size_t i = end_i, j = end_j;
    const auto at = [cols](std::size_t r, std::size_t c) { return r * cols + c; };
    // A run consumes gap steps while extension explains the state (extension wins a tie with
    // opening); it leaves in state H at the cell where the gap was opened.
    const auto vertical_run = [&] {
        for (;;) {
            ops.push_back('D');
            const bool extended =
                i > 1 && Vert[at(i, j)] == affine_add(Vert[at(i - 1, j)], gap_extend);
            --i;
            if (!extended)
                return;
        }
    };
    const auto horizontal_run = [&] {
        for (;;) {
            ops.push_back('I');
            const bool extended =
                j > 1 && Horz[at(i, j)] == affine_add(Horz[at(i, j - 1)], gap_extend);
            --j;
            if (!extended)
                return;
        }
    };
    while (i != 0 || j != 0) {
        const std::int64_t h = H[at(i, j)];
        if (local && h <= 0)
            break;
        if (i > 0 && j > 0) {
            const bool equal = query[i - 1] == target[j - 1];
            if (h == affine_add(H[at(i - 1, j - 1)], equal ? match : mismatch)) {
                ops.push_back(equal ? '=' : 'X');
                --i;
                --j;
            } else if (h == Vert[at(i, j)]) {
                vertical_run();
            } else if (h == Horz[at(i, j)]) {
                horizontal_run();
            } else {
                break;
            }
        } else if (i == 0) {
            if (h != Horz[at(i, j)])
                break;
            horizontal_run();
        } else {
            if (h != Vert[at(i, j)])
                break;
            vertical_run();
        }
    }
    std::reverse(ops.begin(), ops.end());
    path.query_start = i;
    path.target_start = j;
    return path;
}

} // namespace detail

template <class Token>
KernelPath smith_waterman_affine_traceback(std::span<const Token> query,
                                           std::span<const Token> target, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open,
                                           std::int64_t gap_extend) {
    return detail::affine_traceback<detail::AlignmentKind::local>(query, target, match, mismatch,
                                                                  gap_open, gap_extend);
}

template <class Token>
KernelPath needleman_wunsch_affine_traceback(std::span<const Token> query,
                                             std::span<const Token> target, std::int64_t match,
                                             std::int64_t mismatch, std::int64_t gap_open,
                                             std::int64_t gap_extend) {
    return detail::affine_traceback<detail::AlignmentKind::global>(query, target, match, mismatch,
                                                                   gap_open, gap_extend);
}

} // namespace quendal_seqs::backend_generic
