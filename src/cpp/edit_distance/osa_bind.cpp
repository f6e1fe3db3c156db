/*
 * Binds the optimal string alignment (restricted Damerau-Levenshtein) distance and its
 * normalization to Python, for one pair and for batches, with no cutoff. A single pair goes
 * through on_pair_road and keeps the longer length for normalizing. Batches score each snapshotted
 * target against a cached byte query where they can, and otherwise fall back to the same pair
 * functions. Normalization reuses levenshtein_normalize, so both edit distances scale the same
 * way.
 */
#include "edit_distance/batch_cores.hpp"
#include "edit_distance/levenshtein.hpp"
#include "edit_distance/osa.hpp"
#include "edit_distance/pair_road.hpp"
#include "module/numpy_export.hpp"
#include "module/registrations.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::backend_generic {

namespace {

// This file's own pair result, separate from the Levenshtein one; longest is measured on whichever
// road the pair took.
struct PairDistance {
    std::uint64_t distance;
    std::uint64_t longest; // max(n, m) in tokens (bytes on the byte road)
};

// The distance takes no cutoff here; tokens of mismatched widths raise with the message given.
PairDistance damerau_levenshtein_pair(nb::handle query, nb::handle target) {
    return on_pair_road(
        query, target, "damerau_levenshtein: mismatched token widths from preprocess",
        [](auto q, auto t) {
            return PairDistance{damerau_levenshtein_distance(q, t), std::max(q.size(), t.size())};
        });
}

// Serves both as the Python single-pair function and as the fallback of the normalized batch.
double damerau_levenshtein_normalized_score_core(nb::handle query, nb::handle target) {
    const PairDistance d = damerau_levenshtein_pair(query, target);
    return levenshtein_normalize(d.distance, d.longest);
}

std::int64_t damerau_levenshtein_score(nb::handle query, nb::handle target) {
    return static_cast<std::int64_t>(damerau_levenshtein_pair(query, target).distance);
}

Int64Array damerau_levenshtein_scores(nb::handle query, nb::handle targets) {
    return export_int64(damerau_levenshtein_scores_core(query, TargetSnapshot(targets)));
}

Float64Array damerau_levenshtein_normalized_scores(nb::handle query, nb::handle targets) {
    return export_float64(
        damerau_levenshtein_normalized_scores_core(query, TargetSnapshot(targets)));
}

} // namespace

std::vector<std::int64_t> damerau_levenshtein_scores_core(nb::handle query,
                                                          const TargetSnapshot& targets) {
    // A byte-like query is prepared once as DamerauLevenshteinByteQuery for the byte-like targets.
    // Other pairs go through the pair road and keep only the distance.
    return score_each_target_by_bytes<std::int64_t, DamerauLevenshteinByteQuery>(
        query, targets,
        [](const DamerauLevenshteinByteQuery& cached, nb::handle, auto bytes) {
            return static_cast<std::int64_t>(cached.distance(bytes));
        },
        [](nb::handle q, nb::handle t) {
            return static_cast<std::int64_t>(damerau_levenshtein_pair(q, t).distance);
        });
}

std::vector<double> damerau_levenshtein_normalized_scores_core(nb::handle query,
                                                               const TargetSnapshot& targets) {
    return score_each_target_by_bytes<double, DamerauLevenshteinByteQuery>(
        query, targets,
        [](const DamerauLevenshteinByteQuery& cached, nb::handle, auto bytes) {
            // The longer length is cached.length() against the target's byte count, the same value
            // that PairDistance.longest holds on the byte road.
            return levenshtein_normalize(cached.distance(bytes),
                                         std::max(cached.length(), bytes.size()));
        },
        &damerau_levenshtein_normalized_score_core);
}

void def_damerau_levenshtein_score(nb::module_& m) {
    // Unlike the Levenshtein bindings, these take no score_cutoff argument.
    m.def("damerau_levenshtein_score", &damerau_levenshtein_score, "query"_a, "target"_a);
}
void def_damerau_levenshtein_normalized_score(nb::module_& m) {
    m.def("damerau_levenshtein_normalized_score", &damerau_levenshtein_normalized_score_core,
          "query"_a, "target"_a);
}
void def_damerau_levenshtein_scores(nb::module_& m) {
    m.def("damerau_levenshtein_scores", &damerau_levenshtein_scores, "query"_a, "targets"_a);
}
void def_damerau_levenshtein_normalized_scores(nb::module_& m) {
    m.def("damerau_levenshtein_normalized_scores", &damerau_levenshtein_normalized_scores,
          "query"_a, "targets"_a);
}

} // namespace quendal_seqs::backend_generic
