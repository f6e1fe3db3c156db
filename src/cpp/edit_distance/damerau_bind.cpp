/*
 * Binds true Damerau-Levenshtein for Python directly. A single pair goes through on_pair_road,
 * which gives the kernel two spans of one token width, with the message to use when the widths
 * differ. The raw batch calls that pair function once per target. The normalized batch also
 * receives a byte query type, which keeps only the query span and calls the kernel on it. Raw
 * distances are returned as int64. Normalized scores are levenshtein_normalize over the longer of
 * the two Python lengths, and batch results are exported as NumPy arrays.
 */
#include "edit_distance/batch_cores.hpp"
#include "edit_distance/damerau.hpp"
#include "edit_distance/levenshtein.hpp"
#include "edit_distance/pair_road.hpp"
#include "module/numpy_export.hpp"
#include "module/registrations.hpp"

#include <algorithm>

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::backend_generic {

namespace {

std::uint64_t true_damerau_levenshtein_pair(nb::handle query, nb::handle target) {
    // The generic lambda is instantiated once for each token width that on_pair_road can pick.
    return on_pair_road(query, target, "true_damerau_levenshtein: mismatched token widths",
                        [](auto q, auto t) { return true_damerau_levenshtein_distance(q, t); });
}

// Nothing to keep across targets: the byte road straight to the kernel.
struct TrueDamerauLevenshteinByteQuery {
    // This is a borrowed view, so the query's buffer must outlive every distance call.
    std::span<const std::uint8_t> query;
    std::uint64_t distance(std::span<const std::uint8_t> target) const {
        return true_damerau_levenshtein_distance(query, target);
    }
};

// For example, d = 3 with lengths 4 and 10 gives levenshtein_normalize(3, 10).
double normalize(std::uint64_t d, std::uint64_t query_length, std::uint64_t target_length) {
    return levenshtein_normalize(d, std::max(query_length, target_length));
}

std::int64_t true_damerau_levenshtein_score(nb::handle query, nb::handle target) {
    return static_cast<std::int64_t>(true_damerau_levenshtein_pair(query, target));
}

double true_damerau_levenshtein_normalized_score(nb::handle query, nb::handle target) {
    // The distance is computed first, then the query's length, then the target's length.
    const std::uint64_t d = true_damerau_levenshtein_pair(query, target);
    const std::uint64_t query_length = python_length(query);
    return normalize(d, query_length, python_length(target));
}

Int64Array true_damerau_levenshtein_scores(nb::handle query, nb::handle targets) {
    // The temporary snapshot lives until export_int64 returns, because it ends with the full
    // expression.
    return export_int64(true_damerau_levenshtein_scores_core(query, TargetSnapshot(targets)));
}

// The targets are taken first, then the query's length (unlike Indel's).
Float64Array true_damerau_levenshtein_normalized_scores(nb::handle query, nb::handle targets) {
    return export_float64(
        true_damerau_levenshtein_normalized_scores_core(query, TargetSnapshot(targets)));
}

} // namespace

std::vector<std::int64_t> true_damerau_levenshtein_scores_core(nb::handle query,
                                                               const TargetSnapshot& targets) {
    // Each target is scored as its own pair, and its uint64 distance is cast to int64.
    return score_each_target<std::int64_t>(query, targets, [](nb::handle q, nb::handle t) {
        return static_cast<std::int64_t>(true_damerau_levenshtein_pair(q, t));
    });
}

std::vector<double> true_damerau_levenshtein_normalized_scores_core(nb::handle query,
                                                                    const TargetSnapshot& targets) {
    // The query's Python length is read once here rather than again for each target.
    return normalized_by_python_lengths<TrueDamerauLevenshteinByteQuery>(
        query, python_length(query), targets, &true_damerau_levenshtein_pair, &normalize);
}

// Both arguments may be passed by position or by keyword.
void def_true_damerau_levenshtein_score(nb::module_& m) {
    m.def("true_damerau_levenshtein_score", &true_damerau_levenshtein_score, "query"_a, "target"_a);
}
void def_true_damerau_levenshtein_normalized_score(nb::module_& m) {
    m.def("true_damerau_levenshtein_normalized_score", &true_damerau_levenshtein_normalized_score,
          "query"_a, "target"_a);
}
void def_true_damerau_levenshtein_scores(nb::module_& m) {
    m.def("true_damerau_levenshtein_scores", &true_damerau_levenshtein_scores, "query"_a,
          "targets"_a);
}
void def_true_damerau_levenshtein_normalized_scores(nb::module_& m) {
    m.def("true_damerau_levenshtein_normalized_scores", &true_damerau_levenshtein_normalized_scores,
          "query"_a, "targets"_a);
}

} // namespace quendal_seqs::backend_generic
