// Linear-gap CIGAR kernels over symbol codes (the gap score g is zero or negative): local with a
// full direction matrix; global with a full matrix while n x m < 2^24 and in linear space by
// Hirschberg's divide and conquer (1975) beyond. Cell is int8_t..int64_t; the symbol channel's
// width keeps every value, F + R sums included, inside it.
#pragma once

#include "alignment/linear.hpp"
#include "profile_traceback/profile.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quendal_seqs::profile_traceback {

template <class Cell>
struct LinearCellScores {
    Cell match, mismatch, gap;
};

// A borrowed stretch of codes, read first to last or (reversed) last to first.
struct SequenceWindow {
    const std::uint8_t* data;
    std::uint64_t start, end;
    bool reversed = false;

    std::uint64_t size() const { return end - start; }
    // Element k, 1-based, in view order.
    std::uint8_t operator[](std::uint64_t k) const {
        return reversed ? data[end - k] : data[start + k - 1];
    }
    SequenceWindow reverse() const { return {data, start, end, !reversed}; }
    SequenceWindow first(std::uint64_t k) const { return {data, start, start + k, reversed}; }
    SequenceWindow drop(std::uint64_t k) const { return {data, start + k, end, reversed}; }
    // The codes in view order, so that inner loops read a plain array (element k at [k - 1]).
    std::vector<std::uint8_t> codes() const {
        std::vector<std::uint8_t> out(data + start, data + end);
        if (reversed)
            std::reverse(out.begin(), out.end());
        return out;
    }
};

inline SequenceWindow whole(Codes codes) { return {codes.data(), 0, codes.size(), false}; }

// One global row r >= 1 of A against the codes b (in view order) from the row above (no floor).
template <class Cell>
inline void linear_global_row(const std::vector<Cell>& prev, std::vector<Cell>& cur,
                              std::uint64_t r, std::uint8_t a, const std::vector<std::uint8_t>& b,
                              const LinearCellScores<Cell>& sc) {
    cur[0] = static_cast<Cell>(static_cast<Cell>(r) * sc.gap);
    for (std::uint64_t k = 1; k <= b.size(); ++k) {
        const Cell diag = static_cast<Cell>(prev[k - 1] + (a == b[k - 1] ? sc.match : sc.mismatch));
        const Cell up = static_cast<Cell>(prev[k] + sc.gap);
        const Cell left = static_cast<Cell>(cur[k - 1] + sc.gap);
        cur[k] = std::max({diag, up, left});
    }
}

template <class Cell>
inline void linear_global_row0(std::vector<Cell>& row, const LinearCellScores<Cell>& sc) {
    for (std::uint64_t k = 0; k < row.size(); ++k)
        row[k] = static_cast<Cell>(static_cast<Cell>(k) * sc.gap);
}

// The full-matrix linear kernel over windows: every direction byte, the end cell (local: the
// first maximum in row-major order; global: the last cell) and the walk, which calls
// step(op) once per alignment step, end-first. Returns false when the local best is 0.
template <bool Local, class Cell, class Step>
bool linear_full_walk(SequenceWindow A, SequenceWindow B, const LinearCellScores<Cell>& sc,
                      Step&& step) {
    const std::uint64_t n = A.size(), m = B.size(), stride = m + 1;
    std::vector<Cell> prev(m + 1), cur(m + 1);
    const std::vector<std::uint8_t> b = B.codes();
    const auto dirs = direction_matrix(n, m);
    std::uint8_t* D = dirs.get();
    D[0] = dir_stop;
    for (std::uint64_t k = 1; k <= m; ++k) {
        prev[k] = Local ? Cell{0} : static_cast<Cell>(static_cast<Cell>(k) * sc.gap);
        D[k] = Local ? dir_stop : dir_horizontal;
    }
    Cell best = 0;
    std::uint64_t end_i = Local ? 0 : n, end_j = Local ? 0 : m;
    for (std::uint64_t i = 1; i <= n; ++i) {
        cur[0] = Local ? Cell{0} : static_cast<Cell>(static_cast<Cell>(i) * sc.gap);
        D[i * stride] = Local ? dir_stop : dir_vertical;
        const std::uint8_t a = A[i];
        for (std::uint64_t j = 1; j <= m; ++j) {
            const Cell s = a == b[j - 1] ? sc.match : sc.mismatch;
            D[i * stride + j] = choose_h<Local>(static_cast<Cell>(prev[j - 1] + s),
                                                static_cast<Cell>(prev[j] + sc.gap),
                                                static_cast<Cell>(cur[j - 1] + sc.gap), cur[j]);
            if constexpr (Local) {
                if (cur[j] > best) {
                    best = cur[j];
                    end_i = i;
                    end_j = j;
                }
            }
        }
        prev.swap(cur);
    }
    if (Local && best <= 0)
        return false;
    std::uint64_t i = end_i, j = end_j;
    while (i != 0 || j != 0) {
        switch (D[i * stride + j]) {
        case dir_stop: return true;
        case dir_diagonal:
            step(A[i] == B[j] ? '=' : 'X');
            --i;
            --j;
            break;
        case dir_vertical:
            step('D');
            --i;
            break;
        default:
            step('I');
            --j;
            break;
        }
    }
    return true;
}

template <bool Local, class Cell>
std::string linear_profile_cigar_full(Codes query, Codes target, const LinearCellScores<Cell>& sc) {
    RunList runs = make_op_run_list();
    linear_full_walk<Local>(whole(query), whole(target), sc,
                            [&](char op) { push_op_run(runs, op); });
    return cigar_from_runs(runs);
}

// The last row of the global scores of A (rows) against B (columns), into `out`.
template <class Cell>
void needleman_wunsch_linear_last_row(SequenceWindow A, SequenceWindow B,
                                      const LinearCellScores<Cell>& sc, std::vector<Cell>& out) {
#if defined(__SSE2__)
    if constexpr (backend_generic::detail::SseCells<Cell>::supported) {
        using V = backend_generic::detail::SseCells<Cell>;
        const std::vector<std::uint8_t> a = A.codes();
        const std::uint64_t m = B.size();
        backend_generic::detail::linear_strips<false>(
            std::span<const std::uint8_t>(a), m, [&](std::uint64_t k) { return B[k]; }, sc.match,
            sc.mismatch, sc.gap, out,
            backend_generic::detail::no_strip_hook{});
        out.resize(m + 1);
        for (Cell& x : out)
            x = V::from_lane(x);
        return;
    }
#endif
    out.resize(B.size() + 1);
    linear_global_row0(out, sc);
    if (A.size() == 0)
        return;
    std::vector<Cell> cur(B.size() + 1);
    const std::vector<std::uint8_t> b = B.codes();
    for (std::uint64_t r = 1; r <= A.size(); ++r) {
        linear_global_row(out, cur, r, A[r], b, sc);
        out.swap(cur);
    }
}

// A full-matrix global alignment of two non-empty windows, first step first.
template <class Cell>
std::string linear_window_traceback(SequenceWindow A, SequenceWindow B,
                                    const LinearCellScores<Cell>& sc) {
    std::string ops;
    ops.reserve(A.size() + B.size());
    linear_full_walk<false>(A, B, sc, [&](char op) { ops.push_back(op); });
    std::reverse(ops.begin(), ops.end());
    return ops;
}

// Appends the operations of an optimal global alignment of A against B (forward windows).
template <class Cell>
void hirschberg_linear_ops(SequenceWindow A, SequenceWindow B, const LinearCellScores<Cell>& sc,
                           std::string& ops) {
    if (A.size() == 0) {
        ops.append(B.size(), 'I');
        return;
    }
    if (B.size() == 0) {
        ops.append(A.size(), 'D');
        return;
    }
    if (A.size() * B.size() <= 4096 || A.size() == 1) {
        ops += linear_window_traceback(A, B, sc);
        return;
    }
    const std::uint64_t h = A.size() / 2;
    const SequenceWindow upper = A.first(h), lower = A.drop(h);
    std::vector<Cell> F, R;
    needleman_wunsch_linear_last_row(upper, B, sc, F);
    needleman_wunsch_linear_last_row(lower.reverse(), B.reverse(), sc, R);
    // The first column that maximises F[k] + R[|B| - k].
    const std::uint64_t m = B.size();
    std::uint64_t split = 0;
    Cell best = static_cast<Cell>(F[0] + R[m]);
    for (std::uint64_t k = 1; k <= m; ++k) {
        const Cell sum = static_cast<Cell>(F[k] + R[m - k]);
        if (sum > best) {
            best = sum;
            split = k;
        }
    }
    hirschberg_linear_ops(upper, B.first(split), sc, ops);
    hirschberg_linear_ops(lower, B.drop(split), sc, ops);
}

template <class Cell>
std::string smith_waterman_linear_profile_cigar(Codes query, Codes target,
                                                const LinearCellScores<Cell>& sc) {
    return linear_profile_cigar_full<true>(query, target, sc);
}

// Beyond this many cells the global kernel works in linear space.
inline constexpr std::uint64_t linear_full_matrix_cells = std::uint64_t{1} << 24;

template <class Cell>
std::string needleman_wunsch_linear_profile_cigar(Codes query, Codes target,
                                                  const LinearCellScores<Cell>& sc) {
    const std::uint64_t n = query.size(), m = target.size();
    if (n * m < linear_full_matrix_cells)
        return linear_profile_cigar_full<false>(query, target, sc);
    std::string ops;
    ops.reserve(n + m);
    hirschberg_linear_ops(whole(query), whole(target), sc, ops);
    return backend_generic::cigar_from_ops(ops);
}

} // namespace quendal_seqs::profile_traceback
