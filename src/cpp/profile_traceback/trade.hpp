// Linear-space local alignment with linear gaps (g <= 0): a forward pass finds the best score
// and its end cell, a global pass over the reversed prefixes finds the shortest piece ending
// there that reaches it, and the Hirschberg routine aligns that piece. No structure of
// (n + 1) x (m + 1) is built; memory grows with n + m.
#pragma once

#include "alignment/linear_band.hpp"
#include "alignment/score.hpp"
#include "profile_traceback/hirschberg.hpp"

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
    // No global cell of these prefixes exceeds the local best d.
    const std::vector<std::uint8_t> a = A.codes(), b = B.codes();
    if (const auto cell = backend_generic::detail::global_first_reaching(Codes(a), Codes(b), sc, d))
        return {cell->row, cell->column, true};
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
