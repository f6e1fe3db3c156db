/*
 * Binds the Levenshtein distance and its normalized form to Python, both for one pair and for
 * batches of targets. The pair functions go through on_pair_road, which reads byte-like inputs in
 * place and preprocesses anything else. Along with the distance they carry the longer length, so
 * normalizing needs no second pass. The batch functions snapshot the targets once.
 * levenshtein_batch then scores each target either against a cached byte query or through the pair
 * road. Both roads give the same PairDistance to an integer or a normalized converter, and the
 * results are exported as int64 or float64 arrays.
 */
#include "edit_distance/batch_cores.hpp"
#include "edit_distance/levenshtein.hpp"
#include "edit_distance/pair_road.hpp"
#include "module/casts.hpp"
#include "module/numpy_export.hpp"
#include "module/preprocess.hpp"
#include "module/registrations.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::backend_generic {

namespace {

// One kernel call gives both numbers, so the raw distance and the normalized score can each be
// taken from it.
struct PairDistance {
    std::uint64_t distance;
    std::uint64_t longest; // max(n, m), for the normalization
};

// One lambda serves both roads: on the byte road q and t are byte spans, otherwise spans of the
// preprocessed token width. A width mismatch raises with the message given here, and the cutoff
// goes to the kernel unchanged.
PairDistance levenshtein_pair(nb::handle query, nb::handle target, std::int64_t cutoff) {
    return on_pair_road(
        query, target, "levenshtein: mismatched token widths from preprocess", [&](auto q, auto t) {
            return PairDistance{levenshtein_distance(q, t, cutoff), std::max(q.size(), t.size())};
        });
}

std::int64_t levenshtein_score(nb::handle query, nb::handle target, nb::handle score_cutoff) {
    // The Python score_cutoff, which is None by default, is converted before any distance work.
    const std::int64_t cutoff = cutoff_from(score_cutoff);
    return static_cast<std::int64_t>(levenshtein_pair(query, target, cutoff).distance);
}

double levenshtein_normalized_score(nb::handle query, nb::handle target, nb::handle score_cutoff) {
    const std::int64_t cutoff = cutoff_from(score_cutoff);
    const PairDistance d = levenshtein_pair(query, target, cutoff);
    // The normalization gets the distance together with max(n, m) of the same road.
    return levenshtein_normalize(d.distance, d.longest);
}

Int64Array levenshtein_scores(nb::handle query, nb::handle targets, nb::handle score_cutoff) {
    const std::int64_t cutoff = cutoff_from(score_cutoff);
    // The targets are taken into a snapshot before any scoring, and the vector that results
    // becomes an int64 array.
    return export_int64(levenshtein_scores_core(query, TargetSnapshot(targets), cutoff));
}

Float64Array levenshtein_normalized_scores(nb::handle query, nb::handle targets,
                                           nb::handle score_cutoff) {
    const std::int64_t cutoff = cutoff_from(score_cutoff);
    return export_float64(
        levenshtein_normalized_scores_core(query, TargetSnapshot(targets), cutoff));
}

} // namespace

namespace {
// A byte-like query keeps its masks for every byte-like target.
template <class Result, class FromDistance>
std::vector<Result> levenshtein_batch(nb::handle query, const TargetSnapshot& targets,
                                      std::int64_t cutoff, FromDistance from_distance) {
    // The first lambda is the byte road: cached holds the prepared query, and the longer length
    // compares cached.size() against the target's byte count. The second lambda covers every pair
    // that is not byte-like, so from_distance always receives a PairDistance, whichever road was
    // taken.
    return score_each_target_by_bytes<Result, LevenshteinByteQuery>(
        query, targets,
        [&](const LevenshteinByteQuery& cached, nb::handle, std::span<const std::uint8_t> bytes) {
            return from_distance(
                {cached.distance(bytes, cutoff), std::max(cached.size(), bytes.size())});
        },
        [&](nb::handle q, nb::handle t) { return from_distance(levenshtein_pair(q, t, cutoff)); });
}
} // namespace

std::vector<std::int64_t> levenshtein_scores_core(nb::handle query, const TargetSnapshot& targets,
                                                  std::int64_t cutoff) {
    // Drops the longer length and returns the raw distance as a signed integer.
    return levenshtein_batch<std::int64_t>(query, targets, cutoff, [](const PairDistance& d) {
        return static_cast<std::int64_t>(d.distance);
    });
}

std::vector<double> levenshtein_normalized_scores_core(nb::handle query,
                                                       const TargetSnapshot& targets,
                                                       std::int64_t cutoff) {
    // The same batch as the integer scores; only this converter differs.
    return levenshtein_batch<double>(query, targets, cutoff, [](const PairDistance& d) {
        return levenshtein_normalize(d.distance, d.longest);
    });
}

void def_levenshtein_score(nb::module_& m) {
    // score_cutoff is an optional keyword that defaults to None, which cutoff_from handles.
    m.def("levenshtein_score", &levenshtein_score, "query"_a, "target"_a,
          "score_cutoff"_a = nb::none());
}
void def_levenshtein_normalized_score(nb::module_& m) {
    m.def("levenshtein_normalized_score", &levenshtein_normalized_score, "query"_a, "target"_a,
          "score_cutoff"_a = nb::none());
}
void def_levenshtein_scores(nb::module_& m) {
    m.def("levenshtein_scores", &levenshtein_scores, "query"_a, "targets"_a,
          "score_cutoff"_a = nb::none());
}
void def_levenshtein_normalized_scores(nb::module_& m) {
    m.def("levenshtein_normalized_scores", &levenshtein_normalized_scores, "query"_a, "targets"_a,
          "score_cutoff"_a = nb::none());
}

} // namespace quendal_seqs::backend_generic
