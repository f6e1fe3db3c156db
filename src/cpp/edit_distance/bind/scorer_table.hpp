// The one table of the batch scorers: each id with the batch function registered under it, its
// top-k function, the direction it ranks in and how extract and top-k score a snapshot with it.
#pragma once

#include "edit_distance/bind/batch_cores.hpp"
#include "edit_distance/bind/top_k.hpp"
#include "edit_distance/jaro.hpp"
#include "edit_distance/scorer_ids.hpp"
#include "module/batch.hpp"

#include <nanobind/nanobind.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quendal_seqs::backend_generic {

// The k best targets by a batch core's scores; no cutoff anywhere.
using RankTargets = nanobind::list (*)(nanobind::handle query, const TargetSnapshot& targets,
                                       std::size_t k, bool higher_is_better,
                                       const JaroWinklerParams& jaro_winkler);

// Adapts any batch core to the RankTargets signature by choosing its call at compile time. A core
// that accepts an int64 third argument gets -1 as its cutoff. A two-argument core gets only query
// and targets. Any other core is given the Jaro-Winkler cap, weight and threshold in that order.
// The scores are computed in full for every target before ranking.
template <auto Core>
nanobind::list rank_by(nanobind::handle query, const TargetSnapshot& targets, std::size_t k,
                       bool higher_is_better, const JaroWinklerParams& jw) {
    const auto scores = [&] {
        if constexpr (std::invocable<decltype(Core), nanobind::handle, const TargetSnapshot&,
                                     std::int64_t>)
            return Core(query, targets, -1);
        else if constexpr (std::invocable<decltype(Core), nanobind::handle, const TargetSnapshot&>)
            return Core(query, targets);
        else
            return Core(query, targets, jw.prefix_cap, jw.prefix_weight, jw.prefix_threshold);
    }();
    // The element type of the scores picks the ranking: doubles go to top_k_double, and anything
    // else goes to top_k_int64.
    if constexpr (std::is_same_v<typename decltype(scores)::value_type, double>)
        return top_k_double(targets.items(), scores, k, higher_is_better);
    else
        return top_k_int64(targets.items(), scores, k, higher_is_better);
}

// One row per scorer links its id, the names its two Python functions are registered under, its
// ranking direction and its ranking function.
struct ScorerRow {
    ScorerId id;
    const char* batch_name;
    const char* top_k_name;
    bool higher_is_better; // similarities; distances rank lower first
    RankTargets rank;
};

// Named flags, so each row's direction reads as a word and not a bare bool.
inline constexpr bool lower = false, higher = true;

// Row i holds id i.
inline constexpr ScorerRow scorer_table[] = {
    {levenshtein_id, "levenshtein_scores", "levenshtein_top_k", lower,
     &rank_by<&levenshtein_scores_core>},
    {levenshtein_normalized_id, "levenshtein_normalized_scores", "levenshtein_normalized_top_k",
     higher, &rank_by<&levenshtein_normalized_scores_core>},
    {damerau_levenshtein_id, "damerau_levenshtein_scores", "damerau_levenshtein_top_k", lower,
     &rank_by<&damerau_levenshtein_scores_core>},
    {damerau_levenshtein_normalized_id, "damerau_levenshtein_normalized_scores",
     "damerau_levenshtein_normalized_top_k", higher,
     &rank_by<&damerau_levenshtein_normalized_scores_core>},
    {hamming_id, "hamming_scores", "hamming_top_k", lower, &rank_by<&hamming_scores_core>},
    {hamming_normalized_id, "hamming_normalized_scores", "hamming_normalized_top_k", higher,
     &rank_by<&hamming_normalized_scores_core>},
    {jaro_id, "jaro_similarities", "jaro_top_k", higher, &rank_by<&jaro_similarities_core>},
    {jaro_winkler_id, "jaro_winkler_similarities", "jaro_winkler_top_k", higher,
     &rank_by<&jaro_winkler_similarities_core>},
    {indel_id, "indel_scores", "indel_top_k", lower, &rank_by<&indel_scores_core>},
    {indel_normalized_id, "indel_normalized_scores", "indel_normalized_top_k", higher,
     &rank_by<&indel_normalized_scores_core>},
    {true_damerau_levenshtein_id, "true_damerau_levenshtein_scores",
     "true_damerau_levenshtein_top_k", lower, &rank_by<&true_damerau_levenshtein_scores_core>},
    {true_damerau_levenshtein_normalized_id, "true_damerau_levenshtein_normalized_scores",
     "true_damerau_levenshtein_normalized_top_k", higher,
     &rank_by<&true_damerau_levenshtein_normalized_scores_core>},
};

// Adding an id without a row, or a row without an id, stops the build here.
static_assert(std::size(scorer_table) == last_scorer_id + 1);
// Rows are checked in order at compile time, so a row moved out of place or an id renumbered fails
// the build.
static_assert([] {
    for (std::size_t i = 0; i < std::size(scorer_table); ++i)
        if (scorer_table[i].id != i)
            return false;
    return true;
}());

} // namespace quendal_seqs::backend_generic
