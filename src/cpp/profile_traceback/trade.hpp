// Linear-space local alignment with linear gaps (g <= 0): a forward pass finds the best score
// and its end cell, a global pass over the reversed prefixes finds the shortest piece ending
// there that reaches it, and the Hirschberg routine aligns that piece. No structure of
// (n + 1) x (m + 1) is built; memory grows with n + m.
#pragma once

#include "profile_traceback/hirschberg.hpp"
#include "profile_traceback/linear_cigar.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendal_seqs::profile_traceback {

struct LocalStartSpan {
    std::uint64_t query_span = 0, target_span = 0;
    bool found = false;
};

// Global scores of A against B in row-major order, stopping at the first cell (r, k >= 1) equal
// to d. With the reversed prefixes before the end cell this is the shortest query piece that
// reaches d, and among those the shortest target piece.
template <class Cell>
LocalStartSpan smith_waterman_linear_find_start(SequenceWindow A, SequenceWindow B, Cell d,
                                                const AlignmentScores<Cell>& sc) {
    const std::uint64_t m = B.size();
    std::vector<Cell> prev(m + 1);
    for (std::uint64_t k = 0; k <= m; ++k)
        prev[k] = border<false>(k, sc);
    const std::vector<std::uint8_t> b = B.codes();
#if defined(__SSE2__)
    if constexpr (backend_generic::detail::strips_take<Cell>) {
        // No global cell of these prefixes exceeds the local best d (d > 0, and outside lanes
        // hold column-0 values <= 0), so the first cell holding the largest value of the rows
        // up to the first strip that reaches d is the first d.
        namespace detail = backend_generic::detail;
        using Fill = detail::StripFill<false, false, Cell>;
        const std::vector<std::uint8_t> a = A.codes();
        Fill fill(m, [&](std::uint64_t k) { return b[k - 1]; }, sc, detail::AllColumns{});
        const ScoredCell<Cell> end = detail::fill_all_columns<false, true>(
            fill, std::span<const std::uint8_t>(a), [](std::uint64_t) { return nullptr; },
            [&](std::uint64_t) { return Fill::V::largest(fill.best) < d; });
        if (end.score < d)
            return {};
        return {end.row, end.column, true};
    }
#endif
    const std::vector<std::uint8_t> a = A.codes();
    RowState<false, Cell> rows(m);
    rows.h.swap(prev);
    NoBytes none;
    ScoredCell<Cell> unused;
    for (std::uint64_t r = 1; r <= A.size(); ++r) {
        fill_rows<false, false, false>(Codes(a), Codes(b), sc, DiagonalBand::all(a.size(), m),
                                       r - 1, r, rows, none, unused);
        for (std::uint64_t k = 1; k <= m; ++k)
            if (rows.h[k] == d)
                return {r, k, true};
    }
    return {};
}

// The CIGAR text, or nullopt when the linear-space route gives no result (the caller then takes
// the full-matrix route).
template <class Cell>
std::optional<std::string> smith_waterman_trade_cigar(Codes query, Codes target,
                                                      const AlignmentScores<Cell>& sc) {
    const std::uint64_t n = query.size(), m = target.size();
    if (n == 0 || m == 0)
        return std::string();
    const backend_generic::ScoreEnd end =
        backend_generic::score<true, false, true>(query, target, sc);
    if (end.score <= 0)
        return std::string();
    const SequenceWindow before_query{query.data(), 0, end.row, true};
    const SequenceWindow before_target{target.data(), 0, end.column, true};
    const LocalStartSpan span = smith_waterman_linear_find_start(before_query, before_target,
                                                                 static_cast<Cell>(end.score), sc);
    if (!span.found)
        return std::nullopt;
    const SequenceWindow Q{query.data(), end.row - span.query_span, end.row, false};
    const SequenceWindow T{target.data(), end.column - span.target_span, end.column, false};
    std::vector<Cell> last;
    needleman_wunsch_linear_last_row(Q, T, sc, last);
    if (last.back() != end.score)
        return std::nullopt;
    std::string ops;
    ops.reserve(span.query_span + span.target_span);
    hirschberg_linear_ops(Q, T, sc, ops, end.score);
    return backend_generic::cigar_from_ops(ops);
}

} // namespace quendal_seqs::profile_traceback
