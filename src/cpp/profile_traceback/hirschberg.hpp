// Linear-gap CIGAR drivers over symbol codes (the gap score g is zero or negative), on the path
// functions' full-matrix fill, the band fills (alignment/linear_band.hpp) and the one walk. Local:
// the full matrix below 2^24 cells, beyond it the score pass and then the band of the optimal
// paths ending at its end cell, or the checkpointed traceback where that band does not pay. Global:
// the full matrix below 2^24 cells (through the band when the edit distance gives the score),
// beyond it Hirschberg's divide and conquer (1975), each split's rows inside the band of the
// window's optimal paths. Every route gives the text of the route it stands for. Cell is
// int8_t..int64_t; the symbol channel's width keeps every value, F + R sums included, inside it.
#pragma once

#include "alignment/linear.hpp"
#include "alignment/linear_band.hpp"
#include "alignment/path_fill.hpp"
#include "alignment/strip_fill.hpp"
#include "alignment/walk.hpp"
#include "edit_distance/levenshtein.hpp"
#include "profile_traceback/checkpoint.hpp"
#include "profile_traceback/profile.hpp"
#include "profile_traceback/unit_cost.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quendal_seqs::profile_traceback {

// The bindings' linear scores: one gap score, opening and extending alike.
template <class Cell>
struct LinearCellScores : AlignmentScores<Cell> {
    LinearCellScores(Cell match, Cell mismatch, Cell gap)
        : AlignmentScores<Cell>{match, mismatch, gap, gap} {}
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

using backend_generic::detail::walk_directions;

// Whether element i of A equals element j of B, the walk's test for "=" or "X".
inline auto same_codes(SequenceWindow A, SequenceWindow B) {
    return [A, B](std::uint64_t i, std::uint64_t j) { return A[i] == B[j]; };
}

// The global rows first+1..last of a against b over prev = H(first, 0..|b|), by the row fill.
template <class Cell>
void needleman_wunsch_linear_rows(Codes a, Codes b, const AlignmentScores<Cell>& sc,
                                  std::uint64_t first, std::uint64_t last,
                                  std::vector<Cell>& prev) {
    RowState<false, Cell> rows(b.size());
    rows.h.swap(prev);
    NoBytes none;
    ScoredCell<Cell> unused;
    fill_rows<false, false, false>(a, b, sc, DiagonalBand::all(a.size(), b.size()), first, last,
                                   rows, none, unused);
    prev.swap(rows.h);
}

#if defined(__SSE2__)
// The first maximum of the local scores in row-major order (all zero when no cell rises above
// 0) through the strips.
template <class Cell>
ScoredCell<Cell> linear_local_best_end_strips(Codes query, Codes target,
                                              const AlignmentScores<Cell>& sc) {
    namespace detail = backend_generic::detail;
    detail::StripFill<true, false, Cell> fill(
        target.size(), [&](std::uint64_t k) { return target[k - 1]; }, sc, detail::AllColumns{});
    return detail::fill_all_columns<false, true>(
        fill, query, [](std::uint64_t) { return nullptr; }, [](std::uint64_t) { return true; });
}
#endif

// Beyond this many cells the global kernel works in linear space, and the local one bands.
inline constexpr std::uint64_t linear_full_matrix_cells = std::uint64_t{1} << 24;

// The full matrix of the path functions (path_fill.hpp: strips for 8- to 32-bit cells, rows
// otherwise) and the one linear walk.
template <bool Local, class Cell>
std::string linear_profile_cigar_full(Codes query, Codes target, const AlignmentScores<Cell>& sc) {
    RunList runs = make_op_run_list();
    const auto push = [&](char op) { push_op_run(runs, op); };
    const auto same = same_codes(whole(query), whole(target));
    std::uint64_t i = query.size(), j = target.size();
    if (i == 0 || j == 0) {
        // Only borders: a global walk turns them into gaps, a local one has nothing to walk.
        walk_directions<Local>(
            i, j, [](std::uint64_t, std::uint64_t) { return dir_stop; }, same, push);
        return cigar_from_runs(runs);
    }
    backend_generic::detail::with_path_fill<Local, false>(
        query, target, sc, [&](const auto& matrix) {
            i = matrix.end_i;
            j = matrix.end_j;
            walk_directions<Local>(
                i, j,
                [&](std::uint64_t r, std::uint64_t c) {
                    return static_cast<std::uint8_t>(matrix(r, c) & dir_code_mask);
                },
                same, push);
            return 0;
        });
    return cigar_from_runs(runs);
}

// The last row of the global scores of A (rows) against B (columns), into `out`.
template <class Cell>
void needleman_wunsch_linear_last_row(SequenceWindow A, SequenceWindow B,
                                      const AlignmentScores<Cell>& sc, std::vector<Cell>& out) {
#if defined(__SSE2__)
    // 32-bit cells take the anti-diagonal lanes below: 2.0x faster than the strips' four lanes on
    // 20,000-base DNA, where no chain runs between the lanes.
    if constexpr (backend_generic::detail::strips_take<Cell> && sizeof(Cell) <= 2) {
        namespace detail = backend_generic::detail;
        using Fill = detail::StripFill<false, false, Cell>;
        const std::vector<std::uint8_t> a = A.codes();
        const std::uint64_t m = B.size();
        Fill fill(m, [&](std::uint64_t k) { return B[k]; }, sc, detail::AllColumns{});
        detail::fill_all_columns<false, false>(
            fill, std::span<const std::uint8_t>(a), [](std::uint64_t) { return nullptr; },
            [](std::uint64_t) { return true; });
        out.resize(m + 1);
        for (std::uint64_t k = 0; k <= m; ++k)
            out[k] = Fill::V::from_lane(fill.H[k]);
        return;
    }
    // Wider cells go through the anti-diagonal lanes, the whole matrix as the band, where the
    // values fit them.
    if (A.size() != 0 && backend_generic::detail::linear_band_in_lanes(sc, A.size(), B.size())) {
        const std::vector<std::uint8_t> a = A.codes(), b = B.codes();
        backend_generic::detail::linear_band_last_row(
            Codes(a), Codes(b), sc,
            {-static_cast<std::int64_t>(A.size()), static_cast<std::int64_t>(B.size())}, out);
        return;
    }
#endif
    out.resize(B.size() + 1);
    for (std::uint64_t k = 0; k <= B.size(); ++k)
        out[k] = border<false>(k, sc);
    const std::vector<std::uint8_t> a = A.codes(), b = B.codes();
    needleman_wunsch_linear_rows(Codes(a), Codes(b), sc, 0, a.size(), out);
}

// A full-matrix global alignment of two non-empty windows, first step first.
template <class Cell>
std::string linear_window_traceback(SequenceWindow A, SequenceWindow B,
                                    const AlignmentScores<Cell>& sc) {
    const std::vector<std::uint8_t> a = A.codes(), b = B.codes();
    const auto matrix =
        backend_generic::detail::path_fill_rows<false, false>(Codes(a), Codes(b), sc);
    std::string ops;
    ops.reserve(a.size() + b.size());
    std::uint64_t i = a.size(), j = b.size();
    walk_directions<false>(
        i, j,
        [&](std::uint64_t r, std::uint64_t c) {
            return static_cast<std::uint8_t>(matrix(r, c) & dir_code_mask);
        },
        [&](std::uint64_t r, std::uint64_t c) { return a[r - 1] == b[c - 1]; },
        [&](char op) { ops.push_back(op); });
    std::reverse(ops.begin(), ops.end());
    return ops;
}

// The first maximum in row-major order, where the full-matrix local kernel ends; all zero when
// no cell rises above 0.
template <class Cell>
ScoredCell<Cell> smith_waterman_linear_best_end(Codes query, Codes target,
                                                const AlignmentScores<Cell>& sc) {
    const std::uint64_t n = query.size(), m = target.size();
    ScoredCell<Cell> best;
    if (n == 0)
        return best;
#if defined(__SSE2__)
    if constexpr (backend_generic::detail::strips_take<Cell>)
        return linear_local_best_end_strips(query, target, sc);
#endif
    const DiagonalBand all = DiagonalBand::all(n, m);
    RowState<false, Cell> rows(m);
    start_rows<true>(rows, all, sc);
    NoBytes none;
    fill_rows<true, false, false>(query, target, sc, all, 0, n, rows, none, best);
    return best;
}

// The band's fill is scalar, yet its rows stay in cache where the full matrix's bytes do not:
// measured on DNA pairs of 5,000 (16-bit cells), the band of half a row's width already beats the
// full-matrix strips. A share of 0 takes every band.
inline constexpr std::uint64_t band_cell_share = 2;

inline bool band_pays(DiagonalBand band, std::uint64_t m, std::uint64_t share) {
    return share == 0 || band.width() * share <= m;
}

template <class Cell>
std::int64_t best_substitution(const AlignmentScores<Cell>& sc) {
    return std::max<std::int64_t>(sc.match, sc.mismatch);
}

// Appends the operations of an optimal global alignment of A against B (forward windows). Given
// the window's optimal score d, the rows of a split run inside the band of the window's optimal
// paths where that band pays, and each half gets its own score: the same splits, since the first
// column of the largest sum is where the first optimal path crosses, whose values the band holds,
// and lower sums elsewhere. Without d every row is full.
template <class Cell>
void hirschberg_linear_ops(SequenceWindow A, SequenceWindow B, const AlignmentScores<Cell>& sc,
                           std::string& ops, std::optional<std::int64_t> d = std::nullopt,
                           std::uint64_t share = band_cell_share) {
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
    // The lanes' band pays whenever it is narrower than a row; the scalar band at its share.
    const bool lanes = backend_generic::detail::linear_band_in_lanes(sc, A.size(), B.size());
    std::optional<DiagonalBand> band;
    if (d) {
        band = backend_generic::detail::global_linear_band(A.size(), B.size(),
                                                           best_substitution(sc), sc.gap_open, *d);
        if (band && !band_pays(*band, B.size(), share == 0 || !lanes ? share : 1))
            band.reset();
    }
    const std::uint64_t h = A.size() / 2, m = B.size();
    const SequenceWindow upper = A.first(h), lower = A.drop(h);
    std::vector<Cell> F, R;
    std::int64_t from = 0, to = static_cast<std::int64_t>(m);
    if (band) {
        // Reversing both windows maps diagonal k to (m - n) - k, which keeps this band: the
        // lower half's reversed rows use it too.
        const std::vector<std::uint8_t> b = B.codes(), b_reversed = B.reverse().codes();
        backend_generic::detail::linear_band_last_row(Codes(upper.codes()), Codes(b), sc, *band, F);
        backend_generic::detail::linear_band_last_row(Codes(lower.reverse().codes()),
                                                      Codes(b_reversed), sc, *band, R);
        // The columns k where both F[k] and R[m - k] lie inside the band.
        const std::int64_t ih = static_cast<std::int64_t>(h),
                           ir = static_cast<std::int64_t>(lower.size());
        from = std::max(band->first(ih), to - band->last(ir, to));
        to = std::min(band->last(ih, to), to - band->first(ir));
        assert(from <= to);
    } else {
        needleman_wunsch_linear_last_row(upper, B, sc, F);
        needleman_wunsch_linear_last_row(lower.reverse(), B.reverse(), sc, R);
    }
    // The first column that maximises F[k] + R[|B| - k].
    const std::int64_t im = static_cast<std::int64_t>(m);
    std::int64_t split = from;
    Cell best = static_cast<Cell>(F[from] + R[im - from]);
    for (std::int64_t k = from + 1; k <= to; ++k) {
        const Cell sum = static_cast<Cell>(F[k] + R[im - k]);
        if (sum > best) {
            best = sum;
            split = k;
        }
    }
    std::optional<std::int64_t> upper_best, lower_best;
    if (d) {
        upper_best = F[split];
        lower_best = R[im - split];
    }
    const std::uint64_t k = static_cast<std::uint64_t>(split);
    hirschberg_linear_ops(upper, B.first(k), sc, ops, upper_best, share);
    hirschberg_linear_ops(lower, B.drop(k), sc, ops, lower_best, share);
}

// The codes of a band fill and the walk from the end cell over them.
template <bool Local, class Cell>
std::string linear_band_walk(Codes query, Codes target, const AlignmentScores<Cell>& sc,
                             DiagonalBand band, std::uint64_t end_i, std::uint64_t end_j) {
    backend_generic::detail::BandCodes codes(band, end_i);
    RowState<false, Cell> rows(end_j);
    start_rows<Local>(rows, band, sc);
    ScoredCell<Cell> unused;
    fill_rows<Local, false, backend_generic::detail::two_passes_pay<Cell>>(
        query.first(end_i), target.first(end_j), sc, band, 0, end_i, rows, codes, unused);
    RunList runs = make_op_run_list();
    walk_directions<Local>(
        end_i, end_j,
        [&](std::uint64_t i, std::uint64_t j) {
            assert(band.holds(i, j));
            return codes(i, j);
        },
        same_codes(whole(query), whole(target)), [&](char op) { push_op_run(runs, op); });
    return cigar_from_runs(runs);
}

// The score pass gives the end cell and score; the band of the optimal paths ending there then
// holds every code the walk reads. nullopt: the band does not pay.
template <class Cell>
std::optional<std::string> smith_waterman_linear_band_cigar(Codes query, Codes target,
                                                            const AlignmentScores<Cell>& sc,
                                                            std::uint64_t share) {
    if (query.empty() || target.empty())
        return std::string();
    const ScoredCell<Cell> end = smith_waterman_linear_best_end(query, target, sc);
    if (end.score <= 0)
        return std::string();
    const DiagonalBand band = backend_generic::detail::local_linear_band(
        end.row, end.column, best_substitution(sc), sc.gap_open, end.score);
    if (!band_pays(band, end.column, share))
        return std::nullopt;
    return linear_band_walk<true>(query, target, sc, band, end.row, end.column);
}

// Past the full matrix's size the band, when it pays (a declined band has cost a score pass),
// else the checkpointed traceback: the full matrix's text in O(n sqrt(n)) memory, where the full
// matrix of an unrelated 20,000-base pair would take 400 MB.
template <class Cell>
std::string smith_waterman_linear_profile_cigar(Codes query, Codes target,
                                                const AlignmentScores<Cell>& sc) {
    if (query.size() * target.size() >= linear_full_matrix_cells) {
        if (auto text = smith_waterman_linear_band_cigar(query, target, sc, band_cell_share))
            return std::move(*text);
        return checkpointed_result<true, false>(query, target, sc).cigar;
    }
    return linear_profile_cigar_full<true>(query, target, sc);
}

// The optimal global score: the edit distance when a substitution costs what a gap does and a
// match nothing, else the last cell of the score pass.
template <class Cell>
std::int64_t needleman_wunsch_linear_best(Codes query, Codes target,
                                          const AlignmentScores<Cell>& sc) {
    if (sc.match == 0 && sc.mismatch == sc.gap_open)
        return std::int64_t{sc.gap_open} *
               static_cast<std::int64_t>(backend_generic::levenshtein_distance(query, target, -1));
    std::vector<Cell> last;
    needleman_wunsch_linear_last_row(whole(query), whole(target), sc, last);
    return last.back();
}

// The full matrix's text through the band of the optimal paths, for a match of 0 and a mismatch
// costing a gap, whose score the edit distance gives nearly free. nullopt: other scores, or the
// band does not pay.
template <class Cell>
std::optional<std::string> needleman_wunsch_linear_band_cigar(Codes query, Codes target,
                                                              const AlignmentScores<Cell>& sc,
                                                              std::uint64_t share) {
    const std::uint64_t n = query.size(), m = target.size();
    if (n == 0 || m == 0 || sc.match != 0 || sc.mismatch != sc.gap_open)
        return std::nullopt;
    const auto band = backend_generic::detail::global_linear_band(
        n, m, 0, sc.gap_open, needleman_wunsch_linear_best(query, target, sc));
    if (!band || !band_pays(*band, m, share))
        return std::nullopt;
    return linear_band_walk<false>(query, target, sc, *band, n, m);
}

template <class Cell>
std::string needleman_wunsch_linear_profile_cigar(Codes query, Codes target,
                                                  const AlignmentScores<Cell>& sc) {
    const std::uint64_t n = query.size(), m = target.size();
    if (unit_cost::ranks_as_edit_distance(sc))
        if (auto text = unit_cost_cigar(
                query, target, n * m >= linear_full_matrix_cells,
                [&](Codes a, Codes b) { return linear_window_traceback(whole(a), whole(b), sc); }))
            return std::move(*text);
    if (n * m < linear_full_matrix_cells) {
        if (auto text = needleman_wunsch_linear_band_cigar(query, target, sc, band_cell_share))
            return std::move(*text);
        return linear_profile_cigar_full<false>(query, target, sc);
    }
    std::string ops;
    ops.reserve(n + m);
    hirschberg_linear_ops(whole(query), whole(target), sc, ops,
                          needleman_wunsch_linear_best(query, target, sc));
    return backend_generic::cigar_from_ops(ops);
}

} // namespace quendal_seqs::profile_traceback
