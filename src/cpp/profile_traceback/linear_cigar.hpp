// Linear-gap CIGAR drivers over symbol codes (the gap score g is zero or negative): the route
// choice and the band decision. Local: the full matrix below 2^24 cells, beyond it the score pass
// and then the band of the optimal paths ending at its end cell, or the checkpointed traceback
// where that band does not pay. Global: the full matrix below 2^24 cells (through the band when the
// edit distance gives the score), beyond it Hirschberg's recursion (hirschberg.hpp). Every route
// gives the text of the route it stands for.
#pragma once

#include "alignment/fill.hpp"
#include "alignment/linear_band.hpp"
#include "alignment/score.hpp"
#include "edit_distance/levenshtein.hpp"
#include "profile_traceback/checkpoint.hpp"
#include "profile_traceback/full.hpp"
#include "profile_traceback/hirschberg.hpp"
#include "profile_traceback/unit_cost.hpp"

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>

namespace quendal_seqs::profile_traceback {

// Beyond this many cells the global kernel works in linear space, and the local one bands.
inline constexpr std::uint64_t linear_full_matrix_cells = std::uint64_t{1} << 24;

// The codes of a band fill and the walk from the end cell over them.
template <bool Local, class Cell>
std::string linear_band_walk(Codes query, Codes target, const AlignmentScores<Cell>& sc,
                             DiagonalBand band, std::uint64_t end_i, std::uint64_t end_j) {
    backend_generic::detail::BandCodes codes(band, end_i);
    backend_generic::detail::fill<Local, false>(query.first(end_i), target.first(end_j), sc, band,
                                                codes, backend_generic::detail::NoEnd{});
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
    const backend_generic::ScoreEnd end =
        backend_generic::score<true, false, true>(query, target, sc);
    if (end.score <= 0)
        return std::string();
    const DiagonalBand band = backend_generic::detail::local_linear_band(
        end.row, end.column, backend_generic::detail::best_substitution(sc), sc.gap_open,
        end.score);
    if (!backend_generic::detail::band_pays(band, end.column, share))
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
        if (auto text = smith_waterman_linear_band_cigar(query, target, sc,
                                                         backend_generic::detail::band_cell_share))
            return std::move(*text);
        return checkpointed_result<true, false>(query, target, sc).cigar;
    }
    return full_cigar<true, false>(query, target, sc).cigar;
}

// The optimal global score: the edit distance when a substitution costs what a gap does and a
// match nothing, else the last cell of the score pass.
template <class Cell>
std::int64_t needleman_wunsch_linear_best(Codes query, Codes target,
                                          const AlignmentScores<Cell>& sc) {
    if (sc.match == 0 && sc.mismatch == sc.gap_open)
        return std::int64_t{sc.gap_open} *
               static_cast<std::int64_t>(backend_generic::levenshtein_distance(query, target, -1));
    return backend_generic::score<false, false>(query, target, sc).score;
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
    if (!band || !backend_generic::detail::band_pays(*band, m, share))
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
        if (auto text = needleman_wunsch_linear_band_cigar(
                query, target, sc, backend_generic::detail::band_cell_share))
            return std::move(*text);
        return full_cigar<false, false>(query, target, sc).cigar;
    }
    std::string ops;
    ops.reserve(n + m);
    hirschberg_linear_ops(whole(query), whole(target), sc, ops,
                          needleman_wunsch_linear_best(query, target, sc));
    return backend_generic::cigar_from_ops(ops);
}

} // namespace quendal_seqs::profile_traceback
